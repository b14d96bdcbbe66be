#pragma once

namespace nv::memory {

// A line of /proc/self/status in kB ("VmRSS": resident now, "VmHWM": its peak); -1 when it
// cannot be read.
double statusKb(const char* name);

}  // namespace nv::memory
