/*
 * Shows the purchase cart as a scrolled column of equal rows and builds widgets for the lines in
 * view. rebuild, scrolling and resizing all end in layoutRows, which drops rows that are out of
 * view or out of date, makes the missing ones with makeRow and places m_box by hand. m_rows maps a
 * line index to its widget and to the signature of what it shows. Controls report through Actions
 * with the line index, so the rows themselves do not change the cart.
 */
#include "purchases/purchase_rows.h"

#include "models/purchase_model.h"
#include "pos/line_controls.h"
#include "pos/pos_look.h"
#include "purchases/core/purchase_cart.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/l10n/app_localizations.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace nv {

using namespace pos_look;

namespace {

// A row's frame: a press anywhere outside its controls selects the line.
class RowFrame : public QFrame {
public:
    RowFrame(std::function<void()> pressed, QWidget* parent)
        : QFrame(parent),
          m_pressed(std::move(pressed))
    {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_pressed)
            m_pressed();
        QFrame::mousePressEvent(event);
    }

private:
    std::function<void()> m_pressed;
};

// The picture of a row: a tap opens the picture dialog.
class RowPicture : public QLabel {
public:
    RowPicture(std::function<void()> tapped, QWidget* parent)
        : QLabel(parent),
          m_tapped(std::move(tapped))
    {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the picture is no tap, so a press can be called off by dragging away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_tapped)
            m_tapped();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_tapped;
};

// Empty under any tax system other than VAT and GST, and makeRow then leaves the fact out. Under
// GST, globalIgstPurchase decides which of the line's two rates is shown.
QString taxText(const PurchaseModel& line)
{
    const AppData& d = appData();
    if (d.globalTaxSystem == QLatin1String("VAT"))
        return line_controls::rateFact(t("VAT", "القيمة المضافة"), line.vatRate);
    if (d.globalTaxSystem == QLatin1String("GST")) {
        if (d.globalIgstPurchase)
            return line_controls::rateFact(t("IGST", "الضريبة الكلية"), line.iGstRate);
        return line_controls::rateFact(t("GST", "الضريبة"), line.gstRate);
    }
    return {};
}

}  // namespace

// The cart is held by reference and must outlive this widget.
PurchaseRows::PurchaseRows(const PurchaseCart& cart, Actions actions, QWidget* parent)
    : QAbstractScrollArea(parent),
      m_cart(cart),
      m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("purchaseRows"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area itself takes no focus, so Tab goes to the controls in the rows.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setObjectName(QStringLiteral("rowsViewport"));
    viewport()->setStyleSheet(QStringLiteral("#rowsViewport { background: #F3F5F7; }"));
    // A third of a row: 92 / 3 gives 30 pixels a step.
    verticalScrollBar()->setSingleStep(kRowHeight / 3);
    // m_box is a plain child of the viewport, tall enough for the built rows only; layoutRows
    // moves it in place of the usual scrolling of contents.
    m_box = new QWidget(viewport());
    m_layout = new QVBoxLayout(m_box);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_emptyHint = new QLabel(viewport());
    m_emptyHint->setObjectName(QStringLiteral("emptyHint"));
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setWordWrap(true);
}

QWidget* PurchaseRows::row(int index) const
{
    const auto it = m_rows.constFind(index);
    return it == m_rows.cend() ? nullptr : it->widget;
}

// Joins the values a row depends on, so that equal signatures mean the widget can stay. A value
// newly shown by makeRow has to be added here too, or its row would keep the old one.
QString PurchaseRows::signatureOf(int index) const
{
    const AppData& d = appData();
    const PurchaseModel& l = m_cart.lines()[index];
    // Seventeen significant digits tell any two different doubles apart, so even the smallest
    // change of cost or quantity is seen.
    const auto n = [](double v) { return QString::number(v, 'g', 17); };
    return QStringList{
        d.globalTaxSystem,
        QString::number(int(d.globalIgstPurchase) + 2 * int(d.globalUserAddDiscount)),
        l.productId,
        l.item,
        l.hsnCode,
        l.barcode,
        l.rackCode,
        l.productImage,
        n(l.unitCost),
        n(l.itemQty),
        n(l.vatRate),
        n(l.gstRate),
        n(l.iGstRate),
        n(l.addlCessRate),
        n(l.onHandQty)}
        .join(QChar(0x1F));
}

// Ten lines take 920 pixels; in a viewport of 500 the bar runs from 0 to 420. A cart that fits
// gives 0. A shrinking range can pull the bar's value down, which itself runs layoutRows through
// scrollContentsBy.
void PurchaseRows::updateRange()
{
    const int content = int(m_cart.size()) * kRowHeight;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

bool PurchaseRows::rebuild()
{
    const QString hint = appData().globalVendorId.isEmpty()
        ? t("Choose a supplier to start a purchase", "اختر موردًا لبدء الشراء")
        : t("Scan a barcode or search for an item", "امسح الباركود أو ابحث عن عنصر");
    m_emptyHint->setText(hint);
    // Comes before layoutRows, which reads the bar's value: after lines were removed, the old
    // value could lie past the end.
    updateRange();
    return layoutRows(false);
}

// Works out the lines in view and makes m_rows match them. With the bar at 100 and a height of
// 400, first is 100 / 92 = 1 and last is 499 / 92 = 5, so five rows are laid and the box starts at
// 92 - 100 = -8. An empty cart gives first 0 and last -1, so nothing is built and the box is
// hidden. With force, the kept rows are dropped as well.
bool PurchaseRows::layoutRows(bool force)
{
    const int n = int(m_cart.size());
    const int top = verticalScrollBar()->value();
    // At least one row high, so that a viewport not yet sized still gets a row.
    const int height = std::max(viewport()->height(), kRowHeight);
    m_emptyHint->setVisible(n == 0);
    m_emptyHint->setGeometry(viewport()->rect().adjusted(20, 20, -20, -20));
    const int first = n == 0 ? 0 : std::min(n - 1, top / kRowHeight);
    const int last = n == 0 ? -1 : std::min(n - 1, (top + height - 1) / kRowHeight);
    bool made = false;
    // Rows out of view go, as do rows whose line now shows something else.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        const int i = it.key();
        // The order of the tests matters: signatureOf reads the line at i, and a row left from a
        // longer cart has no line any more. The test against last stops it first.
        if (force || i < first || i > last || signatureOf(i) != it->signature) {
            // Hidden at once, because deleteLater leaves the widget alive until the event loop
            // runs. It cannot be deleted here: the call may come from a signal of a button in this
            // very row.
            it->widget->hide();
            m_layout->removeWidget(it->widget);
            it->widget->deleteLater();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    // The kept rows are laid again in order; their old places go.
    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item;
    for (int i = first; i <= last; ++i) {
        auto it = m_rows.find(i);
        if (it == m_rows.end()) {
            // The signature is taken as the row is made, so the two describe the same state of the
            // line.
            it = m_rows.insert(i, Built{makeRow(i), signatureOf(i)});
            made = true;
        }
        m_layout->addWidget(it->widget);
    }
    m_first = first;
    const int count = last - first + 1;
    m_box->setGeometry(0, first * kRowHeight - top, viewport()->width(), std::max(0, count) * kRowHeight);
    m_box->setVisible(count > 0);
    // New rows start unselected, so the mark is set after they are built.
    markSelected(int(m_cart.selectedLineIndex()));
    return made;
}

void PurchaseRows::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The range depends on the viewport's height, so it is set again before the rows are laid.
    updateRange();
    layoutRows(false);
}

void PurchaseRows::scrollContentsBy(int, int)
{
    // The base class is not called: layoutRows reads the new value and moves the box itself.
    layoutRows(false);
}

// Changes only the rows whose mark differs. An index without a built row, such as -1, clears the
// mark from the others.
void PurchaseRows::markSelected(int index)
{
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        QWidget* frame = it->widget->findChild<QFrame*>(QStringLiteral("purchaseRow"));
        if (!frame)
            continue;
        const bool selected = it.key() == index;
        if (frame->property("selected").toBool() == selected)
            continue;
        frame->setProperty("selected", selected);
        // A style sheet does not follow a changed property by itself; unpolish and polish make it
        // match the rules again.
        frame->style()->unpolish(frame);
        frame->style()->polish(frame);
        if (auto* number = frame->findChild<QLabel*>(QStringLiteral("rowNumber")))
            number->setStyleSheet(selected ? QStringLiteral("background: white; color: #263238;") : QString());
    }
}

void PurchaseRows::scrollToLine(int index)
{
    if (index < 0 || index >= m_cart.size())
        return;
    // The cart may have grown since the last layout, and setValue would be cut to the old range.
    updateRange();
    QScrollBar* bar = verticalScrollBar();
    const int top = index * kRowHeight;
    const int bottom = top + kRowHeight;
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
    // Needed when the bar did not move, since scrollContentsBy has not run then.
    layoutRows(false);
}

bool PurchaseRows::stepFocus(QWidget* from, bool forward)
{
    // Stays -1 when the widget belongs to no row, and the call then answers false.
    int at = -1;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        if (it->widget->isAncestorOf(from))
            at = it.key();
    const int next = forward ? at + 1 : at - 1;
    if (at < 0 || next < 0 || next >= m_cart.size())
        return false;
    // Only where the next line has no row yet: otherwise the reading order gets there itself.
    if (row(next))
        return false;
    scrollToLine(next);
    QWidget* target = row(next);
    if (!target)
        return false;
    QList<QWidget*> controls;
    // Disabled controls are passed over, such as the discount button without the right.
    for (QWidget* w : target->findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::TabFocus && w->isEnabled())
            controls << w;
    if (controls.isEmpty())
        return false;
    (forward ? controls.first() : controls.last())->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Builds the widgets for line i. The callbacks keep the index and not the line, so a kept row
// serves whatever line now stands at i: when one of two equal lines is removed, the row left at
// that index still acts on the right one.
QWidget* PurchaseRows::makeRow(int i)
{
    const AppData& d = appData();
    const PurchaseModel& line = m_cart.lines()[i];
    const bool discountRight = d.globalUserAddDiscount;

    auto* holder = new QWidget(m_box);
    // Positions are reckoned as index times kRowHeight, so a row of another height would shift
    // those below it.
    holder->setFixedHeight(kRowHeight);
    holder->setProperty("lineIndex", i);
    auto* hl = new QHBoxLayout(holder);
    hl->setContentsMargins(10, 3, 10, 3);
    auto* r = new RowFrame([this, i] { m_actions.select(i); }, holder);
    r->setObjectName(QStringLiteral("purchaseRow"));
    r->setProperty("selected", false);
    hl->addWidget(r);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(8, 4, 8, 4);
    h->setSpacing(8);

    auto* image = new RowPicture([this, i] { m_actions.picture(i); }, r);
    image->setObjectName(QStringLiteral("rowPicture"));
    image->setFixedSize(46, 46);
    image->setAlignment(Qt::AlignCenter);
    image->setCursor(Qt::PointingHandCursor);
    const QColor col = colorOf(line.productImage);
    const bool web = line.productImage.contains(QLatin1String("http"));
    // An image text with "http" in it gives red; an empty one, or one that yields no valid colour,
    // light blue; otherwise its own colour fills the square.
    const QColor fill = web                             ? QColor(0xFFE53935u)
        : line.productImage.isEmpty() || !col.isValid() ? QColor(0xFF90CAF9u)
                                                        : col;
    image->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 8px; font-weight: bold;").arg(fill.name()));
    image->setText(initials(line.item));
    line_controls::rowNumber(i, image);
    h->addWidget(image);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* upper = new QHBoxLayout;
    upper->setSpacing(6);
    const QString name = line_controls::productName(line.item, line.hsnCode);
    auto* nameLabel = new QLabel(name, r);
    nameLabel->setObjectName(QStringLiteral("rowName"));
    // A product name with markup characters is shown as typed.
    nameLabel->setTextFormat(Qt::PlainText);
    // Beside the picture in either language, a Latin name on an Arabic row too.
    nameLabel->setAlignment(L10n::readingStart() | Qt::AlignVCenter);
    nameLabel->setWordWrap(true);
    // Ignored keeps a long name's width out of the layout's sums, so it wraps and does not push
    // the controls aside; 80 pixels remain as the least.
    nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameLabel->setMinimumWidth(80);
    nameLabel->setToolTip(name);
    upper->addWidget(nameLabel, 1);

    auto* rupee = new QLabel(QStringLiteral("₹"), r);
    rupee->setObjectName(QStringLiteral("rowInfo"));
    upper->addWidget(rupee);
    TextField* cost = line_controls::rowField(QStringLiteral("cost"), 100, money(line.unitCost), r);
    cost->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cost->addInputFilter(moneyFilter());
    line_controls::commitTyped(
        cost, money(line.unitCost), [this, i](const QString& text) { return m_actions.setCost(i, text.toDouble()); });
    upper->addWidget(cost);
    auto* disc = textButton(QStringLiteral("%"), t("ENTER DISCOUNT", "إدخال الخصم"), r);
    disc->setProperty("role", QStringLiteral("discount"));
    disc->setEnabled(discountRight);
    connect(disc, &QToolButton::clicked, this, [this, i] { m_actions.discount(i); });
    upper->addWidget(disc);

    line_controls::addQuantityControls(
        upper,
        r,
        line.itemQty,
        80,
        [this, i](const QString& text) { return m_actions.setQuantity(i, text); },
        [this, i] { m_actions.quantityDialog(i); });
    auto* code = new QLabel(line_controls::fact(t("Code", "الشفرة"), line.barcode) + QStringLiteral("   "), r);
    code->setTextFormat(Qt::PlainText);
    code->setObjectName(QStringLiteral("rowInfo"));
    upper->addWidget(code);
    auto* remove = iconButton(QStringLiteral("clear"), t("DELETE ITEM", "حذف العنصر"), kRed, 20, r);
    remove->setProperty("role", QStringLiteral("remove"));
    connect(remove, &QToolButton::clicked, this, [this, i] { m_actions.remove(i); });
    upper->addWidget(remove);
    column->addLayout(upper);

    QStringList info;
    if (const QString tax = taxText(line); !tax.isEmpty())
        info << tax;
    // A rate of 0 is left out, while the stock is shown even at 0.
    if (line.addlCessRate > 0)
        info << line_controls::addlCessFact(line.addlCessRate);
    info << line_controls::stockFact(line.onHandQty);
    // Escaped because infoLabel reads rich text; the barcode's label is plain text and needs no
    // escaping.
    if (!line.rackCode.isEmpty())
        info << line_controls::fact(t("Rack", "رف"), line.rackCode.toHtmlEscaped());
    auto* infoLabel = new QLabel(line_controls::productFacts(info), r);
    infoLabel->setObjectName(QStringLiteral("rowInfo"));
    infoLabel->setTextFormat(Qt::RichText);
    infoLabel->setAlignment(L10n::readingStart() | Qt::AlignVCenter);
    infoLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    infoLabel->setMinimumWidth(80);
    column->addWidget(infoLabel);
    h->addLayout(column, 1);
    // A child made after its parent was shown stays hidden until it is shown itself.
    holder->show();
    return holder;
}

}  // namespace nv

#include "moc_purchase_rows.cpp"
