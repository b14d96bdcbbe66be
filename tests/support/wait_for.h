#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace nv::test {

namespace detail {

// Shared by waitFor and the task it waits for, so a task that ends after waitFor has given
// up writes into state that still exists and quits no loop.
template<typename T>
struct Waited {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template<>
struct Waited<void> {
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template<typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Waited<T>> out)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    if (out->loop)
        out->loop->quit();
}

}  // namespace detail

// Runs a task to its end in a local event loop and gives its result, or throws what it
// threw. (QCoro::waitFor of QCoro 0.8 never returns when the task throws.) Gives up with
// std::runtime_error after `limit`.
template<typename T>
T waitFor(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    auto out = std::make_shared<detail::Waited<T>>();
    detail::collect(std::move(task), out);
    if (!out->done) {
        QEventLoop loop;
        out->loop = &loop;
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        out->loop = nullptr;
    }
    if (!out->done)
        throw std::runtime_error("the task did not end in time");
    if (out->error)
        std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out->value);
}

}  // namespace nv::test
