#pragma once

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace nv {

// One thread beside the UI thread for work that must not stop it: reading and indexing a long
// list, letting a replaced one go. Jobs run one after another in the order they were given, at
// a lower priority than the UI thread (and so do the threads a job starts). The thread ends
// with the application, after the job it is running.
class BackgroundWork {
public:
    // Runs `job` there; nothing comes back.
    static void post(std::function<void()> job);

    // Runs `job` there and resumes the caller with its result (or its exception) from the
    // caller's event loop, on the thread that called (the UI thread). A result that comes once
    // the application has gone is dropped.
    template <class T>
    static QCoro::Task<T> run(std::function<T()> job);

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        std::exception_ptr error;
    };
    // Runs `job` there, then resumes `waiter` from the event loop of the application.
    static void runThenResume(std::function<void()> job, std::shared_ptr<Waiter> waiter);
};

template <class T>
QCoro::Task<T> BackgroundWork::run(std::function<T()> job)
{
    auto waiter = std::make_shared<Waiter>();
    auto result = std::make_shared<std::optional<T>>();
    struct Awaiter {
        std::function<void()> work;
        std::shared_ptr<Waiter> waiter;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            waiter->handle = handle;
            runThenResume(std::move(work), waiter);
        }
        void await_resume() const noexcept {}
    };
    // A named awaiter: g++ 12 destroys a temporary awaiter of a co_await twice.
    Awaiter awaiter{
        [job = std::move(job), result, waiter] {
            try {
                result->emplace(job());
            } catch (...) {
                waiter->error = std::current_exception();
            }
        },
        waiter};
    co_await awaiter;
    if (waiter->error)
        std::rethrow_exception(waiter->error);
    co_return std::move(**result);
}

}  // namespace nv
