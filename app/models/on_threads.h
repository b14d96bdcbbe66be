#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace nv {

// The threads a long list's work is shared out on: the machine's, up to eight.
inline std::size_t workerThreads()
{
    return std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
}

// Runs part 0 here and the others on threads of their own, until all have ended.
template <class Part>
void onThreads(std::size_t parts, const Part& part)
{
    std::vector<std::thread> workers;
    workers.reserve(parts > 0 ? parts - 1 : 0);
    for (std::size_t p = 1; p < parts; ++p)
        workers.emplace_back(part, p);
    part(0);
    for (std::thread& worker : workers)
        worker.join();
}

}  // namespace nv
