#pragma once

#include "shell/utils/mounted.h"

#include <QWidget>

#include <functional>
#include <initializer_list>

namespace nv {

// How a screen waits for the web service: it sets its own busy flags (kept under their
// names by the screen) and AppData.globalIsLoading, and ends the wait with
// _setLoadingFalse. Keep one as a member of the screen:
//
//     LoadingState loading{this, [this] { rebuild(); }};
//     void _setLoadingFalse() { loading.setLoadingFalse({&isLoading}); }
class LoadingState {
public:
    LoadingState(QWidget* screen, std::function<void()> rebuild);
    // A screen that goes away in the middle of a wait gives the shared flag back.
    ~LoadingState();
    LoadingState(const LoadingState&) = delete;
    LoadingState& operator=(const LoadingState&) = delete;

    // Sets the flags and, with `shared`, AppData.globalIsLoading; rebuilds while shown.
    void setLoading(std::initializer_list<bool*> flags, bool shared = true);
    // Clears the flags and AppData.globalIsLoading, then rebuilds while the screen is shown.
    void setLoadingFalse(std::initializer_list<bool*> flags);

    bool holdsSharedFlag() const { return m_holdsShared; }
    bool screenShown() const { return bool(m_screenShown); }

private:
    Mounted m_screenShown;
    std::function<void()> m_rebuild;
    bool m_holdsShared = false;
};

}  // namespace nv
