/*
 * Shows the basket's lines as a scrolling column of rows and passes what the user does in them to
 * the counter through the Actions callbacks. rebuild first compares a text signature of everything
 * shown and makes new rows only when it differs; makeRow then wires each control to its line's
 * index. The rows never change the basket themselves. Because they hold indexes and not lines,
 * rebuild has to run after lines are added, removed or moved.
 */
#include "pos/basket_rows.h"

#include "models/basket_list_model.h"
#include "pos/core/basket.h"
#include "pos/line_controls.h"
#include "pos/pos_look.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/l10n/left_to_right.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace nv {

using namespace pos_look;

BasketRows::BasketRows(Actions actions, QWidget* parent)
    : QScrollArea(parent),
      m_actions(std::move(actions))
{
    // The box follows the width of the view. With the horizontal scroll bar off, a row has to
    // shrink to fit, which is why its texts ignore their natural width.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_box = new QWidget;
    m_box->setObjectName(QStringLiteral("rowsBox"));
    m_box->setStyleSheet(QStringLiteral("#rowsBox { background: #F3F5F7; }"));
    m_layout = new QVBoxLayout(m_box);
    m_layout->setContentsMargins(10, 4, 10, 8);
    m_layout->setSpacing(6);
    m_emptyHint = new QLabel(m_box);
    m_emptyHint->setObjectName(QStringLiteral("emptyHint"));
    m_emptyHint->setAlignment(Qt::AlignCenter);
    // The hint and the stretch stay last in the layout. While the hint is hidden, the stretch
    // takes the spare height and keeps the rows at the top.
    m_layout->addWidget(m_emptyHint, 1);
    m_layout->addStretch(0);
    setWidget(m_box);
}

// Answers nullptr for an index without a row, so callers can pass -1.
QWidget* BasketRows::row(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows[index] : nullptr;
}

namespace {

// What the rows show: rows made from the same are the same, and are kept (with the focus in
// them) when the counter shows itself anew for another reason.
QString shownSignature(const Basket& basket, const QString& emptyHint)
{
    // Whatever makeRow draws or decides by must be part of this text; a value left out would leave
    // old rows standing after it changed. The three rights are packed as bits: price and name
    // rights without the discount right give 1 + 4 = 5. Seventeen digits tell any two different
    // doubles apart.
    const AppData& d = appData();
    QStringList parts{
        emptyHint,
        QString::number(int(basket.taxKind())),
        QString::number(basket.selectedLineIndex()),
        QString::number(d.globalCessRate, 'g', 17),
        d.globalCustomerType,
        QString::number(
            int(d.globalUserChangePriceBasket) + 2 * int(d.globalUserAddDiscount)
            + 4 * int(d.globalUserChangeProductNameBasket))};
    for (const BasketListModel& l : basket.lines())
        parts << l.item << l.hsnCode << l.barcode << l.rackCode << l.productImage
              << QString::number(l.unitPrice, 'g', 17) << QString::number(l.itemQty, 'g', 17)
              << QString::number(l.priceDiscount, 'g', 17) << QString::number(l.vatRate, 'g', 17)
              << QString::number(l.gstRate, 'g', 17) << QString::number(l.iGstRate, 'g', 17)
              << QString::number(l.addlCessRate, 'g', 17) << QString::number(l.onHandQty, 'g', 17);
    // The separator is a control character, so that "ab", "c" and "a", "bc" do not join to the
    // same text.
    return parts.join(QChar(0x1F));
}

}  // namespace

bool BasketRows::rebuild(const Basket& basket)
{
    // The hint depends on whether a customer is chosen, and it is part of the signature, so
    // choosing the first customer remakes the rows even if the lines stayed the same.
    AppData& d = appData();
    const QString hint = d.globalCustomerId.isEmpty()
        ? t("Choose a customer to start a sale", "اختر عميلًا لبدء البيع")
        : t("Scan a barcode or search for an item", "امسح الباركود أو ابحث عن عنصر");
    const QString signature = shownSignature(basket, hint);
    if (signature == m_signature && m_rows.size() == basket.size())
        return false;
    m_signature = signature;
    // Deleted later and not at once: a rebuild can be set off by a button inside one of these
    // rows, which must survive its own click.
    for (QWidget* w : std::as_const(m_rows))
        w->deleteLater();
    // The old rows must leave the layout before new ones go in at 0, 1, 2 and so on, or the
    // positions would no longer match the line indexes.
    for (QWidget* w : std::as_const(m_rows))
        m_layout->removeWidget(w);
    m_rows.clear();
    m_emptyHint->setVisible(basket.isEmpty());
    m_emptyHint->setText(hint);
    for (int i = 0; i < basket.size(); ++i) {
        QWidget* r = makeRow(basket, i);
        // Inserting at i puts each row ahead of the hint and the stretch.
        m_layout->insertWidget(i, r);
        m_rows << r;
    }
    return true;
}

// Builds one row. The reference to the line is used only while building; the handlers capture the
// index and the rights by value, since they run long after this method has returned.
QWidget* BasketRows::makeRow(const Basket& basket, int i)
{
    AppData& d = appData();
    const BasketListModel& line = basket.lines()[i];
    const TaxKind kind = basket.taxKind();
    const bool selected = i == int(basket.selectedLineIndex());
    const bool priceRight = d.globalUserChangePriceBasket;
    const bool discountRight = d.globalUserAddDiscount && d.globalCustomerType == QLatin1String("retail");
    const bool nameRight = d.globalUserChangeProductNameBasket;
    const double cessRate = d.globalCessRate;

    auto* r = new QFrame(m_box);
    r->setObjectName(QStringLiteral("basketRow"));
    // Dynamic properties, which a style sheet can select on; markSelected changes this one later.
    r->setProperty("selected", selected);
    r->setProperty("lineIndex", i);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(8, 6, 8, 6);
    h->setSpacing(8);

    auto* image = new QLabel(r);
    image->setFixedSize(46, 46);
    image->setAlignment(Qt::AlignCenter);
    const QColor col = colorOf(line.productImage);
    // Light blue stands in when there is no usable colour: an empty productImage gives "#90caf9"
    // behind the initials.
    const QColor fill = line.productImage.isEmpty() || !col.isValid() ? QColor(0xFF90CAF9u) : col;
    image->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 8px; font-weight: bold;").arg(fill.name()));
    image->setText(initials(line.item));
    QLabel* number = line_controls::rowNumber(i, image);
    if (selected)
        number->setStyleSheet(QStringLiteral("background: #263238;"));
    h->addWidget(image);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* nameButton = new QPushButton(line_controls::productName(line.item, line.hsnCode), r);
    nameButton->setObjectName(QStringLiteral("rowName"));
    nameButton->setFlat(true);
    nameButton->setFocusPolicy(Qt::TabFocus);
    // "left" is the reading side: the style mirrors it in a right-to-left row, whatever the
    // direction of the name itself.
    nameButton->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; border: none; padding: 0; font-size: 15px; }"));
    // A long name is cut to the room there is instead of widening the row, down to a minimum of 80
    // pixels.
    nameButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameButton->setMinimumWidth(80);
    nameButton->setCursor(nameRight ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The line is selected first, so the name editor opens on the selected line. Without the
    // right, the tap only selects.
    connect(nameButton, &QPushButton::clicked, this, [this, i, nameRight] {
        m_actions.select(i);
        if (nameRight)
            m_actions.editName(i);
    });
    texts->addWidget(nameButton);

    QStringList info;
    if (kind == TaxKind::Vat)
        info << line_controls::rateFact(t("VAT", "القيمة المضافة"), line.vatRate);
    else if (kind == TaxKind::Igst)
        info << line_controls::rateFact(t("IGST", "الضريبة الكلية"), line.iGstRate);
    else if (kind == TaxKind::Gst)
        info << line_controls::rateFact(t("GST", "الضريبة"), line.gstRate);
    // This rate is the global one, the same for each row; the additional cess below belongs to the
    // line.
    if (cessRate > 0)
        info << line_controls::rateFact(t("CESS", "الرسم"), cessRate);
    if (line.addlCessRate > 0)
        info << line_controls::addlCessFact(line.addlCessRate);
    // Shows the discount in money for one unit, whatever the quantity: a unit price of 200 with 15
    // percent gives 200 * 15 / 100 = 30.
    if (line.priceDiscount > 0)
        info << QStringLiteral("<span style='color:#2E7D32'>") + t("DISC", "الخصم") + QStringLiteral(" - ")
                + leftToRight(money(line.unitPrice * line.priceDiscount / 100)) + QStringLiteral("</span>");
    info << line_controls::stockFact(line.onHandQty);
    // Rack and barcode are escaped because the label reads rich text; a "<" in them would
    // otherwise be taken as markup.
    if (!line.rackCode.isEmpty())
        info << line_controls::fact(t("Rack", "رف"), line.rackCode.toHtmlEscaped());
    info << line_controls::fact(t("Code", "الشفرة"), line.barcode.toHtmlEscaped());
    auto* infoLabel = new QLabel(line_controls::productFacts(info), r);
    infoLabel->setObjectName(QStringLiteral("rowInfo"));
    infoLabel->setTextFormat(Qt::RichText);
    infoLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    infoLabel->setMinimumWidth(80);
    infoLabel->setWordWrap(true);
    texts->addWidget(infoLabel);
    h->addLayout(texts, 1);

    TextField* price = line_controls::rowField(QStringLiteral("price"), 104, money(line.unitPrice), r);
    price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Without the right, the price stays visible but takes neither typing nor focus.
    price->setReadOnly(!priceRight);
    price->setFocusPolicy(priceRight ? Qt::StrongFocus : Qt::NoFocus);
    price->addInputFilter(moneyFilter());
    line_controls::commitTyped(
        price,
        money(line.unitPrice),
        [this, i](const QString& text) { return m_actions.setPrice(i, text.toDouble()); },
        priceRight);
    h->addWidget(price);

    auto* disc = textButton(QStringLiteral("%"), t("DISC", "الخصم"), r);
    disc->setProperty("role", QStringLiteral("discount"));
    // The button is disabled, not hidden, so rows keep the same shape for all customers and users.
    disc->setEnabled(discountRight);
    connect(disc, &QToolButton::clicked, this, [this, i] {
        m_actions.select(i);
        m_actions.editDiscount(i);
    });
    h->addWidget(disc);

    // The quantity goes on as typed text, unlike the price, so reading it is left to the
    // setQuantity callback.
    line_controls::addQuantityControls(
        h,
        r,
        line.itemQty,
        76,
        [this, i](const QString& text) { return m_actions.setQuantity(i, text); },
        [this, i] { m_actions.quantityDialog(i); });
    auto* remove = iconButton(QStringLiteral("clear"), t("DELETE ITEM", "حذف العنصر"), kRed, 20, r);
    remove->setProperty("role", QStringLiteral("remove"));
    connect(remove, &QToolButton::clicked, this, [this, i] { m_actions.remove(i); });
    h->addWidget(remove);
    return r;
}

// Moves the mark without remaking the rows, so the focus in them survives. An index with no row,
// such as -1, clears the mark everywhere.
void BasketRows::markSelected(int index)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        QWidget* r = m_rows[i];
        r->setProperty("selected", i == index);
        // Qt does not apply a style sheet again when a dynamic property changes; unpolish and
        // polish make it do so.
        r->style()->unpolish(r);
        r->style()->polish(r);
    }
}

void BasketRows::scrollToLine(int index)
{
    // Waits for the event loop, so that a row just inserted has its place before the view scrolls
    // to it. The row is also the timer's context: if it is deleted first, the call is dropped.
    if (QWidget* r = row(index))
        QTimer::singleShot(0, r, [this, r] { ensureWidgetVisible(r, 0, 10); });
}

}  // namespace nv

#include "moc_basket_rows.cpp"
