#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>

namespace nv::test {

namespace detail {

template<typename T>
struct Waited {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template<typename T>
QCoro::Task<> collect(QCoro::Task<T> task, Waited<T>* out, QEventLoop* loop)
{
    try {
        out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    loop->quit();
}

}  // namespace detail

// Runs a task to its end in a local event loop and gives its result, or throws what it
// threw. (QCoro::waitFor of QCoro 0.8 never returns when the task throws.) Gives up with
// std::runtime_error after `limit`.
template<typename T>
T waitFor(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    QEventLoop loop;
    detail::Waited<T> out;
    detail::collect(std::move(task), &out, &loop);
    if (!out.done) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!out.done)
        throw std::runtime_error("the task did not end in time");
    if (out.error)
        std::rethrow_exception(out.error);
    return std::move(*out.value);
}

}  // namespace nv::test
