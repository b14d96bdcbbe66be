/*
 * Turns the live state of the window, the navigator and the process into one JSON line and appends
 * it to the file named in the environment. A line starts in write, which takes a snapshot and
 * hands it to append. The last stall, the raise count and the service outcome are kept in members
 * between events, so later lines repeat them. Each has to be stored before the line that announces
 * it is written.
 */
#include "shell/state_report.h"

#include "shell/api/app_exception.h"
#include "shell/api/call_api.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/utils/navigator.h"

#include "platform/memory/process_memory.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace nv {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

}  // namespace

QString StateReport::path()
{
    return qEnvironmentVariable("NORVADO_STATE_REPORT");
}

void StateReport::append(const nv::json::Json& line)
{
    // The variable is read at each call. The file is opened and closed for each line, and a file
    // that can't be opened drops the line silently.
    const QString file = path();
    if (file.isEmpty())
        return;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    out.write(QByteArray::fromStdString(nv::json::dump(line) + '\n'));
}

StateReport::StateReport(QWidget* window, Navigator* navigator, QObject* parent)
    : QObject(parent),
      m_window(window),
      m_navigator(navigator),
      m_service(nv::json::Json{{"done", false}})
{
    // With the report off the probe is neither connected nor started, so no stall line can come.
    if (!enabled())
        return;
    connect(&m_stalls, &StallProbe::stalled, this, [this](double ms) {
        if (ms >= 50) {
            // Stored before write because snapshot reads it; a stall of 49 ms leaves the older
            // value.
            m_lastStallMs = ms;
            write(QStringLiteral("stall"));
        }
    });
    m_stalls.start();
}

void StateReport::write(const QString& event)
{
    if (enabled())
        append(snapshot(event));
}

void StateReport::countRaise()
{
    // Writes nothing itself: a line holds the new number only if it is written after this call.
    ++m_raised;
}

nv::json::Json StateReport::snapshot(const QString& event) const
{
    nv::json::Json line{{"event", utf8(event)}};
    // A QPointer turns null when its object is destroyed; the keys that depend on it are then
    // absent from the line.
    if (m_window) {
        line["window"] = {
            {"width", m_window->width()},
            {"height", m_window->height()},
            {"minimumWidth", m_window->minimumWidth()},
            {"minimumHeight", m_window->minimumHeight()},
            {"maximized", m_window->isMaximized()},
            {"minimized", m_window->isMinimized()},
            {"visible", m_window->isVisible()},
            {"active", m_window->isActiveWindow()},
            {"title", utf8(m_window->windowTitle())}};
        if (const QScreen* screen = m_window->screen()) {
            const QRect available = screen->availableGeometry();
            line["screen"] = {{"width", available.width()}, {"height", available.height()}};
        }
        nv::json::Json dialogs = nv::json::Json::array();
        for (const DialogPanel* panel : m_window->findChildren<DialogPanel*>()) {
            if (panel->isVisible())
                dialogs.push_back(utf8(panel->objectName()));
        }
        line["dialogs"] = std::move(dialogs);
    }
    if (m_navigator) {
        line["route"] = utf8(m_navigator->currentRouteName());
        const QWidget* page = m_navigator->currentPage();
        line["page"] = page ? utf8(page->objectName()) : std::string();
    }
    line["service"] = m_service;
    line["raised"] = m_raised;
    // Times keep one decimal: 61.26 becomes 612.6, rounds to 613 and is written as 61.3.
    line["ui"] = {
        {"longest_stall_ms", std::round(m_stalls.longestMs() * 10) / 10},
        {"last_stall_ms", std::round(m_lastStallMs * 10) / 10},
        {"rss_kb", std::llround(memory::statusKb("VmRSS"))},
        {"peak_kb", std::llround(memory::statusKb("VmHWM"))}};
    return line;
}

QCoro::Task<> StateReport::probeService()
{
    // This object may be destroyed while the request is awaited, so the outcome is gathered in a
    // local and no member is touched before self is checked.
    QPointer<StateReport> self(this);
    nv::json::Json outcome{{"done", true}};
    try {
        const std::optional<ApiResponse> answer = co_await CallApi().getData(QStringLiteral("nv-echo"));
        outcome["answered"] = answer.has_value();
        if (answer)
            outcome["status"] = answer->status;
    } catch (const AppException& e) {
        outcome["answered"] = false;
        outcome["error"] = utf8(e.toString());
    }
    if (!self)
        co_return;
    m_service = std::move(outcome);
    write(QStringLiteral("service"));
}

}  // namespace nv

#include "moc_state_report.cpp"
