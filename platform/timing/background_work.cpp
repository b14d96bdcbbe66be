#include "platform/timing/background_work.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace nv {

namespace {

class Worker {
public:
    static Worker& instance()
    {
        static Worker* worker = [] {
            auto* made = new Worker;
            // Joined as the application goes down, after the job under way.
            qAddPostRoutine([] { Worker::instance().stop(); });
            return made;
        }();
        return *worker;
    }

    void post(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            m_jobs.push_back(std::move(job));
            if (!m_thread.joinable())
                m_thread = std::thread([this] { loop(); });
        }
        m_changed.notify_one();
    }

private:
    void loop()
    {
#if defined(__linux__)
        // Below the UI thread: a busy machine gives the counter its turn first. The threads a job
        // starts (a long list is read on several) take this niceness with them.
        setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
#endif
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_jobs.clear();
        }
        m_changed.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        std::lock_guard lock(m_mutex);
        m_stopping = false;  // a later application may post again
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    std::thread m_thread;
    bool m_stopping = false;
};

}  // namespace

void BackgroundWork::post(std::function<void()> job)
{
    Worker::instance().post(std::move(job));
}

void BackgroundWork::runThenResume(std::function<void()> job, std::shared_ptr<Waiter> waiter)
{
    QCoreApplication* const app = QCoreApplication::instance();
    Worker::instance().post([job = std::move(job), waiter = std::move(waiter), app] {
        job();
        // Back on the thread of the application's event loop.
        QMetaObject::invokeMethod(
            app, [waiter] { waiter->handle.resume(); }, Qt::QueuedConnection);
    });
}

}  // namespace nv
