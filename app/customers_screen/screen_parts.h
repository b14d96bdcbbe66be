#pragma once

#include "documents/pdf_report_export.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace nv {

class FormField;
class LoadingState;

// Pieces the customer screens share.
namespace customer_screen {

// A report host that sets the screen's busy flag with AppData.globalIsLoading while the
// screen is shown.
ReportHost busyHost(QWidget* screen, LoadingState* loading, bool* busy);

// The bottom strip: "Export" at the start, a one-row summary at the end.
QFrame* bottomStrip(QWidget* page, QPushButton** exportButton, QLabel** summary);
// One column of the summary: the bold head over the value.
QString summaryCell(const QString& head, const QString& value, bool right = true);

// The calendar on today; a picked day goes into the field as "yyyy/MM/dd".
QCoro::Task<> pickDateInto(QWidget* screen, QPointer<FormField> field);

}  // namespace customer_screen

}  // namespace nv
