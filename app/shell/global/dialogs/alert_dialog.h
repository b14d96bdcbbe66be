#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace nv {

// A plain message: the title in bold, the message justified and one outlined "OK". It
// closes by "OK", a click outside or the back key, and completes when it has closed. The
// standard way to show a refusal of the web service ("response" as title, "message" as text).
QCoro::Task<> globalAlertDialog(QWidget* context, QString title, QString message);

}  // namespace nv
