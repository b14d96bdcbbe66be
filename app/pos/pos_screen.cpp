#include "pos/pos_screen.h"

#include "models/product_category_model.h"
#include "models/product_catalog.h"
#include "pos/core/customer_choice.h"
#include "pos/core/inventory_loader.h"
#include "printing/core/global_printers.h"
#include "printing/printer_list.h"
#include "sales_report/sales_list.h"
#include "inventory_screen/add_inventory.h"
#include "platform/timing/time_scale.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/home_icons.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_images.h"
#include "shell/utils/date_picker.h"
#include "shell/utils/modal_overlay.h"
#include "shell/utils/mounted.h"
#include "sync/offline_sales_screen.h"
#include "sync/core/offline_sync.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

const QColor kPrimary{0xFF465866u};
const QColor kAccent{0xFF3FC6F3u};
const QColor kRed{0xFFE53935u};
const QColor kGreen{0xFF2E7D32u};

QString money(double v) { return QString::number(v, 'f', 2); }
QString qty(double v) { return QString::number(v, 'f', 3); }
QString t(const char* en, const char* ar) { return L10n::pick(QString::fromUtf8(en), QString::fromUtf8(ar)); }

QToolButton* iconButton(const QString& icon, const QString& tip, const QColor& ink, int size = 24, QWidget* parent = nullptr)
{
    auto* b = new QToolButton(parent);
    b->setIcon(QIcon(homeIcon(icon, size, ink)));
    b->setIconSize(QSize(size, size));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton* textButton(const QString& text, const QString& tip, QWidget* parent = nullptr)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setObjectName(QStringLiteral("rowButton"));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A colour kept as a decimal ARGB number in text; invalid when the text is no number.
QColor colorOf(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok)
        return {};
    return QColor::fromRgba(static_cast<QRgb>(v & 0xFFFFFFFF));
}

// A small calendar page: the sale-date icon.
QIcon calendarIcon(const QColor& ink)
{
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

QString initials(const QString& item)
{
    QString letters;
    for (QChar c : item)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            letters += c;
    return letters.left(2).toUpper();
}

PatternFilter moneyFilter() { return PatternFilter(PatternFilter::numberPattern(9, 2), PatternFilter::Mismatch::RefuseEdit); }
PatternFilter qtyFilter() { return PatternFilter(PatternFilter::numberPattern(5, 3), PatternFilter::Mismatch::RefuseEdit); }

}  // namespace

// The drawer's tiles: the drawer view of the one product list.
class DrawerModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(appData().globalProducts.drawerProducts().size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.row() < rowCount())
            return appData().globalProducts.drawerProducts().at(index.row()).item;
        return {};
    }
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
};

namespace {

class TileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        if (auto* view = qobject_cast<const QListView*>(option.widget))
            return view->gridSize();
        return {140, 147};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ProductView& view = appData().globalProducts.drawerProducts();
        if (index.row() >= view.size())
            return;
        const InventoryListModel& product = view.at(index.row());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(option.rect).adjusted(5, 5, -5, -5);
        QPainterPath card;
        card.addRoundedRect(r, 10, 10);
        p->fillPath(card, Qt::white);
        p->setPen(QPen(QColor(0xFFD5DCE1u), 1));
        p->drawPath(card);

        const QRectF pic = r.adjusted(24, 26, -24, -r.height() * 0.3);
        QColor tint = colorOf(product.productImage);
        if (product.productImage.isEmpty() || product.productImage.contains(QStringLiteral("http")) || !tint.isValid())
            tint = QColor(0xFF90CAF9u);
        QPainterPath picPath;
        picPath.addRoundedRect(pic, 10, 10);
        p->fillPath(picPath, tint);
        QFont big = option.font;
        big.setBold(true);
        big.setPixelSize(int(qMin(pic.height(), pic.width()) * 0.38));
        p->setFont(big);
        p->setPen(Qt::white);
        p->drawText(pic, Qt::AlignCenter, initials(product.item));

        QFont small = option.font;
        small.setPixelSize(11);
        p->setFont(small);
        p->setPen(kPrimary);
        p->drawText(r.adjusted(8, 4, -8, 0), Qt::AlignTop | Qt::AlignHCenter,
                    t("Price", "سعر") + QStringLiteral(": ") + money(product.unitPrice));

        QFont name = option.font;
        name.setPixelSize(12);
        name.setBold(true);
        QFontMetrics fm(name);
        while (name.pixelSize() > 8 && fm.horizontalAdvance(product.item) > r.width() - 12) {
            name.setPixelSize(name.pixelSize() - 1);
            fm = QFontMetrics(name);
        }
        p->setFont(name);
        p->setPen(QColor(0xFF263238u));
        p->drawText(r.adjusted(6, 0, -6, -6), Qt::AlignBottom | Qt::AlignHCenter,
                    fm.elidedText(product.item, Qt::ElideRight, int(r.width() - 12)));

        // The stock, turned a quarter turn, along the start edge.
        p->save();
        p->setFont(small);
        p->setPen(product.itemQty > 0 ? QColor(0xFF607D8Bu) : kRed);
        p->translate(r.left() + 16, pic.center().y());
        p->rotate(-90);
        p->drawText(QRectF(-pic.height() / 2, -12, pic.height(), 16), Qt::AlignCenter, qty(product.itemQty));
        p->restore();

        if (!appData().globalBasket.isEmpty() && product.pickedQty > 0) {
            QFont bf = small;
            bf.setBold(true);
            p->setFont(bf);
            const QString text = qty(product.pickedQty);
            const int w = QFontMetrics(bf).horizontalAdvance(text) + 12;
            const QRectF badge(r.right() - w - 2, pic.top() - 8, w, 20);
            QPainterPath bp;
            bp.addRoundedRect(badge, 10, 10);
            p->fillPath(bp, QColor(0xFFFFD600u));
            p->setPen(QColor(0xFF263238u));
            p->drawText(badge, Qt::AlignCenter, text);
        }
        p->restore();
    }
};

}  // namespace

PosScreen::PosScreen(QWidget* parent)
    : Page(parent)
    , m_basket(appData())
    , m_lookup(m_basket)
    , m_loading(this, [this] { rebuild(); })
{
    setObjectName(QStringLiteral("posScreen"));
    m_queue = new ScanQueue(m_lookup, this);
    connect(m_queue, &ScanQueue::handled, this, &PosScreen::onScanHandled);
    m_searchRefocus.setSingleShot(true);
    connect(&m_searchRefocus, &QTimer::timeout, this, [this] {
        // Another field the user went to keeps the focus.
        QWidget* f = QApplication::focusWidget();
        if (!f || f == m_searchField || !qobject_cast<QLineEdit*>(f))
            focusScan();
    });

    buildLayout();

    AppData& d = appData();
    m_lastPrint.checkLastPrint();
    customer_choice::addCashCustomers(d);
    customer_choice::showChosenCustomer(d);
    startSale();
    m_basket.reindex();
    if (!m_basket.isEmpty())
        m_basket.select(m_basket.size() - 1);
    // The drawer's badges show the basket's quantities after every start.
    for (const BasketListModel& line : d.globalBasket)
        if (InventoryListModel* p = d.globalProducts.byProductId(line.productId))
            p->pickedQty = m_basket.pickedQuantity(line.barcode);
    if (d.globalProducts.isEmpty())
        inventory_loader::loadCached(d);
    setDrawerProducts();
    rebuild();

    // Sales that went up elsewhere take the offline mark away.
    connect(&OfflineSync::engine(), &OfflineSyncEngine::salesUploaded, this, &PosScreen::refresh);
    // Products made offline go up; sales waiting in the queue raise the offline mark.
    [](PosScreen* self) -> QCoro::Task<> {
        Mounted mounted(self);
        if (!appData().globalOfflineSalesIsUploading && !OfflineSync::isRunning()) {
            OfflineSync::Options products = OfflineSync::Options::mainFrame();
            products.from = products.to = OfflineSync::Step::Products;
            co_await OfflineSync::run(products);
        }
        if (!mounted || !OfflineSync::hasQueuedSales())
            co_return;
        appData().globalHasOfflineSales = true;
        self->rebuild();
    }(this);

    // The product list and the customers come from the web service behind the cached copies.
    [](PosScreen* self) -> QCoro::Task<> {
        Mounted mounted(self);
        const bool loaded = co_await inventory_loader::fetch();
        if (!mounted)
            co_return;
        if (loaded)
            self->setDrawerProducts();
        co_await inventory_loader::fetchCategories();
        if (!mounted)
            co_return;
        self->rebuild();
        bool onlyWalkIns = true;
        for (const CustomerListModel& c : appData().globalCustomers)
            if (c.customerId != QLatin1String(customer_choice::kCashCustomerId)
                && c.customerId != QLatin1String(customer_choice::kExemptCashCustomerId))
                onlyWalkIns = false;
        if (!onlyWalkIns)
            co_return;
        co_await self->getCustomers();
        if (!mounted)
            co_return;
        // The start-up offers the walk-in parties with the loaded list.
        customer_choice::addCashCustomers(appData());
    }(this);
}

PosScreen::~PosScreen() = default;

void PosScreen::buildLayout()
{
    setStyleSheet(QStringLiteral(
        "#posScreen { background: #F3F5F7; }"
        "#posBar { background: #465866; }"
        "#posBar QLabel { color: white; }"
        "#basketRow { background: white; border: 1px solid #DDE3E8; border-radius: 8px; }"
        "#basketRow[selected=\"true\"] { background: #E1F5FD; border: 1px solid #3FC6F3; }"
        "#rowName { color: #263238; font-weight: bold; }"
        "#rowInfo { color: #546E7A; }"
        "#rowButton { background: #ECEFF1; border: none; border-radius: 6px; min-width: 30px; min-height: 30px;"
        " font-weight: bold; color: #465866; }"
        "#rowButton:hover { background: #CFD8DC; }"
        "#rowButton:disabled { color: #B0BEC5; background: #F5F7F8; }"
        "#rowNumber { background: #465866; color: white; border-radius: 4px; padding: 0 4px; font-size: 11px; }"
        "#summary { background: #E3E8EB; }"
        "#summary QLabel { color: #263238; font-weight: bold; }"
        "#bottomStrip { background: white; border-top: 1px solid #DDE3E8; }"
        "#billTotal { color: #465866; font-size: 26px; font-weight: bold; }"
        "#checkout { background: #3FC6F3; color: white; font-weight: bold; font-size: 16px; border-radius: 8px;"
        " padding: 10px 28px; }"
        "#checkout:disabled { background: #B0BEC5; }"
        "#posField { background: white; border: 1px solid #CFD8DC; border-radius: 8px; padding: 6px 8px;"
        " font-size: 14px; }"
        "#posField:focus { border: 2px solid #3FC6F3; }"
        "#rowField { background: #F8FAFB; border: 1px solid #CFD8DC; border-radius: 6px; padding: 3px 6px; }"
        "#rowField:focus { border: 1px solid #3FC6F3; background: white; }"
        "#rowField[readOnly=\"true\"] { background: transparent; border: 1px solid transparent; }"
        "#drawer { background: #F3F5F7; border-left: 1px solid #CFD8DC; border-right: 1px solid #CFD8DC; }"
        "#drawerHeader { background: #465866; }"
        "#drawerHeader QLabel { color: white; font-weight: bold; }"
        "#emptyHint { color: #90A4AE; font-size: 16px; }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());

    QWidget* progressBox = nullptr;
    m_progress = busyBar(this, &progressBox);
    column->addWidget(progressBox);

    // Scan and search area (three fifths) and the customer field (two fifths).
    auto* fields = new QWidget(this);
    auto* fl = new QHBoxLayout(fields);
    fl->setContentsMargins(10, 8, 10, 6);
    fl->setSpacing(10);

    m_searchArea = new QWidget(fields);
    auto* sl = new QHBoxLayout(m_searchArea);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(2);
    m_searchField = new TypeAheadField(m_searchArea);
    m_searchField->setObjectName(QStringLiteral("posField"));
    m_searchField->setPlaceholderText(t("SEARCH ITEM / BARCODE", "البحث عن العنصر / الباركود"));
    m_searchField->setNoMatchText(t("Not found in products", "غير موجود في المنتجات"));
    m_searchField->setRowHeight(0);
    m_searchField->setSource([](const QString& text) {
        QVariantList out;
        ProductCatalog& c = appData().globalProducts;
        for (ProductSlot slot : c.suggestions(text))
            out << c.at(slot).productId;
        return out;
    });
    m_searchField->setRowBuilder([](const QVariant& v) {
        SuggestionRow row;
        const InventoryListModel* p = appData().globalProducts.byProductId(v.toString());
        if (!p)
            return row;
        row.icon = QIcon(homeIcon(QStringLiteral("cart_plus"), 28, p->itemQty > 0 ? QColor(0xFF1E88E5u) : kRed));
        const QString cat = appData().globalCustomerWholesaleCategory;
        QString price;
        if (cat == QLatin1String("na")) price = money(p->unitPrice);
        else if (cat == QLatin1String("general")) price = money(p->wPrice);
        else if (cat == QLatin1String("c1")) price = money(p->wPriceC1);
        else if (cat == QLatin1String("c2")) price = money(p->wPriceC2);
        else if (cat == QLatin1String("c3")) price = money(p->wPriceC3);
        QString second = t("Price", "سعر") + QStringLiteral(": ") + price;
        if (!p->rackCode.isEmpty())
            second += QStringLiteral("&nbsp;&nbsp;") + t("Rack", "رف") + QStringLiteral(": ") + p->rackCode.toHtmlEscaped();
        row.text = QStringLiteral("<b>%1</b>&nbsp;&nbsp;<span style='color:#607D8B'>%2: %3</span><br>"
                                  "<span style='color:#455A64'>%4</span>&nbsp;&nbsp;<span style='color:%5'>%6: %7</span>")
                       .arg(p->item.toHtmlEscaped(), t("Code", "الشفرة"), p->barcode.toHtmlEscaped(), second,
                            p->itemQty > 0 ? QStringLiteral("#455A64") : QStringLiteral("#E53935"),
                            t("Stock", "المخزون"), qty(p->itemQty));
        return row;
    });
    connect(m_searchField, &TypeAheadField::suggestionSelected, this,
            [this](const QVariant& v) { chooseProduct(v.toString()); });
    connect(m_searchField, &TextField::tapped, this, [this] {
        appData().globalProducts.showAllInDrawer();
        m_drawerModel->reload();
        m_searchField->clear();
    });
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        if (m_searchField->suggestionsVisible())
            return;
        ProductCatalog& c = appData().globalProducts;
        const std::vector<ProductSlot> hits = c.searchHits(m_searchField->text());
        c.setStockList(hits);
        if (!hits.empty())
            m_queue->push(c.at(hits.front()).barcode);
    });
    m_searchField->installEventFilter(this);
    sl->addWidget(m_searchField, 1);
    m_dateText = new QLabel(m_searchArea);
    m_dateText->setStyleSheet(QStringLiteral("color: #465866; font-weight: bold;"));
    sl->addWidget(m_dateText);
    auto* calendar = iconButton(QStringLiteral("dashboard"), t("Sale date", "تاريخ البيع"), kPrimary, 22, m_searchArea);
    calendar->setObjectName(QStringLiteral("calendarButton"));
    calendar->setIcon(calendarIcon(kPrimary));
    connect(calendar, &QToolButton::clicked, this, [this] { pickSaleDate(); });
    sl->addWidget(calendar);
    m_addProductButton = iconButton(QStringLiteral("cart_plus"), t("Add Product", "إضافة منتج"), kPrimary, 22, m_searchArea);
    connect(m_addProductButton, &QToolButton::clicked, this, [this] { openAddProduct(); });
    sl->addWidget(m_addProductButton);
    auto* clearSearch = iconButton(QStringLiteral("clear"), QString(), kPrimary, 20, m_searchArea);
    connect(clearSearch, &QToolButton::clicked, this, [this] {
        QTimer::singleShot(0, this, [this] { m_searchField->clear(); focusScan(); });
    });
    sl->addWidget(clearSearch);
    fl->addWidget(m_searchArea, 3);

    auto* customerBox = new QWidget(fields);
    auto* cl = new QHBoxLayout(customerBox);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(2);
    m_customerField = new TypeAheadField(customerBox);
    m_customerField->setObjectName(QStringLiteral("posField"));
    m_customerField->setPlaceholderText(t("SELECT CUSTOMER / CASH", "اختيار العميل / النقد"));
    m_customerField->setNoMatchText(t("Not found in customers", "غير موجود في العملاء"));
    m_customerField->setRowHeight(0);
    m_customerField->setSource([](const QString& text) {
        QVariantList out;
        const QList<CustomerListModel> list = customer_choice::suggestions(appData(), text);
        for (const CustomerListModel& c : list)
            out << QVariant::fromValue(c.customerId);
        return out;
    });
    m_customerField->setRowBuilder([](const QVariant& v) {
        SuggestionRow row;
        const QString id = v.toString();
        for (const CustomerListModel& c : appData().globalCustomers) {
            if (c.customerId != id)
                continue;
            const QColor ink = c.dueAmount > 0 ? kRed : c.creditBalance > 0 ? kGreen : QColor(0xFF1E88E5u);
            row.icon = QIcon(homeIcon(QStringLiteral("people"), 28, ink));
            auto cap = [](QString s) { if (!s.isEmpty()) s[0] = s[0].toUpper(); return s; };
            QString text = QStringLiteral("<b>%1</b>").arg(c.name.toHtmlEscaped());
            if (!c.companyName.isEmpty())
                text += QStringLiteral("<br>") + c.companyName.toHtmlEscaped();
            text += QStringLiteral("<br><span style='color:#546E7A'>%1: %2 ").arg(t("Type", "النوع"), cap(c.customerType));
            if (c.wholesaleCustomerCategory != QLatin1String("na"))
                text += QStringLiteral("%1: %2").arg(t("Category", "الفئة"), cap(c.wholesaleCustomerCategory));
            text += QStringLiteral("</span>");
            if (id != QLatin1String(customer_choice::kCashCustomerId) && id != QLatin1String(customer_choice::kExemptCashCustomerId))
                text += QStringLiteral("<br>%1: %2 &nbsp;<span style='color:#2E7D32'>%3: %4</span> "
                                       "&nbsp;<span style='color:#E53935'>%5: %6</span>")
                            .arg(t("Contact", "جهة الاتصال"), c.contactNo.toHtmlEscaped(), t("Payable", "المستحق"),
                                 money(c.creditBalance), t("Receivable", "القابل للتحصيل"), money(c.dueAmount));
            row.text = text;
            break;
        }
        return row;
    });
    connect(m_customerField, &TypeAheadField::suggestionSelected, this, [this](const QVariant& v) {
        for (const CustomerListModel& c : appData().globalCustomers)
            if (c.customerId == v.toString()) {
                chooseCustomer(c);
                return;
            }
    });
    connect(m_customerField, &TextField::tapped, this, [this] { reopenCustomer(); });
    connect(m_customerField, &QLineEdit::returnPressed, this, [this] {
        if (!m_customerField->suggestionsVisible())
            focusScan();
    });
    m_customerField->installEventFilter(this);
    cl->addWidget(m_customerField, 1);
    m_syncButton = iconButton(QStringLiteral("replay"), t("Reload customers", "تحديث العملاء"), kPrimary, 22, customerBox);
    connect(m_syncButton, &QToolButton::clicked, this, [this] {
        getCustomers();
        if (customer_choice::resetAfterSync(appData())) {
            m_customerField->clearFocus();
            m_customerField->setText(QString());
            rebuild();
        }
    });
    cl->addWidget(m_syncButton);
    auto* clearCustomer = iconButton(QStringLiteral("clear"), QString(), kPrimary, 20, customerBox);
    connect(clearCustomer, &QToolButton::clicked, this, [this] {
        QTimer::singleShot(0, this, [this] {
            m_customerField->setText(QString());
            appData().globalCustomerController->clear();
            focusScan();
        });
    });
    cl->addWidget(clearCustomer);
    fl->addWidget(customerBox, 2);
    column->addWidget(fields);

    // The basket rows.
    m_rowsArea = new QScrollArea(this);
    m_rowsArea->setWidgetResizable(true);
    m_rowsArea->setFrameShape(QFrame::NoFrame);
    m_rowsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsArea->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_rowsBox = new QWidget;
    m_rowsBox->setObjectName(QStringLiteral("rowsBox"));
    m_rowsBox->setStyleSheet(QStringLiteral("#rowsBox { background: #F3F5F7; }"));
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(10, 4, 10, 8);
    m_rowsLayout->setSpacing(6);
    m_emptyHint = new QLabel(m_rowsBox);
    m_emptyHint->setObjectName(QStringLiteral("emptyHint"));
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_rowsLayout->addWidget(m_emptyHint, 1);
    m_rowsLayout->addStretch(0);
    m_rowsArea->setWidget(m_rowsBox);
    column->addWidget(m_rowsArea, 1);
    column->addWidget(buildHeldRow());

    // The summary strip.
    m_summary = new QFrame(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setFixedHeight(35);
    auto* sml = new QHBoxLayout(m_summary);
    sml->setContentsMargins(10, 0, 10, 0);
    sml->setSpacing(10);
    m_igst = new QCheckBox(t("IGST Sale", "بيع الضريبة الكلية"), m_summary);
    m_igst->setFocusPolicy(Qt::NoFocus);
    m_igst->installEventFilter(this);
    sml->addWidget(m_igst);
    m_summaryText = new QLabel(m_summary);
    m_summaryText->setMinimumWidth(50);
    m_summaryText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    sml->addWidget(m_summaryText, 1);
    m_taxText = new QLabel(m_summary);
    sml->addWidget(m_taxText);
    m_qtyText = new QLabel(m_summary);
    sml->addWidget(m_qtyText);
    column->addWidget(m_summary);

    // The bottom strip: scan field, bill total, checkout.
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("bottomStrip"));
    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(10, 8, 10, 8);
    bl->setSpacing(12);
    m_scanField = new TextField(bottom);
    m_scanField->setObjectName(QStringLiteral("posField"));
    m_scanField->setPlaceholderText(t("SCAN BARCODE", "امسح الباركود"));
    m_scanField->setMinimumWidth(220);
    connect(m_scanField, &QLineEdit::returnPressed, this, [this] {
        const QString text = m_scanField->text();
        m_scanField->clear();
        submitScan(text);
    });
    bl->addWidget(m_scanField, 2);
    bl->addStretch(1);
    m_totalText = new QLabel(bottom);
    m_totalText->setObjectName(QStringLiteral("billTotal"));
    bl->addWidget(m_totalText);
    m_checkout = new QPushButton(t("Checkout", "الدفع"), bottom);
    m_checkout->setObjectName(QStringLiteral("checkout"));
    m_checkout->setCursor(Qt::PointingHandCursor);
    m_checkout->setFocusPolicy(Qt::NoFocus);
    wireCheckoutButton();
    bl->addWidget(m_checkout);
    column->addWidget(bottom);

    buildDrawer();
}

QWidget* PosScreen::buildAppBar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("posBar"));
    bar->setFixedHeight(56);
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(8, 0, 8, 0);
    m_menuButton = iconButton(QStringLiteral("grid"), t("Products", "منتجات"), Qt::white, 26, bar);
    connect(m_menuButton, &QToolButton::clicked, this, [this] { openDrawer(); });
    l->addWidget(m_menuButton);
    auto* title = new QLabel(appData().globalAppName.toLower(), bar);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; letter-spacing: 1px;"));
    l->addWidget(title);
    l->addStretch(1);
    m_offlineSalesButton = iconButton(QStringLiteral("upload"), t("Offline sales", "المبيعات غير المتصلة"), Qt::white, 26, bar);
    m_offlineSalesButton->setObjectName(QStringLiteral("offlineSalesButton"));
    connect(m_offlineSalesButton, &QToolButton::clicked, this, [this] { openOfflineSales(); });
    l->addWidget(m_offlineSalesButton);
    // The last receipt: its options, printing it again, and the payment QR code of its bill.
    m_lastReceiptButton = iconButton(QStringLiteral("receipt"), t("Last receipt options", "خيارات آخر إيصال"), Qt::white, 26, bar);
    connect(m_lastReceiptButton, &QToolButton::clicked, this, [this] { m_lastPrint.printReceiptDialog(0.0); });
    l->addWidget(m_lastReceiptButton);
    m_printButton = iconButton(QStringLiteral("printer_off"), QString(), Qt::white, 26, bar);
    connect(m_printButton, &QToolButton::clicked, this, [this] {
        if (globalPrinters().globalPrinterConnected) {
            m_lastPrint.doReceiptPrint();
            return;
        }
        if (Navigator* nav = Navigator::of(this))
            nav->push(EnterExitRoute(new PrinterList(nullptr, [self = QPointer<PosScreen>(this)] {
                if (self)
                    self->refresh();
            })));
    });
    l->addWidget(m_printButton);
    m_upiQrButton = iconButton(QStringLiteral("qr_code"), t("Scan the last bill QR code", "مسح رمز الباركود الخاص بآخر فاتورة"), Qt::white, 26, bar);
    connect(m_upiQrButton, &QToolButton::clicked, this, [this] { m_lastPrint.showUpiQrCodeDialog(); });
    l->addWidget(m_upiQrButton);
    m_salesTodayButton = iconButton(QStringLiteral("pie"), t("Sales today", "مبيعات اليوم"), Qt::white, 26, bar);
    connect(m_salesTodayButton, &QToolButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->push(EnterExitRoute(new SalesList(QString(), QString())));
    });
    l->addWidget(m_salesTodayButton);
    auto* badgeBox = new QWidget(bar);
    badgeBox->setFixedSize(56, 48);
    m_basketButton = iconButton(QStringLiteral("basket"), t("Total items in the basket / Clear the basket",
                                                            "إجمالي العناصر في السلة / تفريغ السلة"),
                                Qt::white, 28, badgeBox);
    m_basketButton->setGeometry(4, 6, 40, 40);
    connect(m_basketButton, &QToolButton::clicked, this, [this] { initClearBasket(); });
    m_badge = new QLabel(badgeBox);
    m_badge->setStyleSheet(QStringLiteral("background: #E53935; color: white; border-radius: 8px; padding: 0 4px;"
                                          " font-size: 10px; font-weight: bold;"));
    m_badge->move(22, 2);
    l->addWidget(badgeBox);
    return bar;
}

QWidget* PosScreen::buildDrawer()
{
    m_drawerShade = new QWidget(this);
    m_drawerShade->setStyleSheet(QStringLiteral("background: rgba(0,0,0,80);"));
    m_drawerShade->installEventFilter(this);
    m_drawerShade->hide();
    m_drawer = new QFrame(this);
    m_drawer->setObjectName(QStringLiteral("drawer"));
    auto* l = new QVBoxLayout(m_drawer);
    l->setContentsMargins(0, 0, 0, 6);
    l->setSpacing(6);
    auto* header = new QFrame(m_drawer);
    header->setObjectName(QStringLiteral("drawerHeader"));
    header->setFixedHeight(50);
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(10, 0, 10, 0);
    auto* icon = new QLabel(header);
    icon->setPixmap(homeIcon(QStringLiteral("grid"), 22, Qt::white));
    hl->addWidget(icon);
    m_drawerCount = new QLabel(header);
    hl->addWidget(m_drawerCount);
    hl->addStretch(1);
    auto* title = new QLabel(t("Products", "منتجات"), header);
    title->setStyleSheet(QStringLiteral("font-size: 16px;"));
    hl->addWidget(title);
    hl->addStretch(1);
    auto* add = iconButton(QStringLiteral("cart_plus"), t("Add Product", "إضافة منتج"), Qt::white, 22, header);
    add->setObjectName(QStringLiteral("drawerAddProduct"));
    add->setVisible(appData().globalUserAddProduct);
    connect(add, &QToolButton::clicked, this, [this] {
        m_customerField->clearFocus();
        closeDrawer();
        afterWhileMounted(this, std::chrono::milliseconds(500), [this] { openAddProduct(); });
    });
    hl->addWidget(add);
    l->addWidget(header);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(10, 0, 10, 0);
    m_drawerSearch = new TextField(m_drawer);
    m_drawerSearch->setObjectName(QStringLiteral("posField"));
    m_drawerSearch->setPlaceholderText(t("Search Product", "البحث عن المنتج"));
    m_drawerSearch->setInputLimit(45);
    connect(m_drawerSearch, &QLineEdit::textEdited, this, [this](const QString& text) { filterDrawer(text); });
    searchRow->addWidget(m_drawerSearch, 1);
    auto* cancel = iconButton(QStringLiteral("clear"), QString(), kPrimary, 20, m_drawer);
    connect(cancel, &QToolButton::clicked, this, [this] {
        if (m_drawerSearch->text().isEmpty()) {
            closeDrawer();
            return;
        }
        QTimer::singleShot(0, this, [this] {
            m_drawerSearch->clear();
            appData().globalProducts.sortByItem();
            appData().globalProducts.showAllInDrawer();
            rebuild();
        });
    });
    searchRow->addWidget(cancel);
    l->addLayout(searchRow);

    auto* catScroll = new QScrollArea(m_drawer);
    catScroll->setFixedHeight(44);
    catScroll->setFrameShape(QFrame::NoFrame);
    catScroll->setWidgetResizable(true);
    catScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    catScroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_categoryBar = new QWidget;
    m_categoryLayout = new QHBoxLayout(m_categoryBar);
    m_categoryLayout->setContentsMargins(10, 2, 10, 2);
    m_categoryLayout->setSpacing(6);
    catScroll->setWidget(m_categoryBar);
    l->addWidget(catScroll);

    m_drawerModel = new DrawerModel(this);
    m_drawerGrid = new QListView(m_drawer);
    m_drawerGrid->setViewMode(QListView::IconMode);
    m_drawerGrid->setResizeMode(QListView::Adjust);
    m_drawerGrid->setMovement(QListView::Static);
    m_drawerGrid->setUniformItemSizes(true);
    m_drawerGrid->setFrameShape(QFrame::NoFrame);
    m_drawerGrid->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_drawerGrid->setSelectionMode(QAbstractItemView::NoSelection);
    m_drawerGrid->setFocusPolicy(Qt::NoFocus);
    m_drawerGrid->setModel(m_drawerModel);
    m_drawerGrid->setItemDelegate(new TileDelegate(m_drawerGrid));
    connect(m_drawerGrid, &QListView::clicked, this, [this](const QModelIndex& i) { tapTile(i.row()); });
    l->addWidget(m_drawerGrid, 1);
    m_drawer->hide();
    return m_drawer;
}

bool PosScreen::isDrawerOpen() const { return m_drawer && m_drawer->isVisible(); }

void PosScreen::openDrawer()
{
    // Category buttons are made afresh each time: the categories may have been reloaded.
    while (QLayoutItem* item = m_categoryLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<ProductCategoryModel>& cats = appData().globalProductCategories;
    auto addCat = [this](const QString& label, const QString& filter, const QString& color) {
        auto* b = new QPushButton(label, m_categoryBar);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 14px;"
                                        " padding: 5px 14px; font-weight: bold; }").arg(color));
        connect(b, &QPushButton::clicked, this, [this, filter] { filterDrawerCategory(filter); });
        m_categoryLayout->addWidget(b);
    };
    if (!cats.isEmpty()) {
        addCat(t("All", "كل"), QString(), QStringLiteral("#465866"));
        addCat(t("General", "عام"), QStringLiteral("General"), QStringLiteral("#607D8B"));
        for (const ProductCategoryModel& c : cats) {
            const QColor col = colorOf(c.categoryColor);
            addCat(c.categoryName, c.categoryName, col.isValid() ? col.name() : QStringLiteral("#78909C"));
        }
    }
    m_categoryLayout->addStretch(1);
    m_categoryBar->parentWidget()->parentWidget()->setVisible(!cats.isEmpty());
    placeDrawer();
    m_drawerShade->show();
    m_drawerShade->raise();
    m_drawer->show();
    m_drawer->raise();
    m_drawerModel->reload();
    updateAppBar();
}

void PosScreen::closeDrawer()
{
    m_drawer->hide();
    m_drawerShade->hide();
}

void PosScreen::placeDrawer()
{
    const int w = qMin(750, width());
    m_drawerShade->setGeometry(rect());
    const int x = layoutDirection() == Qt::RightToLeft ? width() - w : 0;
    m_drawer->setGeometry(x, 0, w, height());
    // Five tiles a row, a little taller than wide.
    const int cell = (w - 20 - m_drawerGrid->verticalScrollBar()->sizeHint().width()) / 5;
    m_drawerGrid->setGridSize(QSize(cell, int(cell / 0.95)));
}

void PosScreen::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    if (isDrawerOpen())
        placeDrawer();
}

void PosScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    QTimer::singleShot(0, this, [this] { focusScan(); });
}

bool PosScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            if (watched == m_customerField)
                focusScan();
            else if (watched == m_searchField)
                m_searchRefocus.start(scaledMs(500));
        }
    } else if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_drawerShade) {
            closeDrawer();
            return true;
        }
        if (watched == m_igst) {
            toggleIgst();
            return true;
        }
    } else if (watched == m_igst && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)) {
        return true;
    }
    return Page::eventFilter(watched, event);
}

void PosScreen::focusScan()
{
    if (m_scanField && !m_scanField->hasFocus() && isVisible())
        m_scanField->setFocus(Qt::OtherFocusReason);
}

void PosScreen::toggleIgst()
{
    const customer_choice::IgstSwitch state = customer_choice::toggleIgst(appData());
    if (state != customer_choice::IgstSwitch::Allowed)
        ShowToast::info(this, customer_choice::igstSwitchText(state));
    rebuild();
}

void PosScreen::refresh()
{
    if (Navigator::isMounted(this) || !Navigator::of(this))
        rebuild();
}

void PosScreen::setLoading(bool loading)
{
    if (loading)
        m_loading.setLoading({&m_isLoading});
    else
        m_loading.setLoadingFalse({&m_isLoading});
}

void PosScreen::rebuild()
{
    ++m_rebuilds;
    AppData& d = appData();
    m_progress->setVisible(m_isLoading);
    const bool chosen = !d.globalCustomerId.isEmpty();
    m_searchArea->setVisible(chosen || !d.globalBasket.isEmpty());
    m_addProductButton->setVisible(d.globalUserAddProduct);
    m_dateText->setText(d.globalSalesDateText);
    m_dateText->setVisible(!d.globalSalesDateText.isEmpty());
    if (d.globalCustomerController->text() != m_customerField->text() && !m_customerField->hasFocus())
        m_customerField->setText(d.globalCustomerController->text());
    m_syncButton->setEnabled(!m_customersReloading);
    m_checkout->setEnabled(!m_isLoading);
    updateAppBar();
    updateHeldRow();
    rebuildRows();
    updateSummary();
    m_drawerCount->setText(QString::number(d.globalProducts.drawerProducts().size()));
    if (isDrawerOpen())
        m_drawerGrid->viewport()->update();
}

void PosScreen::updateAppBar()
{
    AppData& d = appData();
    m_menuButton->setVisible(!d.globalCustomerId.isEmpty());
    m_basketButton->setEnabled(!m_isLoading);
    m_offlineSalesButton->setVisible(d.globalHasOfflineSales);
    m_lastReceiptButton->setVisible(d.globalHasLastPrint);
    m_printButton->setVisible(d.globalHasLastPrint);
    const GlobalPrinters& printers = globalPrinters();
    m_printButton->setToolTip(printers.globalPrinterDevices.isEmpty() ? t("Select the Printer", "حدد حجم الورق")
                                                                      : t("Print Last Invoice", "طباعة الفاتورة الأخيرة"));
    m_printButton->setIcon(QIcon(homeIcon(printers.globalPrinterConnected ? QStringLiteral("printer") : QStringLiteral("printer_off"), 26, Qt::white)));
    m_upiQrButton->setVisible(!d.globalBusinessUpiId.isEmpty());
    m_salesTodayButton->setVisible(d.globalBusinessUpiId.isEmpty() && d.globalUserReportSalesInvoices);
    m_badge->setVisible(d.globalBasketQuantity != 0);
    m_badge->setText(qty(d.globalBasketQuantity));
    m_badge->adjustSize();
}

void PosScreen::openOfflineSales()
{
    Navigator* nav = Navigator::of(this);
    if (!appData().globalHasOfflineSales || !nav)
        return;
    nav->push(EnterExitRoute(new OfflineSalesScreen([self = QPointer<PosScreen>(this)] {
        if (self)
            self->refresh();
    })));
}

void PosScreen::updateSummary()
{
    AppData& d = appData();
    const bool incl = d.globalTaxInclusivePrice;
    const double gt = incl ? d.globalSalesSubTotal + d.globalSalesDiscount : d.globalSalesGrossTotal;
    const double c1 = d.globalTotalCessTaxIncl;
    const double c2 = d.globalAdditionalTaxInclCess;
    const QString cess = incl && (c1 > 0 || c2 > 0)
        ? QStringLiteral("| ") + t("CESS", "الضريبة") + QStringLiteral(": ") + money(c1) + QStringLiteral(" + ") + money(c2)
        : QString();
    const QString blanks = QStringLiteral("   ");
    const QString head = blanks + t("GT", "م.ك") + QStringLiteral(": ") + money(gt) + QStringLiteral(" - ") + money(d.globalSalesDiscount)
        + QStringLiteral(" ") + t("D", "خ.م") + QStringLiteral(" ");
    const QString tax = t("Tax", "ضريبة") + QStringLiteral(": ") + money(d.globalSalesTaxTotal);
    const bool held = !d.globalHeldBasket.isEmpty();
    const QString system = d.globalTaxSystem;
    m_igst->setVisible(system == QLatin1String("GST"));
    m_igst->setChecked(d.globalIgstSale);
    m_igst->setEnabled(customer_choice::igstSwitchState(d) == customer_choice::IgstSwitch::Allowed);
    m_qtyText->setVisible(false);
    m_taxText->setVisible(false);
    if (system == QLatin1String("GST")) {
        m_summary->setVisible(true);
        m_summaryText->setText(head + cess + blanks);
        m_taxText->setVisible(!incl);
        m_taxText->setText(tax);
    } else if (system == QLatin1String("VAT")) {
        m_summary->setVisible(!held);
        m_summaryText->setText(head + cess + blanks);
        m_taxText->setVisible(!incl);
        m_taxText->setText(QStringLiteral("|  ") + tax);
    } else {
        m_summary->setVisible(!held);
        m_summaryText->setText(head + (incl ? cess : QString()));
        m_qtyText->setVisible(true);
        m_qtyText->setText(QStringLiteral("|  ") + t("Total QTY", "إجمالي الكمية") + QStringLiteral(": ") + qty(d.globalBasketQuantity));
    }
    m_summaryText->setToolTip(m_summaryText->text());
    m_totalText->setText(money(m_basket.totals().billAmount(incl)));
}

QWidget* PosScreen::row(int index) const { return index >= 0 && index < m_rows.size() ? m_rows[index] : nullptr; }
int PosScreen::rowCount() const { return int(m_rows.size()); }

void PosScreen::rebuildRows()
{
    AppData& d = appData();
    for (QWidget* w : std::as_const(m_rows))
        w->deleteLater();
    for (QWidget* w : std::as_const(m_rows))
        m_rowsLayout->removeWidget(w);
    m_rows.clear();
    const QList<BasketListModel>& lines = d.globalBasket;
    m_emptyHint->setVisible(lines.isEmpty());
    m_emptyHint->setText(d.globalCustomerId.isEmpty()
                             ? t("Choose a customer to start a sale", "اختر عميلًا لبدء البيع")
                             : t("Scan a barcode or search for an item", "امسح الباركود أو ابحث عن عنصر"));
    const TaxKind kind = m_basket.taxKind();
    const int selected = int(m_basket.selectedLineIndex());
    const bool priceRight = d.globalUserChangePriceBasket;
    const bool discountRight = d.globalUserAddDiscount && d.globalCustomerType == QLatin1String("retail");
    const bool nameRight = d.globalUserChangeProductNameBasket;
    const double cessRate = d.globalCessRate;
    for (int i = 0; i < lines.size(); ++i) {
        const BasketListModel& line = lines[i];
        auto* r = new QFrame(m_rowsBox);
        r->setObjectName(QStringLiteral("basketRow"));
        r->setProperty("selected", i == selected);
        r->setProperty("lineIndex", i);
        r->installEventFilter(this);
        auto* h = new QHBoxLayout(r);
        h->setContentsMargins(8, 6, 8, 6);
        h->setSpacing(8);

        auto* image = new QLabel(r);
        image->setFixedSize(46, 46);
        image->setAlignment(Qt::AlignCenter);
        const QColor col = colorOf(line.productImage);
        const QColor fill = line.productImage.isEmpty() || !col.isValid() ? QColor(0xFF90CAF9u) : col;
        image->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; font-weight: bold;").arg(fill.name()));
        image->setText(initials(line.item));
        auto* number = new QLabel(QString::number(i + 1), image);
        number->setObjectName(QStringLiteral("rowNumber"));
        if (i == selected)
            number->setStyleSheet(QStringLiteral("background: #263238;"));
        number->adjustSize();
        number->move(0, 0);
        h->addWidget(image);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QString name = line.item + QStringLiteral(" ");
        if (!line.hsnCode.isEmpty())
            name += QStringLiteral("- ") + t("HSN/SAC", "رمز إتشإسإن/ ساك") + QStringLiteral(" ") + line.hsnCode;
        auto* nameButton = new QPushButton(name, r);
        nameButton->setObjectName(QStringLiteral("rowName"));
        nameButton->setFlat(true);
        nameButton->setFocusPolicy(Qt::NoFocus);
        nameButton->setStyleSheet(QStringLiteral("QPushButton { text-align: %1; border: none; padding: 0; font-size: 15px; }")
                                      .arg(layoutDirection() == Qt::RightToLeft ? QStringLiteral("right") : QStringLiteral("left")));
        nameButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        nameButton->setMinimumWidth(80);
        nameButton->setCursor(nameRight ? Qt::PointingHandCursor : Qt::ArrowCursor);
        connect(nameButton, &QPushButton::clicked, this, [this, i, nameRight] {
            onSelected(i);
            if (nameRight)
                displayProductNameDialog(i);
        });
        texts->addWidget(nameButton);

        QStringList info;
        if (kind == TaxKind::Vat)
            info << t("VAT", "القيمة المضافة") + QStringLiteral(": ") + money(line.vatRate) + QStringLiteral("%");
        else if (kind == TaxKind::Igst)
            info << t("IGST", "الضريبة الكلية") + QStringLiteral(": ") + money(line.iGstRate) + QStringLiteral("%");
        else if (kind == TaxKind::Gst)
            info << t("GST", "الضريبة") + QStringLiteral(": ") + money(line.gstRate) + QStringLiteral("%");
        if (cessRate > 0)
            info << t("CESS", "الضريبة") + QStringLiteral(": ") + money(cessRate) + QStringLiteral("%");
        if (line.addlCessRate > 0)
            info << QStringLiteral("⚠ ") + t("ADD'L CESS", "الضريبة الإضافية") + QStringLiteral(": ") + money(line.addlCessRate) + QStringLiteral("%");
        if (line.priceDiscount > 0)
            info << QStringLiteral("<span style='color:#2E7D32'>") + t("DISC", "الخصم") + QStringLiteral(" - ")
                    + money(line.unitPrice * line.priceDiscount / 100) + QStringLiteral("</span>");
        info << QStringLiteral("<span style='color:%1'>").arg(line.onHandQty > 0 ? QStringLiteral("#546E7A") : QStringLiteral("#E53935"))
                + t("Stock", "المخزون") + QStringLiteral(": ") + qty(line.onHandQty) + QStringLiteral("</span>");
        if (!line.rackCode.isEmpty())
            info << t("Rack", "رف") + QStringLiteral(": ") + line.rackCode.toHtmlEscaped();
        info << t("Code", "الشفرة") + QStringLiteral(": ") + line.barcode.toHtmlEscaped();
        auto* infoLabel = new QLabel(info.join(QStringLiteral(" &nbsp;·&nbsp; ")), r);
        infoLabel->setObjectName(QStringLiteral("rowInfo"));
        infoLabel->setTextFormat(Qt::RichText);
        infoLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        infoLabel->setMinimumWidth(80);
        infoLabel->setWordWrap(true);
        texts->addWidget(infoLabel);
        h->addLayout(texts, 1);

        auto* price = new TextField(r);
        price->setObjectName(QStringLiteral("rowField"));
        price->setProperty("role", QStringLiteral("price"));
        price->setFixedWidth(104);
        price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        price->setText(money(line.unitPrice));
        price->setReadOnly(!priceRight);
        price->setFocusPolicy(priceRight ? Qt::StrongFocus : Qt::NoFocus);
        price->addInputFilter(moneyFilter());
        const double builtPrice = line.unitPrice;
        connect(price, &TextField::tapped, price, [price, priceRight] { if (priceRight) price->clear(); });
        connect(price, &QLineEdit::editingFinished, this, [this, price, i, builtPrice, priceRight] {
            if (!priceRight)
                return;
            const QString text = price->text();
            if (text.isEmpty() || !updatePriceChange(i, text.toDouble()))
                price->setText(money(builtPrice));
        });
        h->addWidget(price);

        auto* disc = textButton(QStringLiteral("%"), t("DISC", "الخصم"), r);
        disc->setProperty("role", QStringLiteral("discount"));
        disc->setEnabled(discountRight);
        connect(disc, &QToolButton::clicked, this, [this, i] {
            onSelected(i);
            displayPriceDiscountDialog(i);
        });
        h->addWidget(disc);

        auto* minus = textButton(QStringLiteral("−"), QString(), r);
        minus->setProperty("role", QStringLiteral("minus"));
        const double q = line.itemQty;
        connect(minus, &QToolButton::clicked, this, [this, i, q] { updateQuantity(i, qty(q - 1)); });
        h->addWidget(minus);
        auto* quantity = new TextField(r);
        quantity->setObjectName(QStringLiteral("rowField"));
        quantity->setProperty("role", QStringLiteral("quantity"));
        quantity->setFixedWidth(76);
        quantity->setAlignment(Qt::AlignCenter);
        quantity->setText(qty(q));
        quantity->addInputFilter(qtyFilter());
        connect(quantity, &TextField::tapped, quantity, [quantity] { quantity->clear(); });
        connect(quantity, &QLineEdit::editingFinished, this, [this, quantity, i, q] {
            const QString text = quantity->text();
            if (text.isEmpty() || !updateQuantity(i, text))
                quantity->setText(qty(q));
        });
        h->addWidget(quantity);
        auto* plus = textButton(QStringLiteral("+"), QString(), r);
        plus->setProperty("role", QStringLiteral("plus"));
        connect(plus, &QToolButton::clicked, this, [this, i, q] { updateQuantity(i, qty(q + 1)); });
        h->addWidget(plus);
        auto* qtyDialog = iconButton(QStringLiteral("calculator"), t("Edit Quantity", "تحرير الكمية"), kPrimary, 20, r);
        qtyDialog->setProperty("role", QStringLiteral("quantityDialog"));
        connect(qtyDialog, &QToolButton::clicked, this, [this, i] { displayQtyDialog(i); });
        h->addWidget(qtyDialog);
        auto* remove = iconButton(QStringLiteral("clear"), t("DELETE ITEM", "حذف العنصر"), kRed, 20, r);
        remove->setProperty("role", QStringLiteral("remove"));
        connect(remove, &QToolButton::clicked, this, [this, i] { initRemove(i); });
        h->addWidget(remove);

        m_rowsLayout->insertWidget(i, r);
        m_rows << r;
    }
}

void PosScreen::onSelected(int index)
{
    m_basket.select(index);
    for (int i = 0; i < m_rows.size(); ++i) {
        QWidget* r = m_rows[i];
        r->setProperty("selected", i == index);
        r->style()->unpolish(r);
        r->style()->polish(r);
    }
}

void PosScreen::scrollToLine(int index)
{
    if (QWidget* r = row(index))
        QTimer::singleShot(0, r, [this, r] { m_rowsArea->ensureWidgetVisible(r, 0, 10); });
}

bool PosScreen::refuseWhileSaving()
{
    if (!s_saving)
        return false;
    ShowToast::info(this, t("Please wait: the sale is being saved", "يرجى الانتظار: جارٍ حفظ البيع"));
    return true;
}

void PosScreen::submitScan(const QString& text)
{
    if (refuseWhileSaving())
        return;
    if (appData().globalCustomerId.isEmpty()) {
        ShowToast::info(this, t("SELECT CUSTOMER / CASH", "اختيار العميل / النقد"));
        return;
    }
    m_queue->push(text);
}

void PosScreen::onScanHandled(const ScanOutcome& outcome)
{
    if (outcome.kind == ScanOutcome::Kind::Ignored)
        return;
    focusScan();
    m_searchField->setText(outcome.code);
    if (outcome.kind == ScanOutcome::Kind::NotFound)
        ShowToast::error(this, t("COULDN'T FIND THIS ITEM", "تعذر العثور على هذا العنصر"));
    m_searchField->setCursorPosition(int(m_searchField->text().size()));
    m_searchField->hideSuggestions();
    rebuild();
    if (outcome.kind == ScanOutcome::Kind::Added)
        scrollToLine(int(outcome.lineIndex));
}

void PosScreen::chooseProduct(const QString& productId)
{
    if (refuseWhileSaving())
        return;
    const qsizetype index = m_basket.addProductId(productId);
    rebuild();
    if (index >= 0)
        scrollToLine(int(index));
    QTimer::singleShot(0, this, [this] {
        m_searchField->clear();
        focusScan();
    });
}

void PosScreen::tapTile(int index)
{
    if (refuseWhileSaving())
        return;
    const ProductView& view = appData().globalProducts.drawerProducts();
    if (index < 0 || index >= view.size())
        return;
    const ScanOutcome outcome = m_lookup.findBarcodeItem(view.at(index).barcode);
    playBarcodeBeep();
    rebuild();
    if (outcome.kind == ScanOutcome::Kind::Added)
        scrollToLine(int(outcome.lineIndex));
}

void PosScreen::setDrawerProducts()
{
    if (m_drawerRefreshPending)
        return;
    m_drawerRefreshPending = true;
    afterWhileMounted(this, std::chrono::milliseconds(250), [this] {
        ProductCatalog& c = appData().globalProducts;
        c.sortByItem();
        c.showAllInDrawer();
        m_drawerSearch->clear();
        m_drawerRefreshPending = false;
        m_drawerModel->reload();
        rebuild();
    });
}

void PosScreen::filterDrawer(const QString& text)
{
    m_drawerFilterText = text;
    ProductCatalog& c = appData().globalProducts;
    c.setDrawerProducts(c.drawerMatches(text));
    m_drawerModel->reload();
    rebuild();
}

void PosScreen::filterDrawerCategory(const QString& text)
{
    m_drawerSearch->setText(text);
    m_drawerSearch->setCursorPosition(int(text.size()));
    m_drawerFilterText = text;
    ProductCatalog& c = appData().globalProducts;
    c.setDrawerProducts(c.categoryMatches(text));
    m_drawerModel->reload();
    rebuild();
}

void PosScreen::chooseCustomer(const CustomerListModel& customer)
{
    if (refuseWhileSaving())
        return;
    const customer_choice::Refusal refusal = customer_choice::choose(appData(), customer);
    if (refusal != customer_choice::Refusal::None) {
        ShowToast::info(this, customer_choice::refusalText(refusal));
        if (refusal == customer_choice::Refusal::TaxExemptItems)
            return;
    } else {
        m_customerField->setText(appData().globalCustomerController->text());
        rebuild();
    }
    focusScan();
}

void PosScreen::reopenCustomer()
{
    if (refuseWhileSaving())
        return;
    const customer_choice::Refusal refusal = customer_choice::reopen(appData());
    if (refusal != customer_choice::Refusal::None) {
        ShowToast::info(this, customer_choice::refusalText(refusal));
        m_customerField->hideSuggestions();
        QTimer::singleShot(0, this, [this] { focusScan(); });
        return;
    }
    m_customerField->setText(QString());
    rebuild();
}

QCoro::Task<> PosScreen::getCustomers()
{
    Mounted mounted(this);
    m_customersReloading = true;
    rebuild();
    co_await customer_choice::reloadCustomers();
    if (!mounted)
        co_return;
    m_customersReloading = false;
    rebuild();
}

bool PosScreen::updatePriceChange(int index, double price)
{
    if (refuseWhileSaving())
        return false;
    if (!appData().globalUserChangePriceBasket)
        return false;
    const bool done = m_basket.setPrice(index, price);
    rebuild();
    return done;
}

bool PosScreen::updateQuantity(int index, const QString& text)
{
    if (refuseWhileSaving())
        return false;
    const bool done = m_basket.setQuantityText(index, text);
    rebuild();
    return done;
}

namespace {

// A field of a dialog with its own look.
TextField* dialogField(const QString& hint, QWidget* parent)
{
    auto* f = new TextField(parent);
    f->setObjectName(QStringLiteral("dialogField"));
    f->setPlaceholderText(hint);
    f->setStyleSheet(QStringLiteral("border: 1px solid #CFD8DC; border-radius: 6px; padding: 8px; font-size: 15px;"));
    return f;
}

QLabel* messageLine(QWidget* parent)
{
    auto* m = new QLabel(parent);
    m->setObjectName(QStringLiteral("dialogMessage"));
    m->setStyleSheet(QStringLiteral("color: #E53935;"));
    return m;
}

}  // namespace

DialogPanel* PosScreen::displayQtyDialog(int index)
{
    if (refuseWhileSaving())
        return nullptr;
    if (index < 0 || index >= m_basket.size())
        return nullptr;
    const BasketListModel& line = m_basket.lines()[index];
    const double net = line.unitPrice - line.unitPrice * line.priceDiscount / 100;
    auto* panel = new DialogPanel;
    panel->setTitle(t("Edit Quantity", "تحرير الكمية"));
    auto* body = new QWidget(panel);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    auto* quantity = dialogField(t("Enter Quantity", "أدخل الكمية"), body);
    quantity->setProperty("role", QStringLiteral("quantity"));
    quantity->setAlignment(Qt::AlignRight);
    quantity->addInputFilter(qtyFilter());
    quantity->setText(qty(line.itemQty));
    auto* amount = dialogField(t("Enter Amount", "أدخل المبلغ"), body);
    amount->setProperty("role", QStringLiteral("amount"));
    amount->setAlignment(Qt::AlignRight);
    amount->addInputFilter(moneyFilter());
    auto* message = messageLine(body);
    l->addWidget(quantity);
    l->addWidget(amount);
    l->addWidget(message);
    panel->addBody(body);
    for (TextField* f : {quantity, amount})
        connect(f, &TextField::tapped, panel, [quantity, amount, message] {
            quantity->clear();
            amount->clear();
            message->clear();
        });
    connect(amount, &QLineEdit::textChanged, panel, [quantity, net](const QString& text) {
        bool ok = false;
        const double a = text.toDouble(&ok);
        if (ok && net > 0)
            quantity->setText(qty(a / net));
    });
    auto valid = [](const QString& text) { bool ok = false; const double v = text.toDouble(&ok); return ok && v > 0; };
    const QString invalid = t("Enter a valid quantity", "أدخل كمية صحيحة");
    connect(quantity, &QLineEdit::returnPressed, panel, [this, index, quantity, message, valid, invalid] {
        if (valid(quantity->text()))
            updateQuantity(index, quantity->text());
        else
            message->setText(invalid);
    });
    connect(amount, &QLineEdit::returnPressed, panel, [this, index, quantity, amount, message, valid, net] {
        if (valid(amount->text()) && net > 0 && valid(quantity->text()))
            updateQuantity(index, quantity->text());
        else
            message->setText(t("Enter a valid amount", "أدخل مبلغًا صحيحًا"));
    });
    QPushButton* cancel = panel->addButton(t("CANCEL", "إلغاء"), DialogPanel::ButtonStyle::Text);
    connect(cancel, &QPushButton::clicked, panel, [panel] { panel->dismiss(); });
    QPushButton* done = panel->addButton(t("DONE", "انتهى"), DialogPanel::ButtonStyle::Filled);
    connect(done, &QPushButton::clicked, panel, [this, panel, index, quantity, message, valid, invalid] {
        if (!valid(quantity->text())) {
            message->setText(invalid);
            return;
        }
        updateQuantity(index, quantity->text());
        panel->done(true);
    });
    ModalOverlay::open(this, panel);
    quantity->setFocus();
    return panel;
}

DialogPanel* PosScreen::displayPriceDiscountDialog(int index)
{
    if (refuseWhileSaving())
        return nullptr;
    AppData& d = appData();
    if (index < 0 || index >= m_basket.size() || !d.globalUserAddDiscount || d.globalCustomerType != QLatin1String("retail"))
        return nullptr;
    const double unitPrice = m_basket.lines()[index].unitPrice;
    auto* panel = new DialogPanel;
    panel->setTitle(t("ENTER DISCOUNT", "إدخال الخصم"));
    auto* body = new QWidget(panel);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    auto* field = dialogField(QString(), body);
    field->setAlignment(Qt::AlignRight);
    field->addInputFilter(moneyFilter());
    field->setText(QStringLiteral("0.00"));
    auto* message = messageLine(body);
    l->addWidget(field);
    l->addWidget(message);
    panel->addBody(body);
    connect(field, &TextField::tapped, panel, [field, message] { field->clear(); message->clear(); });
    auto apply = [this, panel, field, message, index, unitPrice] {
        if (field->text().isEmpty()) {
            message->setText(t("Enter a valid amount", "أدخل مبلغًا صحيحًا"));
            return;
        }
        const double amount = field->text().toDouble();
        if (amount > unitPrice) {
            message->setText(t("Discount is too high!", "الخصم مرتفع جدًا!"));
            return;
        }
        m_basket.setDiscount(index, amount);
        rebuild();
        panel->done(true);
    };
    connect(field, &QLineEdit::returnPressed, panel, apply);
    QPushButton* cancel = panel->addButton(t("CANCEL", "إلغاء"), DialogPanel::ButtonStyle::Text);
    connect(cancel, &QPushButton::clicked, panel, [panel] { panel->dismiss(); });
    QPushButton* done = panel->addButton(t("DONE", "انتهى"), DialogPanel::ButtonStyle::Filled);
    connect(done, &QPushButton::clicked, panel, apply);
    ModalOverlay::open(this, panel);
    field->setFocus();
    return panel;
}

DialogPanel* PosScreen::displayProductNameDialog(int index)
{
    if (refuseWhileSaving())
        return nullptr;
    if (index < 0 || index >= m_basket.size() || !appData().globalUserChangeProductNameBasket)
        return nullptr;
    auto* panel = new DialogPanel;
    panel->setTitle(t("NAME & DESCRIPTION", "الاسم والوصف"));
    auto* body = new QWidget(panel);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    auto* field = dialogField(t("Product Name & Description", "اسم المنتج والوصف"), body);
    field->setText(m_basket.lines()[index].item);
    auto* message = messageLine(body);
    l->addWidget(field);
    l->addWidget(message);
    panel->addBody(body);
    connect(field, &TextField::tapped, panel, [message] { message->clear(); });
    auto apply = [this, panel, field, message, index](bool onEnter) {
        if (field->text().isEmpty()) {
            message->setText(onEnter ? t("Enter a valid name", "أدخل اسمًا صحيحًا") : t("Enter a valid name", "أدخل اسمًا صالحًا"));
            return;
        }
        m_basket.setName(index, field->text());
        rebuild();
        panel->done(true);
    };
    connect(field, &QLineEdit::returnPressed, panel, [apply] { apply(true); });
    QPushButton* cancel = panel->addButton(t("CANCEL", "إلغاء"), DialogPanel::ButtonStyle::Text);
    connect(cancel, &QPushButton::clicked, panel, [panel] { panel->dismiss(); });
    QPushButton* done = panel->addButton(t("DONE", "انتهى"), DialogPanel::ButtonStyle::Filled);
    connect(done, &QPushButton::clicked, panel, [apply] { apply(false); });
    ModalOverlay::open(this, panel);
    field->setFocus();
    return panel;
}

void PosScreen::initRemove(int index)
{
    if (refuseWhileSaving())
        return;
    confirmRemove(index);
}

QCoro::Task<> PosScreen::confirmRemove(int index)
{
    Mounted mounted(this);
    ConfirmDialogOptions options;
    options.title = t("DELETE ITEM", "حذف العنصر");
    options.message = t("Do you really want to remove this item from the sales basket?",
                        "هل ترغب حقًا في إزالة هذا العنصر من سلة المبيعات؟");
    options.yesText = QStringLiteral("  ") + t("YES", "نعم") + QStringLiteral("  ");
    options.noText = QStringLiteral("  ") + t("NO", "لا") + QStringLiteral("  ");
    options.onYes = [this, index] {
        if (m_isLoading)
            return;
        m_basket.removeLine(index);
        if (m_basket.isEmpty())
            setDrawerProducts();
        rebuild();
    };
    co_await confirmDialog(this, options);
    if (!mounted)
        co_return;
    focusScan();
}

QCoro::Task<> PosScreen::pickSaleDate()
{
    Mounted mounted(this);
    QList<QDate> initial{QDate::currentDate()};
    const std::optional<QDateTime> day = co_await datePicker(this, initial);
    if (!mounted || !day)
        co_return;
    const QString format = QStringLiteral("yyyy/MM/dd hh:mm:ss AP");
    appData().globalSalesDateText = day->toString(format);
    appData().globalSalesDate = day->toString(format);
    rebuild();
}

void PosScreen::openAddProduct()
{
    m_customerField->clearFocus();
    if (Navigator* nav = Navigator::of(this))
        nav->push(EnterExitRoute(new AddInventory(m_lookup.notFoundBarcode(), [self = QPointer<PosScreen>(this)] {
            if (self)
                self->refresh();
        })));
}

}  // namespace nv
