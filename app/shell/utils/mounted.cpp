#include "shell/utils/mounted.h"

#include "shell/utils/navigator.h"

namespace nv {

Mounted::operator bool() const
{
    return !m_watches || (m_widget && Navigator::isMounted(m_widget));
}

}  // namespace nv
