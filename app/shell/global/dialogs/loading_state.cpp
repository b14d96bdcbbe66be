/*
 * Switches a screen's busy flags together with the shared one in AppData and then has the screen
 * rebuilt. m_holdsShared remembers whether this object raised the shared flag, so that its
 * destructor lowers only its own.
 */
#include "shell/global/dialogs/loading_state.h"

#include "shell/global/app_data.h"

namespace nv {

LoadingState::LoadingState(QWidget* screen, std::function<void()> rebuild)
    : m_screenShown(screen)
    , m_rebuild(std::move(rebuild))
{
}

LoadingState::~LoadingState()
{
    if (m_holdsShared)
        AppData::instance().globalIsLoading = false;
}

void LoadingState::setLoading(std::initializer_list<bool*> flags, bool shared)
{
    for (bool* flag : flags)
        if (flag)
            *flag = true;
    if (shared) {
        AppData::instance().globalIsLoading = true;
        m_holdsShared = true;
    }
    // The rebuild comes after the flags so that it sees their new values, and it is skipped once
    // the screen is gone.
    if (screenShown() && m_rebuild)
        m_rebuild();
}

void LoadingState::setLoadingFalse(std::initializer_list<bool*> flags)
{
    for (bool* flag : flags)
        if (flag)
            *flag = false;
    AppData::instance().globalIsLoading = false;
    m_holdsShared = false;
    if (screenShown() && m_rebuild)
        m_rebuild();
}

}  // namespace nv
