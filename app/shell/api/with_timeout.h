#pragma once

#include "shell/api/app_exception.h"
#include "platform/timing/time_scale.h"
#include "platform/timing/resume_later.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace nv {

namespace detail {

using nv::resumeLater;

// Shared by the waiting caller, the running request and the timer; whoever ends last frees it.
template<typename T>
struct BoundState {
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;
    bool timedOut = false;
    std::coroutine_handle<> waiter;

    void wake()
    {
        if (auto handle = std::exchange(waiter, {}))
            resumeLater(handle);
    }
};

template<typename T>
QCoro::Task<> runBounded(QCoro::Task<T> task, std::shared_ptr<BoundState<T>> state)
{
    try {
        T result = co_await std::move(task);
        state->value.emplace(std::move(result));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->finished = true;
    // After a time-out the waiter has moved on: the late result stays here and is freed.
    if (!state->timedOut)
        state->wake();
}

template<typename T>
struct BoundAwaiter {
    BoundState<T>* state;
    bool await_ready() const noexcept { return state->finished || state->timedOut; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    void await_resume() const noexcept {}
};

}  // namespace detail

// The caller's own bound on a request: the result of `task` when it ends within `bound`
// (passed through nv::scaledServiceWait), else TimeoutException at the bound. The request is not
// cancelled: it runs on and its late result is dropped without touching the caller.
//
// Safe to drop while waiting: a QCoro::Task that is destroyed while its coroutine is
// suspended does not destroy the coroutine; it runs to its end and frees itself there.
template<typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds bound)
{
    auto state = std::make_shared<detail::BoundState<T>>();
    detail::runBounded(std::move(task), state);
    if (!state->finished) {
        QTimer::singleShot(scaledServiceWait(bound), Qt::PreciseTimer, [weak = std::weak_ptr(state)] {
            const auto shared = weak.lock();
            if (!shared || shared->finished)
                return;
            shared->timedOut = true;
            shared->wake();
        });
        // A named awaiter: g++ 12 destroys a temporary awaiter of a co_await twice.
        detail::BoundAwaiter<T> awaiter{state.get()};
        co_await awaiter;
    }
    if (!state->finished)
        throw TimeoutException();
    if (state->error)
        std::rethrow_exception(state->error);
    co_return std::move(*state->value);
}

}  // namespace nv
