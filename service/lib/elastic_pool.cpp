/*
 * Runs queued jobs on threads started on demand; one mutex guards the queue, the thread list and
 * the idle count.
 */
#include "service/lib/elastic_pool.h"

namespace nv::service {

ElasticPool::ElasticPool(size_t maxThreads) : m_maxThreads(maxThreads == 0 ? 1 : maxThreads) {}

ElasticPool::~ElasticPool()
{
    shutdown();
}

void ElasticPool::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        // A woken worker counts as idle until it holds the lock, so the queue is compared with the
        // count: 2 jobs and 1 idle worker start another thread.
        if (m_jobs.size() > m_idle && m_threads.size() < m_maxThreads)
            m_threads.emplace_back([this] { work(); });
    }
    m_ready.notify_one();
}

void ElasticPool::shutdown()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        m_shutdown = true;
        // Joined outside the lock, which workers need to finish; a second call finds no threads.
        threads.swap(m_threads);
    }
    m_ready.notify_all();
    for (auto& thread : threads)
        thread.join();
}

size_t ElasticPool::threadCount() const
{
    std::lock_guard lock(m_mutex);
    return m_threads.size();
}

void ElasticPool::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            ++m_idle;
            m_ready.wait(lock, [this] { return !m_jobs.empty() || m_shutdown; });
            --m_idle;
            // Jobs still queued at shutdown are run first.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

}  // namespace nv::service
