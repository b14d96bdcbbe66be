/*
 * Multiplies durations by a factor that is read from the environment at first use and then kept.
 * Service waits have their own factor, which falls back to the general one and gives way to an
 * override set at run time.
 */
#include "platform/timing/time_scale.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace nv {

namespace {

std::optional<double> scaleFrom(const char* variable)
{
    bool ok = false;
    const double v = qEnvironmentVariable(variable).toDouble(&ok);
    if (ok && std::isfinite(v) && v > 0)
        return v;
    return std::nullopt;
}

std::chrono::milliseconds scaledBy(std::chrono::milliseconds duration, double scale)
{
    if (duration.count() <= 0)
        return duration;
    const double ms = static_cast<double>(duration.count()) * scale;
    // A positive duration stays at least 1 ms: 15 ms at scale 0.01 is 0.15, which rounds to 0 and
    // is raised to 1.
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(ms)));
}

// 0 while no override is set.
std::atomic<double> serviceWaitOverride{0};

}  // namespace

double timeScale()
{
    static const double scale = scaleFrom("NORVADO_TIME_SCALE").value_or(1.0);
    return scale;
}

std::chrono::milliseconds scaled(std::chrono::milliseconds duration)
{
    return scaledBy(duration, timeScale());
}

int scaledMs(int milliseconds)
{
    return static_cast<int>(scaled(std::chrono::milliseconds(milliseconds)).count());
}

double serviceWaitScale()
{
    // Read on each call, ahead of the kept value, so clearing the override takes effect at once.
    if (const double set = serviceWaitOverride.load(); set > 0)
        return set;
    static const double scale = scaleFrom("NORVADO_SERVICE_WAIT_SCALE").value_or(timeScale());
    return scale;
}

std::chrono::milliseconds scaledServiceWait(std::chrono::milliseconds duration)
{
    return scaledBy(duration, serviceWaitScale());
}

void setServiceWaitScale(std::optional<double> scale)
{
    serviceWaitOverride.store(scale && std::isfinite(*scale) && *scale > 0 ? *scale : 0.0);
}

}  // namespace nv
