#pragma once

#include "shell/global/dialogs/dialog_panel.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class QPushButton;
class QRadioButton;

namespace nv {

// The reports of the sales list, in the dialog's order.
enum class SalesReportChoice {
    SlipSummary = 1,
    SlipUserBased,
    SalesInvoiceReport,
    SalesProfitReport,
    TopSellingProducts,
    HighProfitingProducts,
    TopPerformingSeller,
};

enum class SalesReportAction { Pdf, Print };

// What the dialog closed with.
struct SalesReportOrder {
    SalesReportChoice choice = SalesReportChoice::SlipSummary;
    SalesReportAction action = SalesReportAction::Pdf;
};

// "SALES REPORT OPTIONS": one report chosen at a time (the summary slip when it opens), then
// PDF, or print for the two collection slips; close starts nothing.
class SalesReportOptions : public DialogPanel {
    Q_OBJECT
public:
    explicit SalesReportOptions(const QString& role, QWidget* parent = nullptr);

    // Admin sees all seven; every other role 1, 2, 3, 5 and 7.
    static QList<SalesReportChoice> choicesFor(const QString& role);
    static QString label(SalesReportChoice choice);
    static bool printable(SalesReportChoice choice);

    const QList<SalesReportChoice>& choices() const { return m_choices; }
    SalesReportChoice selected() const { return m_selected; }
    void select(SalesReportChoice choice);
    QRadioButton* radio(SalesReportChoice choice) const;
    QPushButton* closeButton() const { return m_close; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* pdfButton() const { return m_pdf; }

private:
    QList<SalesReportChoice> m_choices;
    QList<QRadioButton*> m_radios;
    SalesReportChoice m_selected = SalesReportChoice::SlipSummary;
    QPushButton* m_close = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_pdf = nullptr;
};

// Opens the dialog over `context` (a tap outside leaves it open) and completes, once it has
// gone, with the report and action taken; nothing after close.
QCoro::Task<std::optional<SalesReportOrder>> salesReportOption(QWidget* context);

}  // namespace nv
