#pragma once

#include <chrono>

namespace nv {

// Every time-out and timer of the program passes through here. NORVADO_TIME_SCALE
// (default 1) multiplies them, so tests can run a 15 s time-out in milliseconds.
double timeScale();

std::chrono::milliseconds scaled(std::chrono::milliseconds duration);
int scaledMs(int milliseconds);

}  // namespace nv
