#pragma once

#include "platform/json/json_writer.h"
#include "platform/timing/stall_probe.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace nv {

class Navigator;

// A diagnostic for tests of the whole program, off unless asked for: with
// NORVADO_STATE_REPORT=<file> in the environment the program appends one JSON line to that
// file, under the event's name, once the window is first shown ("shown"), once the one first
// request to the web service has ended ("service": a GET of base address + "nv-echo", made only
// in this mode), each time a later start brings the window to the front ("raised") and after
// each stall of the UI thread of 50 ms or more ("stall", its length as last_stall_ms). Each line
// holds what a user sees then (the window's size and state, the screen, the current route and
// page, the dialogs up), that request's outcome, how often the window was raised, and how the
// program runs: the longest the UI thread was kept from its event loop (a probe timer of 10 ms)
// and its resident memory, now and at its peak (from /proc). No setting's value and nothing of
// the store goes in.
class StateReport : public QObject {
    Q_OBJECT
public:
    static QString path();
    static bool enabled() { return !path().isEmpty(); }
    // One line as it stands, when the report is asked for.
    static void append(const nv::json::Json& line);

    StateReport(QWidget* window, Navigator* navigator, QObject* parent = nullptr);

    // A line with the state as it is now, under the event's name.
    void write(const QString& event);
    void countRaise();
    // Makes the first request, then writes "service".
    QCoro::Task<> probeService();

private:
    nv::json::Json snapshot(const QString& event) const;

    QPointer<QWidget> m_window;
    QPointer<Navigator> m_navigator;
    int m_raised = 0;
    double m_lastStallMs = 0;
    nv::json::Json m_service;
    StallProbe m_stalls;
};

}  // namespace nv
