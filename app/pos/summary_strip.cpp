/*
 * Shows the running bill in one fixed-height row and turns presses on the IGST box into a signal
 * instead of a change of state. The constructor builds the row without texts; refresh() then
 * writes texts, visibility and check mark from AppData and the given totals, so it has to run
 * again after either changes. The event filter keeps mouse and Space from toggling the box, which
 * leaves refresh() to set its check mark.
 */
#include "pos/summary_strip.h"

#include "models/basket_list_model.h"
#include "pos/core/customer_choice.h"
#include "pos/core/running_total.h"
#include "pos/pos_look.h"
#include "shell/global/app_data.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace nv {

using namespace pos_look;

SummaryStrip::SummaryStrip(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("summary"));
    setFixedHeight(35);
    auto* sml = new QHBoxLayout(this);
    sml->setContentsMargins(10, 0, 10, 0);
    sml->setSpacing(10);
    m_igst = new QCheckBox(t("IGST Sale", "بيع الضريبة الكلية"), this);
    // Tab reaches the box, but a click does not give it the focus.
    m_igst->setFocusPolicy(Qt::TabFocus);
    m_igst->installEventFilter(this);
    sml->addWidget(m_igst);
    m_summaryText = new QLabel(this);
    m_summaryText->setMinimumWidth(50);
    // Ignored takes the text's width out of the layout, so a long total is cut off instead of
    // widening the strip. The tooltip set in refresh() carries the whole text.
    m_summaryText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    sml->addWidget(m_summaryText, 1);
    m_taxText = new QLabel(this);
    sml->addWidget(m_taxText);
    m_qtyText = new QLabel(this);
    sml->addWidget(m_qtyText);
}

bool SummaryStrip::eventFilter(QObject* watched, QEvent* event)
{
    // The switch turns only when the counter lets it.
    if (watched == m_igst) {
        if (event->type() == QEvent::MouseButtonPress) {
            Q_EMIT igstPressed();
            return true;
        }
        // Swallowed too, so the box never sees half a click. A double click replaces the second
        // press of a fast pair, so that pair emits igstPressed() once.
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)
            return true;
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Select) {
                // A held key emits once: its repeats and its release are swallowed without a
                // signal.
                if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
                    Q_EMIT igstPressed();
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

void SummaryStrip::refresh(const ShownTotals& shown)
{
    AppData& d = appData();
    const bool incl = d.globalTaxInclusivePrice;
    const ExactSum& c1 = d.globalTotalCessTaxIncl;
    const ExactSum& c2 = d.globalAdditionalTaxInclCess;
    // Needs tax-inclusive prices and at least one sum above zero; then both sums are shown, so 0
    // and 5 still print as a pair.
    const QString cess = incl && (c1.sign() > 0 || c2.sign() > 0)
        ? QStringLiteral("| ") + t("CESS", "الرسم") + QStringLiteral(": ") + money(c1) + QStringLiteral(" + ") + money(c2)
        : QString();
    const QString blanks = QStringLiteral("   ");
    const QString head = blanks + t("GT", "م.ك") + QStringLiteral(": ") + money(shown.gross) + QStringLiteral(" - ") + money(shown.discount)
        + QStringLiteral(" ") + t("D", "خ.م") + QStringLiteral(" ");
    const QString tax = t("Tax", "ضريبة") + QStringLiteral(": ") + money(d.globalSalesTaxTotal);
    const bool held = !d.globalHeldBasket.isEmpty();
    const QString system = d.globalTaxSystem;
    m_igst->setVisible(system == QLatin1String("GST"));
    // Setting the mark from code sends no mouse or key event, so it does not emit igstPressed().
    m_igst->setChecked(d.globalIgstSale);
    m_igst->setEnabled(customer_choice::igstSwitchState(d) == customer_choice::IgstSwitch::Allowed);
    // Both start hidden, so each branch below only turns on the label it uses and nothing stays
    // from the previous tax system.
    m_qtyText->setVisible(false);
    m_taxText->setVisible(false);
    if (system == QLatin1String("GST")) {
        setVisible(true);
        m_summaryText->setText(head + cess + blanks);
        m_taxText->setVisible(!incl);
        m_taxText->setText(tax);
    } else if (system == QLatin1String("VAT")) {
        setVisible(!held);
        m_summaryText->setText(head + cess + blanks);
        m_taxText->setVisible(!incl);
        m_taxText->setText(QStringLiteral("|  ") + tax);
    } else {
        setVisible(!held);
        m_summaryText->setText(head + (incl ? cess : QString()));
        m_qtyText->setVisible(true);
        m_qtyText->setText(QStringLiteral("|  ") + t("Total QTY", "إجمالي الكمية") + QStringLiteral(": ") + qty(d.globalBasketQuantity));
    }
    m_summaryText->setToolTip(m_summaryText->text());
}

}  // namespace nv

#include "moc_summary_strip.cpp"
