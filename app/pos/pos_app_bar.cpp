/*
 * Lays out the counter's bar once, in the constructor, and from then on only changes what is
 * visible, enabled or written on it. The bar acts on no click itself: each button passes its click
 * on as a signal for the owner to answer. refresh() reads AppData and the printers at the moment
 * it is called and watches neither, so it has to be called again after they change. The
 * constructor does not call it, so the owner's first call is what brings the buttons in line with
 * the sale.
 */
#include "pos/pos_app_bar.h"

#include "pos/pos_look.h"
#include "printing/core/global_printers.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/letter_joins.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/home_icons.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace nv {

using namespace pos_look;

PosAppBar::PosAppBar(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("posBar"));
    setFixedHeight(56);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(8, 0, 8, 0);
    m_menuButton = iconButton(QStringLiteral("grid"), t("Products", "منتجات"), Qt::white, 26, this);
    connect(m_menuButton, &QToolButton::clicked, this, &PosAppBar::menuClicked);
    l->addWidget(m_menuButton);
    auto* title = new QLabel(appData().globalAppName.toLower(), this);
    // Extra spacing would pull apart the letters of a joined script such as Arabic, so it is left
    // out when the name has such letters.
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;%1")
                             .arg(joinsLetters(title->text()) ? QString() : QStringLiteral(" letter-spacing: 1px;")));
    l->addWidget(title);
    l->addStretch(1);
    m_offlineSalesButton = iconButton(QStringLiteral("upload"), t("Offline sales", "المبيعات غير المتصلة"), Qt::white, 26, this);
    m_offlineSalesButton->setObjectName(QStringLiteral("offlineSalesButton"));
    connect(m_offlineSalesButton, &QToolButton::clicked, this, &PosAppBar::offlineSalesClicked);
    l->addWidget(m_offlineSalesButton);
    // The last receipt: its options, printing it again, and the payment QR code of its bill.
    m_lastReceiptButton = iconButton(QStringLiteral("receipt"), t("Last receipt options", "خيارات آخر إيصال"), Qt::white, 26, this);
    connect(m_lastReceiptButton, &QToolButton::clicked, this, &PosAppBar::lastReceiptClicked);
    l->addWidget(m_lastReceiptButton);
    // Starts without a tooltip, as both the tooltip and the icon depend on the printer and are set
    // in refresh().
    m_printButton = iconButton(QStringLiteral("printer_off"), QString(), Qt::white, 26, this);
    connect(m_printButton, &QToolButton::clicked, this, &PosAppBar::printClicked);
    l->addWidget(m_printButton);
    m_upiQrButton = iconButton(QStringLiteral("qr_code"), t("Scan the last bill QR code", "مسح رمز الباركود الخاص بآخر فاتورة"), Qt::white, 26, this);
    connect(m_upiQrButton, &QToolButton::clicked, this, &PosAppBar::upiQrClicked);
    l->addWidget(m_upiQrButton);
    m_salesTodayButton = iconButton(QStringLiteral("pie"), t("Sales today", "مبيعات اليوم"), Qt::white, 26, this);
    connect(m_salesTodayButton, &QToolButton::clicked, this, &PosAppBar::salesTodayClicked);
    l->addWidget(m_salesTodayButton);
    // The badge lies over the button, which a box layout does not allow, so both are placed by
    // hand in a box of fixed size: the button covers x 4 to 44 and the badge starts at x 22.
    auto* badgeBox = new QWidget(this);
    badgeBox->setFixedSize(56, 48);
    m_basketButton = iconButton(QStringLiteral("basket"), t("Total items in the basket / Clear the basket",
                                                            "إجمالي العناصر في السلة / تفريغ السلة"),
                                Qt::white, 28, badgeBox);
    m_basketButton->setGeometry(4, 6, 40, 40);
    connect(m_basketButton, &QToolButton::clicked, this, &PosAppBar::basketClicked);
    // Created after the button, and so stacked above it.
    m_badge = new QLabel(badgeBox);
    m_badge->setStyleSheet(QStringLiteral("background: #E53935; color: white; border-radius: 8px; padding: 0 4px;"
                                          " font-size: 10px; font-weight: bold;"));
    m_badge->move(22, 2);
    l->addWidget(badgeBox);
    // The focus shows as the other bars show it: the style's own frame is faint on the bar.
    for (QToolButton* button : {m_menuButton, m_offlineSalesButton, m_lastReceiptButton, m_printButton, m_upiQrButton,
                                m_salesTodayButton, m_basketButton})
        styleBarButton(button);
}

void PosAppBar::refresh(bool loading)
{
    AppData& d = appData();
    m_menuButton->setVisible(!d.globalCustomerId.isEmpty());
    m_basketButton->setEnabled(!loading);
    m_offlineSalesButton->setVisible(d.globalHasOfflineSales);
    m_lastReceiptButton->setVisible(d.globalHasLastPrint);
    // Goes with the last receipt's button: without a last print there is nothing to print again.
    m_printButton->setVisible(d.globalHasLastPrint);
    const GlobalPrinters& printers = globalPrinters();
    // The tooltip follows the list of printers and the icon the connection, so a printer that is
    // listed but not connected shows the print tooltip on the printer_off icon.
    m_printButton->setToolTip(printers.globalPrinterDevices.isEmpty() ? t("Select the Printer", "حدد حجم الورق")
                                                                      : t("Print Last Invoice", "طباعة الفاتورة الأخيرة"));
    m_printButton->setIcon(QIcon(homeIcon(printers.globalPrinterConnected ? QStringLiteral("printer") : QStringLiteral("printer_off"), 26, Qt::white)));
    m_upiQrButton->setVisible(!d.globalBusinessUpiId.isEmpty());
    // Never shown beside the QR code button: a UPI id hides it even from a user who may see the
    // report.
    m_salesTodayButton->setVisible(d.globalBusinessUpiId.isEmpty() && d.globalUserReportSalesInvoices);
    m_badge->setVisible(!d.globalBasketQuantity.isZero());
    m_badge->setText(qty(d.globalBasketQuantity));
    // No layout sizes the badge, so it is fitted to its text by hand; otherwise a count going from
    // 5 to 12 would keep the narrower width.
    m_badge->adjustSize();
}

}  // namespace nv

#include "moc_pos_app_bar.cpp"
