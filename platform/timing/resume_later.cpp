/*
 * Holds suspended coroutine handles in one shared list until the event loop drains it; only a call
 * that finds the list empty posts a drain.
 */
#include "platform/timing/resume_later.h"

#include <QCoreApplication>

#include <utility>

namespace nv {

namespace {

std::vector<std::coroutine_handle<>>& pending()
{
    static std::vector<std::coroutine_handle<>> all;
    return all;
}

void drainQueued()
{
    // The list is emptied first, so a coroutine that queues another while resuming fills a new
    // batch and posts its own drain.
    const auto batch = std::exchange(pending(), {});
    for (auto handle : batch)
        handle.resume();
}

void drainAll()
{
    // Resumed coroutines may queue more.
    while (!pending().empty())
        drainQueued();
}

}  // namespace

void resumeLater(std::vector<std::coroutine_handle<>> handles)
{
    QCoreApplication* const app = QCoreApplication::instance();
    if (handles.empty() || !app)
        return;
    static QCoreApplication* registeredFor = nullptr;
    if (registeredFor != app) {
        registeredFor = app;
        qAddPostRoutine(&drainAll);
    }
    auto& all = pending();
    const bool posted = !all.empty();
    all.insert(all.end(), handles.begin(), handles.end());
    if (!posted)
        QMetaObject::invokeMethod(app, &drainQueued, Qt::QueuedConnection);
}

void resumeLater(std::coroutine_handle<> handle)
{
    resumeLater(std::vector<std::coroutine_handle<>>{handle});
}

}  // namespace nv
