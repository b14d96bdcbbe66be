#pragma once

#include "platform/timing/time_scale.h"

namespace nv::test {

// For one scope, the program's waits for the web service run at the test's clock, as its
// timers do: for a test that holds an answer to see the time-out that follows.
struct ShortServiceWaits {
    ShortServiceWaits() { nv::setServiceWaitScale(nv::timeScale()); }
    ~ShortServiceWaits() { nv::setServiceWaitScale(std::nullopt); }
    ShortServiceWaits(const ShortServiceWaits&) = delete;
    ShortServiceWaits& operator=(const ShortServiceWaits&) = delete;
};

}  // namespace nv::test
