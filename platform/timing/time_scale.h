#pragma once

#include <chrono>
#include <optional>

namespace nv {

// Every time-out and timer of the program passes through here. NORVADO_TIME_SCALE
// (default 1) multiplies them, so tests can run a 15 s time-out in milliseconds.
double timeScale();

std::chrono::milliseconds scaled(std::chrono::milliseconds duration);
int scaledMs(int milliseconds);

// The waits for the web service's answers (a request's time-out, a caller's bound on a
// request) have a scale of their own: NORVADO_SERVICE_WAIT_SCALE where it is set, else the
// time scale. Tests wait for the service as long as the program does, however slow the
// machine, and shorten these waits only where a time-out is what they check.
double serviceWaitScale();
std::chrono::milliseconds scaledServiceWait(std::chrono::milliseconds duration);
// Overrides the environment's service wait scale for this process; nullopt restores it.
void setServiceWaitScale(std::optional<double> scale);

}  // namespace nv
