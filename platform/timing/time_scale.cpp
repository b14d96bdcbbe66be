#include "platform/timing/time_scale.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace nv {

double timeScale()
{
    static const double scale = [] {
        bool ok = false;
        const double v = qEnvironmentVariable("NORVADO_TIME_SCALE").toDouble(&ok);
        return ok && std::isfinite(v) && v > 0 ? v : 1.0;
    }();
    return scale;
}

std::chrono::milliseconds scaled(std::chrono::milliseconds duration)
{
    if (duration.count() <= 0)
        return duration;
    const double ms = static_cast<double>(duration.count()) * timeScale();
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(ms)));
}

int scaledMs(int milliseconds)
{
    return static_cast<int>(scaled(std::chrono::milliseconds(milliseconds)).count());
}

}  // namespace nv
