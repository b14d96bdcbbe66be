/*
 * Joins a product type-ahead with a scan queue, so that typed and scanned items end in the same
 * refresh of the screen. A scan goes through the queue to onHandled, which shows the code, raises
 * a notice if needed and calls the hooks. A picked suggestion leaves as productChosen; the screen
 * adds the product and reports back through showChosen. The hooks are called without a check for
 * empty ones, so setHooks must come before the first scan, choice or clear click. The two free
 * functions build the rich text of a suggestion row.
 */
#include "pos/item_search.h"

#include "models/inventory_list_model.h"
#include "pos/pos_look.h"
#include "pos/product_suggestions.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/global/dialogs/show_toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace nv {

using namespace pos_look;

ItemSearch::ItemSearch(ScanHandler& handler, const Options& options, QWidget* screen, QWidget* parent)
    : QWidget(parent),
      m_screen(screen)
{
    m_queue = new ScanQueue(handler, this);
    connect(m_queue, &ScanQueue::handled, this, &ItemSearch::onHandled);

    auto* sl = new QHBoxLayout(this);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(2);
    m_field = new TypeAheadField(this);
    m_field->setObjectName(QStringLiteral("posField"));
    m_field->setPlaceholderText(t("SEARCH ITEM / BARCODE", "البحث عن العنصر / الباركود"));
    m_field->setNoMatchText(t("Not found in products", "غير موجود في المنتجات"));
    m_field->setRowHeight(0);
    m_field->setSource(productSuggestions);
    connect(m_field, &TypeAheadField::suggestionSelected, this, [this](const QVariant& v) {
        Q_EMIT productChosen(v.toString());
    });
    sl->addWidget(m_field, 1);
    m_dateText = new QLabel(this);
    m_dateText->setStyleSheet(QStringLiteral("color: #465866; font-weight: bold;"));
    sl->addWidget(m_dateText);
    m_calendar = iconButton(options.calendarIcon, options.calendarTip, kPrimary, 22, this);
    m_calendar->setObjectName(QStringLiteral("calendarButton"));
    // Set after the button is made, so the given picture replaces the named icon.
    if (!options.calendarPicture.isNull())
        m_calendar->setIcon(options.calendarPicture);
    connect(m_calendar, &QToolButton::clicked, this, &ItemSearch::calendarClicked);
    sl->addWidget(m_calendar);
    // Without this option m_addProduct stays null, and addProductButton returns null.
    if (options.addProduct) {
        m_addProduct = iconButton(QStringLiteral("cart_plus"), t("Add Product", "إضافة منتج"), kPrimary, 22, this);
        connect(m_addProduct, &QToolButton::clicked, this, &ItemSearch::addProductClicked);
        sl->addWidget(m_addProduct);
    }
    m_clear = iconButton(QStringLiteral("clear"), QString(), kPrimary, 20, this);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // Put off to the event loop so the click is finished first; the focus then goes to the
        // scan field and does not stay on the button.
        QTimer::singleShot(0, this, [this] {
            m_field->clear();
            m_hooks.focusScan();
        });
    });
    sl->addWidget(m_clear);
}

void ItemSearch::onHandled(const ScanOutcome& outcome)
{
    // An ignored scan leaves the search text, the focus and the lines as they were.
    if (outcome.kind == ScanOutcome::Kind::Ignored)
        return;
    m_hooks.focusScan();
    // The code is shown for failed scans too, so the user can see what was read beside the notice.
    m_field->setText(outcome.code);
    QWidget* screen = m_screen;
    if (outcome.kind == ScanOutcome::Kind::NotFound)
        ShowToast::error(screen, t("COULDN'T FIND THIS ITEM", "تعذر العثور على هذا العنصر"));
    else if (outcome.kind == ScanOutcome::Kind::ListUnreadable)
        ShowToast::error(
            screen,
            t("THE PRODUCT LIST IS MISSING: THE SAVED ONE COULD NOT BE READ",
              "قائمة المنتجات غير متوفرة: تعذرت قراءة القائمة المحفوظة"));
    else if (outcome.kind == ScanOutcome::Kind::ListMissing)
        ShowToast::error(screen, t("THE PRODUCT LIST IS NOT LOADED YET", "لم يتم تحميل قائمة المنتجات بعد"));
    m_field->setCursorPosition(int(m_field->text().size()));
    // Comes after setText, so a list opened for the scanned code does not stay over the lines.
    m_field->hideSuggestions();
    m_hooks.rebuild();
    // Added is the one kind whose lineIndex is used. The scroll follows rebuild because the new
    // line must be on the screen before it can be scrolled to.
    if (outcome.kind == ScanOutcome::Kind::Added)
        m_hooks.scrollToLine(int(outcome.lineIndex));
}

void ItemSearch::showChosen(qsizetype index)
{
    m_hooks.rebuild();
    // With -1 the lines are still rebuilt and the search is still emptied; just the scroll is left
    // out.
    if (index >= 0)
        m_hooks.scrollToLine(int(index));
    QTimer::singleShot(0, this, [this] {
        m_field->clear();
        m_hooks.focusScan();
    });
}

// Returns markup for productSuggestionText. Label "Price", amount "12.50" and rack "A3" give
// "Price: 12.50", two hard spaces and "Rack: A3" when plain changes nothing. The amount is not
// escaped here, so the caller must pass text that is fit for HTML.
QString productPriceText(const InventoryListModel& p, const QString& label, const QString& amount,
                         QString (*plain)(const QString&))
{
    QString text = label + QStringLiteral(": ") + plain(amount);
    // The rack code is escaped before plain gets it, so whatever plain wraps around it is kept as
    // it is.
    if (!p.rackCode.isEmpty())
        text += QStringLiteral("&nbsp;&nbsp;") + t("Rack", "رف") + QStringLiteral(": ") + plain(p.rackCode.toHtmlEscaped());
    return text;
}

// The price goes in unescaped because it is already markup from productPriceText. All seven values
// are filled in by one arg call, so a product name that contains "%2" is not taken for a
// placeholder. A stock of zero or below is drawn in red.
QString productSuggestionText(const InventoryListModel& p, const QString& price, QString (*plain)(const QString&))
{
    return QStringLiteral("<b>%1</b>&nbsp;&nbsp;<span style='color:#607D8B'>%2: %3</span><br>"
                          "<span style='color:#455A64'>%4</span>&nbsp;&nbsp;<span style='color:%5'>%6: %7</span>")
        .arg(
            p.item.toHtmlEscaped(),
            t("Code", "الشفرة"),
            plain(p.barcode.toHtmlEscaped()),
            price,
            p.itemQty > 0 ? QStringLiteral("#455A64") : QStringLiteral("#E53935"),
            t("Stock", "المخزون"),
            plain(qty(p.itemQty)));
}

}  // namespace nv

#include "moc_item_search.cpp"
