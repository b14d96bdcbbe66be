/*
 * Lists the suppliers as tiles and opens the pages that belong to each one. _fetchSuppliers fills
 * the shared appData().globalVendors, and the tiles, their heights and the list size are all read
 * from it by index. Because a reload can change that list under standing tiles, a tile's buttons
 * keep the vendor id and ask listed() for the index at the moment of the click. The open methods
 * then check the index and the user's rights again before they push a page or show the payment
 * dialog.
 */
#include "purchases/vendor_screen/vendor_list.h"

#include "customers_screen/account_payment_entry.h"
#include "customers_screen/screen_parts.h"
#include "customers_screen/tile_list.h"
#include "models/vendor_list_model.h"
#include "platform/decimal/number_format.h"
#include "purchases/core/vendor_rules.h"
#include "purchases/purchase_list.h"
#include "purchases/purchase_returned_list.h"
#include "purchases/vendor_screen/vendor_forms.h"
#include "purchases/vendor_screen/vendor_payments.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/text_field.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace nv {

namespace {

// What a tile is made with before it is measured: the tiles fit their lines.
constexpr int kTileHeight = 130;

// At most `lines` lines of wrapped text.
QLabel* wrapped(QLabel* label, int lines)
{
    label->setWordWrap(true);
    // The cap is the line spacing times the number of lines plus 2 pixels: with a spacing of 16,
    // three lines give 50. Text beyond that is cut off.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
    return label;
}

}  // namespace

VendorList::VendorList(QWidget* parent)
    : AccountListPage(
        {.objectName = "VendorList",
         .title = L10n::pick("Supplier Accounts", "حسابات الموردين"),
         .addTip = appData().globalUserAddSupplier ? L10n::pick("Add a new supplier", "إضافة مورد جديد") : QString(),
         .addName = "addSupplier",
         .tileHeight = kTileHeight,
         .payments = &AccountPaymentProfile::supplier(),
         .listName = L10n::pick("supplier list", "قائمة الموردين")},
        parent)
{
    // Tiles are measured one by one, since a long name or address wraps and a supplier without an
    // e-mail has one line less.
    m_tiles->setHeights([this](int index, int width) { return tileHeightFor(index, width); });
    // m_add may be null, so it is connected only when it is there.
    if (m_add)
        connect(m_add, &QToolButton::clicked, this, &VendorList::openAdd);
    rebuild();
    _fetchSuppliers();
}

VendorList::~VendorList() = default;

QCoro::Task<> VendorList::_fetchSuppliers()
{
    QCoro::Task<bool> loading = fetchInto(appData().globalVendors, QStringLiteral("nv-get-vendors"));
    // The page is redrawn only when the fetch reports success.
    if (co_await std::move(loading))
        rebuild();
}

void VendorList::openAdd()
{
    if (!appData().globalUserAddSupplier)
        return;
    QPointer<VendorList> self = this;
    // The callback needs the form, but is handed to the form's own constructor, when no pointer to
    // it exists yet. The shared holder is filled right after the construction, and its QPointer
    // turns null if the form is deleted before the callback runs.
    auto form = std::make_shared<QPointer<AddVendor>>();
    auto* page = new AddVendor([self, form] {
        if (self && *form)
            self->showAdded((*form)->lastVendorId());
    });
    *form = page;
    push(page);
}

QCoro::Task<> VendorList::showAdded(QString vendorId)
{
    // Under the old search the new supplier may not be listed: the list shows every supplier,
    // scrolled to the new one.
    QPointer<VendorList> self = this;
    m_search = {};
    m_searchField->clear();
    co_await _fetchSuppliers();
    // The page may have been closed while the fetch was awaited, so no member is touched before
    // this test.
    if (!self)
        co_return;
    // Read after the fetch, so the index belongs to the new list. If the id is not in it, nothing
    // is scrolled.
    const QList<VendorListModel>& list = appData().globalVendors;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].vendorId == vendorId)
            m_tiles->ensureTileVisible(i);
}

void VendorList::openPayment(int index)
{
    const QList<VendorListModel>& list = appData().globalVendors;
    // listed() gives -1 for a supplier that has left the list, and this test turns such a click
    // into nothing. The right is asked for again too, as it may have changed since the tile was
    // built. The other open methods below start the same way.
    if (index < 0 || index >= list.size() || !vendor_rules::tileButtons(appData()).payment)
        return;
    const VendorListModel& v = list[index];
    m_payment->paymentDialog(PaymentParty{v.vendorId, v.name, v.contactNo});
}

void VendorList::openEdit(int index)
{
    const QList<VendorListModel>& list = appData().globalVendors;
    if (index < 0 || index >= list.size() || !vendor_rules::tileButtons(appData()).edit)
        return;
    QPointer<VendorList> self = this;
    // The callback refreshes this list, unless the page has gone in the meantime.
    push(new EditVendor(vendor_rules::editMap(list[index], index), [self] {
        if (self)
            self->refresh();
    }));
}

void VendorList::openPurchases(int index)
{
    const QList<VendorListModel>& list = appData().globalVendors;
    if (index < 0 || index >= list.size() || !vendor_rules::tileButtons(appData()).purchases)
        return;
    push(new PurchaseList(list[index].vendorId, list[index].name));
}

void VendorList::openReturns(int index)
{
    const QList<VendorListModel>& list = appData().globalVendors;
    if (index < 0 || index >= list.size() || !vendor_rules::tileButtons(appData()).returns)
        return;
    push(new PurchaseReturnedList(list[index].vendorId, list[index].name));
}

void VendorList::openPayments(int index)
{
    const QList<VendorListModel>& list = appData().globalVendors;
    if (index < 0 || index >= list.size() || !vendor_rules::tileButtons(appData()).payments)
        return;
    push(new VendorPayments(vendor_rules::paymentsMap(list[index])));
}

QWidget* VendorList::makeTile(int index, QWidget* parent)
{
    const QList<VendorListModel>& list = appData().globalVendors;
    if (index < 0 || index >= list.size())
        return nullptr;
    return buildTile(list[index], index, parent);
}

int VendorList::tileHeightFor(int index, int width)
{
    const QList<VendorListModel>& list = appData().globalVendors;
    // An index outside the list gets the default height, as there is no supplier to measure.
    if (index < 0 || index >= list.size())
        return kTileHeight;
    // One tile, never shown, takes each supplier's lines in turn and says what they need.
    if (!m_probe) {
        // buildTile leaves the e-mail line out when the address is empty. The sample has one so
        // that the label exists; without it the lookup of "email" below would return null and be
        // dereferenced.
        VendorListModel sample;
        sample.email = QStringLiteral("@");
        m_probe.reset(buildTile(sample, -1, nullptr));
        // The probe has no parent to inherit a direction from, so it is given the page's own.
        m_probe->setLayoutDirection(layoutDirection());
        // Applies the style now, which a widget otherwise gets when it is first shown, so that the
        // fonts are the final ones when measured.
        m_probe->ensurePolished();
    }
    const VendorListModel& v = list[index];
    // Only the name, the address and the presence of the e-mail line are set; the phone and the
    // balances keep the sample's text. The object names must match those that buildTile passes to
    // tileLine, since the results of findChild are used unchecked.
    m_probe->findChild<QLabel*>(QStringLiteral("name"))->setText(nameText(v));
    m_probe->findChild<QLabel*>(QStringLiteral("address"))->setText(addressText(v));
    m_probe->findChild<QLabel*>(QStringLiteral("email"))->setVisible(!v.email.isEmpty());
    // A widget never shown does not tell its layouts that its lines changed.
    for (QLayout* l : m_probe->findChildren<QLayout*>())
        l->invalidate();
    return m_probe->heightForWidth(width);
}

// The tile and the probe both take their text from here, so what is measured is what is shown. The
// same holds for addressText.
QString VendorList::nameText(const VendorListModel& v)
{
    return v.name.toUpper();
}

QString VendorList::addressText(const VendorListModel& v)
{
    return L10n::pick("Address", "العنوان") + QStringLiteral(": ") + customer_screen::isolated(v.address);
}

// Where the supplier stands in the list now, or -1: a reload may reorder the list while the
// tiles stand, and a tile's buttons act for the supplier it shows.
int VendorList::listed(const QString& vendorId)
{
    const QList<VendorListModel>& list = appData().globalVendors;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].vendorId == vendorId)
            return i;
    return -1;
}

QFrame* VendorList::buildTile(const VendorListModel& v, int index, QWidget* parent)
{
    using customer_screen::tileLine;
    const customer_screen::AccountTile parts =
        customer_screen::accountTile(parent, "vendorTile", vendor_rules::avatarText(v.name), QStringLiteral("#607D8B"));
    QFrame* tile = parts.frame;
    QVBoxLayout* col = parts.column;
    auto* name = wrapped(tileLine(nameText(v), tile, "name"), 3);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    // wrapped() worked out its limit from the plain font. It is set again from the bold one, whose
    // lines may be taller, so that three lines still fit.
    name->setMaximumHeight(QFontMetrics(bold).lineSpacing() * 3 + 2);
    col->addWidget(name);
    using customer_screen::isolated;
    col->addWidget(wrapped(tileLine(addressText(v), tile, "address"), 3));
    col->addWidget(
        tileLine(L10n::pick("Phone", "الهاتف") + QStringLiteral(": ") + isolated(v.contactNo), tile, "phone"));
    if (!v.email.isEmpty())
        col->addWidget(tileLine(
            L10n::pick("Email", "البريد الإلكتروني") + QStringLiteral(": ") + isolated(v.email), tile, "email"));
    col->addWidget(customer_screen::balancesLine(
        L10n::pick("Receivable", "القابل للتحصيل"),
        v.creditBalance,
        L10n::pick("Payable", "المستحق"),
        v.dueAmount,
        tile));

    const vendor_rules::TileButtons shown = vendor_rules::tileButtons(appData());
    // The click handlers need their own copy of the id, because v refers to an entry of a list
    // that a reload can replace.
    const QString id = v.vendorId;
    auto* buttons = new QHBoxLayout;
    // Each entry ties a right to a letter, a colour and the method to call. Purchases and payments
    // both show "P", so the colour, the tooltip and the object name are what tell them apart.
    const struct {
        bool shown;
        const char* name;
        const char* letter;
        const char* colour;
        TextPair tip;
        void (VendorList::*open)(int);
    } letters[] = {
        {shown.purchases, "purchases", "P", "#1E88E5", {"Purchases", "المشتريات"}, &VendorList::openPurchases},
        {shown.returns, "returns", "R", "#FFB300", {"Purchase Returns", "مرتجعات المشتريات"}, &VendorList::openReturns},
        {shown.payments, "payments", "P", "#FB8C00", {"Payments", "المدفوعات"}, &VendorList::openPayments},
    };
    for (const auto& l : letters) {
        if (!l.shown)
            continue;
        QToolButton* b =
            customer_screen::letterButton(QString::fromLatin1(l.letter), QString::fromLatin1(l.colour), tile);
        b->setObjectName(QString::fromLatin1(l.name));
        b->setToolTip(l.tip.text());
        b->setAccessibleName(l.tip.text());
        // The method pointer is copied into the lambda, because the letters array is gone by the
        // time of a click.
        connect(b, &QToolButton::clicked, this, [this, id, open = l.open] { (this->*open)(listed(id)); });
        buttons->addWidget(b);
    }
    buttons->addStretch();
    // shown.payment is the right to enter a payment in the dialog, apart from shown.payments
    // above, which opens the payments page.
    if (shown.payment) {
        QPushButton* pay = customer_screen::paymentButton(L10n::pick("PAYMENT", "الدفع"), tile);
        connect(pay, &QPushButton::clicked, this, [this, id] { openPayment(listed(id)); });
        buttons->addWidget(pay);
    }
    if (shown.edit) {
        QToolButton* edit =
            customer_screen::editArrow(tile, L10n::pick("Edit Supplier Details", "تعديل تفاصيل المورد"));
        connect(edit, &QToolButton::clicked, this, [this, id] { openEdit(listed(id)); });
        buttons->addWidget(edit);
    }
    col->addLayout(buttons);
    return tile;
}

// Counts the same list that makeTile and tileHeightFor index, so the three must keep to one
// source.
qsizetype VendorList::listSize() const
{
    return appData().globalVendors.size();
}

}  // namespace nv

#include "moc_vendor_list.cpp"
