#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nv::service {

// The server's workers: a connection never waits for another one to finish. When every
// worker is busy (a fault's delay holds some of them for its whole length) the pool starts
// one more, up to `maxThreads`, so the admin routes and every other route answer at once
// whatever delays are pending. Threads started stay for later connections until shutdown.
class ElasticPool : public httplib::TaskQueue {
public:
    explicit ElasticPool(size_t maxThreads);
    ~ElasticPool() override;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

    size_t threadCount() const;

private:
    void work();

    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    size_t m_maxThreads;
    bool m_shutdown = false;
};

}  // namespace nv::service
