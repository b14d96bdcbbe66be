/*
 * Asks which sales report to make and whether to print it or save it as a PDF. The role decides
 * which choices are listed, and select() keeps the chosen value, the radio buttons and the
 * visibility of the print button in step. A button press closes the panel with choice and action
 * packed into one number, which salesReportOption() unpacks for its caller. A dialog closed
 * without such a number gives no order.
 */
#include "sales_report/sales_report_options.h"

#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/dialog_keys.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/modal_overlay.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace nv {

namespace {

QFrame* divider(QWidget* parent, int thickness)
{
    auto* line = new QFrame(parent);
    // The frame draws no line of its own; what shows is the background filling the fixed height.
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(thickness);
    line->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    return line;
}

// A choice's label: a tap on it selects the choice, as a tap on its radio button does.
class ChoiceLabel : public QLabel {
public:
    ChoiceLabel(const QString& text, QRadioButton* radio, QWidget* parent)
        : QLabel(text, parent),
          m_radio(radio)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the label does not count, so a press can be abandoned by dragging
        // away. click() is used rather than setChecked() because it makes the button group send
        // idClicked, which leads to select().
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_radio->click();
        QLabel::mouseReleaseEvent(event);
    }

private:
    // Not owned: the radio button and this label are children of the same list widget.
    QRadioButton* m_radio;
};

}  // namespace

// The order here is the order on screen. "Admin" gets seven choices and other roles five, without
// the two about profit; the match is exact, so "admin" gets five.
QList<SalesReportChoice> SalesReportOptions::choicesFor(const QString& role)
{
    const bool admin = role == QLatin1String("Admin");
    QList<SalesReportChoice> out{
        SalesReportChoice::SlipSummary, SalesReportChoice::SlipUserBased, SalesReportChoice::SalesInvoiceReport};
    if (admin)
        out << SalesReportChoice::SalesProfitReport;
    out << SalesReportChoice::TopSellingProducts;
    if (admin)
        out << SalesReportChoice::HighProfitingProducts;
    out << SalesReportChoice::TopPerformingSeller;
    return out;
}

QString SalesReportOptions::label(SalesReportChoice choice)
{
    switch (choice) {
    case SalesReportChoice::SlipSummary:
        return L10n::pick("Collection Slip (Summary)", "إيصال الدفع (ملخص)");
    case SalesReportChoice::SlipUserBased:
        return L10n::pick("Collection Slip (User-Based)", "إيصال الدفع (بناءً على المستخدم)");
    case SalesReportChoice::SalesInvoiceReport:
        return L10n::pick("Sales Invoice Report", "تقرير فاتورة البيع");
    case SalesReportChoice::SalesProfitReport:
        return L10n::pick("Sales Report with Profit", "تقرير المبيعات مع الربح");
    case SalesReportChoice::TopSellingProducts:
        return L10n::pick("Top-Selling Products", "أفضل المنتجات مبيعًا");
    case SalesReportChoice::HighProfitingProducts:
        return L10n::pick("High-Profiting Products", "المنتجات ذات الربح العالي");
    case SalesReportChoice::TopPerformingSeller:
        return L10n::pick("Top-Performing Seller", "أفضل بائع");
    }
    // Reached only for a number cast to the type that matches none of its values.
    return {};
}

bool SalesReportOptions::printable(SalesReportChoice choice)
{
    return choice == SalesReportChoice::SlipSummary || choice == SalesReportChoice::SlipUserBased;
}

SalesReportOptions::SalesReportOptions(const QString& role, QWidget* parent)
    : DialogPanel(parent),
      m_choices(choicesFor(role))
{
    setObjectName(QStringLiteral("salesReportOptions"));
    setTitle(L10n::pick("SALES REPORT OPTIONS", "خيارات تقرير المبيعات"), true);
    QFont titleFont = titleLabel()->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    titleLabel()->setFont(titleFont);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* list = new QWidget(body);
    list->setObjectName(QStringLiteral("choices"));
    list->setFixedWidth(300);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    // m_radios is filled in the order of m_choices, and radio() and select() rely on both lists
    // having the same index for a choice.
    for (SalesReportChoice choice : m_choices) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(4, 6, 4, 6);
        auto* radio = new QRadioButton(list);
        radio->setObjectName(QStringLiteral("choice%1").arg(int(choice)));
        // The radio button has no text of its own, so screen readers need the name given here.
        radio->setAccessibleName(label(choice));
        radio->setStyleSheet(QStringLiteral("QRadioButton { padding: 2px; }"));
        auto* text = new ChoiceLabel(label(choice), radio, list);
        text->setObjectName(QStringLiteral("label%1").arg(int(choice)));
        text->setWordWrap(true);
        QFont f = text->font();
        f.setPixelSize(15);
        text->setFont(f);
        row->addWidget(text, 1);
        row->addWidget(radio, 0, Qt::AlignVCenter);
        rows->addLayout(row);
        // The id is the number of the choice, which lets the idClicked handler cast it straight
        // back.
        group->addButton(radio, int(choice));
        m_radios << radio;
    }
    column->addWidget(list, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(divider(body, 1));
    addBody(body);
    // idClicked follows a click and not setChecked(), so the changes select() makes to the radio
    // buttons do not call it again.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { select(SalesReportChoice(id)); });

    // These buttons show an icon without text, so the tip also serves as their accessible name.
    const auto iconButton = [this](const QString& icon, const QString& name, const QString& tip, const QColor& colour) {
        QPushButton* b = addButton(QString(), ButtonStyle::Text);
        b->setObjectName(name);
        b->setIcon(QIcon(homeIcon(icon, 28, colour)));
        b->setIconSize(QSize(28, 28));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        return b;
    };
    m_close = iconButton(
        QStringLiteral("close"), QStringLiteral("closeButton"), L10n::pick("Close", "إغلاق"), QColor(0x757575));
    m_print = iconButton(
        QStringLiteral("printer"), QStringLiteral("printButton"), L10n::pick("Print", "طباعة"), home_colors::primary);
    m_pdf = iconButton(QStringLiteral("pdf"), QStringLiteral("pdfButton"), QStringLiteral("PDF"), QColor(0xE53935));
    setMainButton(m_pdf);
    connect(m_close, &QPushButton::clicked, this, [this] { dismiss(); });
    connect(m_print, &QPushButton::clicked, this, [this] {
        // The button is hidden for choices that cannot be printed; the test here keeps such a
        // choice from being returned even if a click arrives.
        if (printable(m_selected))
            done(QVariant::fromValue(int(m_selected) * 10 + int(SalesReportAction::Print)));
    });
    connect(m_pdf, &QPushButton::clicked, this, [this] {
        // The choice takes the tens and the action the last digit: choice 4 with action 1 gives
        // 41, and 41 / 10 and 41 % 10 give them back. Action numbers must therefore stay below 10.
        done(QVariant::fromValue(int(m_selected) * 10 + int(SalesReportAction::Pdf)));
    });
    setPanelWidth(360);
    // Comes after the buttons are made, because select() shows or hides m_print. The summary slip
    // is offered to every role and stands first, so the initial focus falls on the selected
    // choice.
    select(SalesReportChoice::SlipSummary);
    setInitialFocus(m_radios.first());
}

QRadioButton* SalesReportOptions::radio(SalesReportChoice choice) const
{
    const qsizetype at = m_choices.indexOf(choice);
    // Null tells the caller that the role is not offered this choice.
    return at < 0 ? nullptr : m_radios.at(at);
}

void SalesReportOptions::select(SalesReportChoice choice)
{
    // A choice the role is not offered leaves the former selection in place.
    if (!m_choices.contains(choice))
        return;
    m_selected = choice;
    // The group is exclusive, so unchecking the current button has no effect by itself; it goes
    // off when the new one is checked. The result is the same whichever comes first in the loop.
    for (qsizetype i = 0; i < m_choices.size(); ++i)
        m_radios[i]->setChecked(m_choices[i] == choice);
    m_print->setVisible(printable(choice));
}

QCoro::Task<std::optional<SalesReportOrder>> salesReportOption(QWidget* context)
{
    auto* panel = new SalesReportOptions(appData().globalUserRole);
    DialogOptions options;
    options.barrierDismissible = false;
    ModalOverlay* overlay = ModalOverlay::open(context, panel, options);
    DialogAwaiter awaiter = overlay->result();
    const DialogResult result = co_await awaiter;
    // A dialog closed without a choice carries no number, and the caller gets no order rather than
    // a default one.
    if (!result || !result->canConvert<int>())
        co_return std::nullopt;
    const int code = result->toInt();
    co_return SalesReportOrder{SalesReportChoice(code / 10), SalesReportAction(code % 10)};
}

}  // namespace nv

#include "moc_sales_report_options.cpp"
