/*
 * Brings products into the basket from the search field, the scan field and the drawer's tiles,
 * and keeps the drawer's list in step with the catalogue. Typed and scanned codes go through the
 * queue of the search widget, a chosen suggestion goes to the basket by its id, and a tapped tile
 * goes straight to the barcode lookup. The drawer's filters first store their result in the shared
 * catalogue, then the drawer reloads from it. buildSearchArea has to run before a scan is
 * submitted, since it sets the queue.
 */
#include "pos/pos_screen.h"

#include "inventory_screen/add_inventory.h"
#include "models/product_catalog.h"
#include "pos/basket_rows.h"
#include "pos/item_search.h"
#include "pos/pos_look.h"
#include "pos/product_drawer.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/utils/date_picker.h"
#include "shell/utils/home_icons.h"
#include "shell/utils/mounted.h"

#include <QPainter>

// The counter's item search, its scans and its product drawer.

namespace nv {

using namespace pos_look;

namespace {

// A small calendar page: the sale-date icon.
QIcon calendarIcon(const QColor& ink)
{
    // The figures below are pixels of this 48 by 48 page. The day squares start at x 13, 22 and
    // 31, in rows at y 24 and 32.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 4));
    p.drawRoundedRect(QRectF(6, 10, 36, 32), 5, 5);
    p.fillRect(QRectF(6, 10, 36, 9), ink);
    p.drawLine(QPointF(16, 5), QPointF(16, 13));
    p.drawLine(QPointF(32, 5), QPointF(32, 13));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            p.fillRect(QRectF(13 + c * 9, 24 + r * 8, 5, 5), ink);
    return QIcon(pm);
}

// Stands in where the suggestion text builders take a function over the text; this one leaves it
// unchanged.
QString asItIs(const QString& text)
{
    return text;
}

}  // namespace

QWidget* PosScreen::buildSearchArea(QWidget* fields)
{
    ItemSearch::Options options;
    options.calendarIcon = QStringLiteral("dashboard");
    options.calendarTip = t("Sale date", "تاريخ البيع");
    options.calendarPicture = calendarIcon(kPrimary);
    m_search = new ItemSearch(m_lookup, options, this, fields);
    // buildLayout makes m_rows after this call. The hooks read it when they run, not now, so none
    // of them may fire before the layout is complete.
    m_search->setHooks({[this] { focusScan(); }, [this] { rebuild(); }, [this](int i) { m_rows->scrollToLine(i); }});
    m_queue = m_search->queue();
    m_searchArea = m_search;
    m_searchField = m_search->field();
    m_dateText = m_search->dateText();
    m_addProductButton = m_search->addProductButton();
    m_searchField->setRowBuilder([](const QVariant& v) {
        SuggestionRow row;
        const InventoryListModel* p = appData().globalProducts.byProductId(v.toString());
        // An id the catalogue does not hold gives an empty row instead of a null access.
        if (!p)
            return row;
        row.icon = QIcon(homeIcon(QStringLiteral("cart_plus"), 28, p->itemQty > 0 ? QColor(0xFF1E88E5u) : kRed));
        // The price follows the customer's category at the moment the row is built. A category
        // outside the five below leaves the price text empty.
        const QString cat = appData().globalCustomerWholesaleCategory;
        QString price;
        if (cat == QLatin1String("na"))
            price = money(p->unitPrice);
        else if (cat == QLatin1String("general"))
            price = money(p->wPrice);
        else if (cat == QLatin1String("c1"))
            price = money(p->wPriceC1);
        else if (cat == QLatin1String("c2"))
            price = money(p->wPriceC2);
        else if (cat == QLatin1String("c3"))
            price = money(p->wPriceC3);
        row.text = productSuggestionText(*p, productPriceText(*p, t("Price", "سعر"), price, asItIs), asItIs);
        return row;
    });
    connect(m_search, &ItemSearch::productChosen, this, &PosScreen::chooseProduct);
    connect(m_searchField, &TextField::tapped, this, [this] {
        appData().globalProducts.showAllInDrawer();
        m_drawer->reload();
        m_searchField->clear();
    });
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        // While the suggestions are showing, Enter is left to them, so the text is not searched
        // and queued as well.
        if (m_searchField->suggestionsVisible())
            return;
        ProductCatalog& c = appData().globalProducts;
        const std::vector<ProductSlot> hits = c.searchHits(m_searchField->text());
        // The stock list takes all hits, even none, but just the first hit's barcode is queued.
        c.setStockList(hits);
        if (!hits.empty())
            m_queue->push(c.at(hits.front()).barcode);
    });
    m_searchField->installEventFilter(this);
    connect(m_search, &ItemSearch::calendarClicked, this, [this] { pickSaleDate(); });
    connect(m_search, &ItemSearch::addProductClicked, this, [this] { openAddProduct(); });
    return m_searchArea;
}

void PosScreen::submitScan(const QString& text)
{
    if (refuseWhileSaving())
        return;
    // No code is queued before a customer is chosen. The scan field's handler makes the same test
    // to decide whether its text stays.
    if (appData().globalCustomerId.isEmpty()) {
        ShowToast::info(this, t("PLEASE SELECT THE CUSTOMER", "يرجى تحديد العميل"));
        return;
    }
    m_queue->push(text);
}

void PosScreen::chooseProduct(const QString& productId)
{
    if (refuseWhileSaving())
        return;
    m_search->showChosen(m_basket.addProductId(productId));
}

void PosScreen::tapTile(int index)
{
    if (refuseWhileSaving())
        return;
    const ProductView& view = appData().globalProducts.drawerProducts();
    // The index counts in the drawer's present view, so one left over from a longer list is
    // dropped.
    if (index < 0 || index >= view.size())
        return;
    const ScanOutcome outcome = m_lookup.findBarcodeItem(view.at(index).barcode);
    playBarcodeBeep();
    // A new line needs its row before it can be scrolled to, so the redraw comes first. Outcomes
    // other than Added leave the list where it is.
    rebuild();
    if (outcome.kind == ScanOutcome::Kind::Added)
        m_rows->scrollToLine(int(outcome.lineIndex));
}

void PosScreen::setDrawerProducts()
{
    // Calls within the 250 ms wait fold into one refresh: the start-up and a quick load of the
    // saved list sort the catalogue once, not twice.
    if (m_drawerRefreshPending)
        return;
    m_drawerRefreshPending = true;
    afterWhileMounted(this, std::chrono::milliseconds(250), [this] {
        ProductCatalog& c = appData().globalProducts;
        c.sortByItem();
        c.showAllInDrawer();
        m_drawer->search()->clear();
        m_drawerRefreshPending = false;
        m_drawer->reload();
        rebuild();
    });
}

void PosScreen::filterDrawer(const QString& text)
{
    m_drawerFilterText = text;
    ProductCatalog& c = appData().globalProducts;
    c.setDrawerProducts(c.drawerMatches(text));
    m_drawer->reload();
    rebuild();
}

void PosScreen::filterDrawerCategory(const QString& text)
{
    // The text goes in before the category's products are set. Should the change of text run the
    // plain filter, the category's list still replaces its result.
    m_drawer->search()->setText(text);
    m_drawer->search()->setCursorPosition(int(text.size()));
    m_drawerFilterText = text;
    ProductCatalog& c = appData().globalProducts;
    c.setDrawerProducts(c.categoryMatches(text));
    m_drawer->reload();
    rebuild();
}

void PosScreen::wireDrawer()
{
    connect(m_drawer, &ProductDrawer::tileTapped, this, &PosScreen::tapTile);
    connect(m_drawer, &ProductDrawer::addProductClicked, this, [this] {
        m_customerField->clearFocus();
        // The drawer closes first and the form follows half a second later, provided the screen is
        // still there.
        closeDrawer();
        afterWhileMounted(this, std::chrono::milliseconds(500), [this] { openAddProduct(); });
    });
    connect(m_drawer, &ProductDrawer::searchEdited, this, &PosScreen::filterDrawer);
    connect(m_drawer, &ProductDrawer::categoryChosen, this, &PosScreen::filterDrawerCategory);
    connect(m_drawer, &ProductDrawer::searchCleared, this, [this] { rebuild(); });
}

QCoro::Task<> PosScreen::pickSaleDate()
{
    Mounted mounted(this);
    QList<QDate> initial{QDate::currentDate()};
    const std::optional<QDateTime> day = co_await datePicker(this, initial);
    // The screen may be gone by the time the picker closes, so this is tested before any member is
    // used. A cancelled picker leaves the sale date as it was.
    if (!mounted || !day)
        co_return;
    // With AP in the format, hh counts twelve hours: 15:05 is written "03:05:00 PM". Code that
    // reads these texts back must use the same format.
    const QString format = QStringLiteral("yyyy/MM/dd hh:mm:ss AP");
    appData().globalSalesDateText = day->toString(format);
    appData().globalSalesDate = day->toString(format);
    rebuild();
}

void PosScreen::openAddProduct()
{
    m_customerField->clearFocus();
    // The form starts with the barcode the lookup last failed to find. Its callback holds a
    // QPointer because the form may outlive this screen.
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new AddInventory(m_lookup.notFoundBarcode(), [self = QPointer<PosScreen>(this)] {
            if (self)
                self->refresh();
        })));
}

}  // namespace nv
