#include "customers_screen/screen_parts.h"

#include "shell/global/controls/form_field.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/date_picker.h"
#include "shell/utils/mounted.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace nv::customer_screen {

ReportHost busyHost(QWidget* screen, LoadingState* loading, bool* busy)
{
    const Mounted mounted(screen);
    return ReportHost{screen, [mounted, loading, busy](bool on) {
                          if (!mounted)
                              return;
                          if (on)
                              loading->setLoading({busy});
                          else
                              loading->setLoadingFalse({busy});
                      }};
}

QFrame* bottomStrip(QWidget* page, QPushButton** exportButton, QLabel** summary)
{
    auto* foot = new QFrame(page);
    foot->setObjectName(QStringLiteral("bottomStrip"));
    foot->setStyleSheet(QStringLiteral("#bottomStrip { background: white; border-top: 1px solid #D5DBDF; }"));
    auto* row = new QHBoxLayout(foot);
    row->setContentsMargins(12, 8, 12, 8);
    *exportButton = new QPushButton(L10n::pick(QStringLiteral("Export"), QStringLiteral("تصدير")), foot);
    (*exportButton)->setObjectName(QStringLiteral("export"));
    (*exportButton)->setIcon(page->style()->standardIcon(QStyle::SP_FileIcon));
    row->addWidget(*exportButton);
    row->addStretch();
    *summary = new QLabel(foot);
    (*summary)->setObjectName(QStringLiteral("summary"));
    (*summary)->setTextFormat(Qt::RichText);
    row->addWidget(*summary);
    return foot;
}

QString summaryCell(const QString& head, const QString& value, bool right)
{
    return QStringLiteral("<td style='padding: 0 10px; text-align: %3;'><b>%1</b><br>%2</td>")
        .arg(head.toHtmlEscaped(), value, right ? QStringLiteral("right") : QStringLiteral("center"));
}

QCoro::Task<> pickDateInto(QWidget* screen, QPointer<FormField> field)
{
    const Mounted mounted(screen);
    const QList<QDate> initial{QDate::currentDate()};
    QCoro::Task<std::optional<QDateTime>> picker = datePicker(screen, initial);
    const std::optional<QDateTime> day = co_await std::move(picker);
    if (!mounted || !field || !day)
        co_return;
    field->setText(day->date().toString(QStringLiteral("yyyy/MM/dd")));
}

}  // namespace nv::customer_screen
