/*
 * Builds a supplier search box with its row of icons and turns what the user does there into
 * signals. A suggestion carries a vendor id and nothing more: the source finds the ids that match
 * the text, the row builder looks each one up in appData().globalVendors to draw it, and
 * supplierChosen passes the picked id on. The add and reload icons just emit their signals, while
 * the clear icon first empties the field and the shared vendor controller itself.
 */
#include "purchases/purchase_supplier_field.h"

#include "models/vendor_list_model.h"
#include "pos/pos_look.h"
#include "purchases/purchase_look.h"
#include "purchases/core/purchase_supplier.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/home_icons.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QTimer>
#include <QToolButton>

namespace nv {

using namespace pos_look;

namespace {

using purchase_look::kBlue;
const QColor kYellow{0xFFF9A825u};

}  // namespace

PurchaseSupplierField::PurchaseSupplierField(QWidget* parent)
    : QWidget(parent)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    m_field = new TypeAheadField(this);
    m_field->setObjectName(QStringLiteral("posField"));
    m_field->setPlaceholderText(t("SELECT SUPPLIER / CASH", "اختيار المورد / النقد"));
    m_field->setNoMatchText(t("Not found in suppliers", "غير موجود في الموردين"));
    m_field->setShowOnFocus(true);
    m_field->setRowHeight(0);
    // Only the ids leave this lambda, so what a row shows is read from globalVendors when the row
    // is built, not when the search ran.
    m_field->setSource([](const QString& text) {
        QVariantList out;
        for (const VendorListModel& v : purchase_supplier::suggestions(appData(), text))
            out << QVariant::fromValue(v.vendorId);
        return out;
    });
    m_field->setRowBuilder([](const QVariant& value) {
        SuggestionRow row;
        const QString id = value.toString();
        // An id that is not in globalVendors matches nothing here and gives an empty row.
        for (const VendorListModel& v : appData().globalVendors) {
            if (v.vendorId != id)
                continue;
            // A debt to the supplier wins over a credit: dueAmount 5 with creditBalance 3 gives
            // red, 0 with 3 gives green, and 0 with 0 gives blue.
            const QColor ink = v.dueAmount > 0 ? kRed : v.creditBalance > 0 ? kGreen : kBlue;
            row.icon = QIcon(homeIcon(QStringLiteral("people"), 28, ink));
            // The row is HTML, so the name and contact are escaped first. One arg() call fills all
            // seven places in a single pass, so a "%1" inside a supplier's name stays as typed.
            row.text = QStringLiteral("<b>%1</b><br><span style='color:#546E7A'>%2: %3</span><br>"
                                      "<span style='color:#2E7D32'>%4: %5</span> &nbsp;"
                                      "<span style='color:#E53935'>%6: %7</span>")
                           .arg(
                               v.name.toHtmlEscaped(),
                               t("Contact", "جهة الاتصال"),
                               leftToRight(v.contactNo.toHtmlEscaped()),
                               t("Receivable", "القابل للتحصيل"),
                               leftToRight(money(v.creditBalance)),
                               t("Payable", "المستحق"),
                               leftToRight(money(v.dueAmount)));
            break;
        }
        return row;
    });
    connect(m_field, &TypeAheadField::suggestionSelected, this, [this](const QVariant& v) {
        Q_EMIT supplierChosen(v.toString());
    });
    connect(m_field, &TextField::tapped, this, &PurchaseSupplierField::tapped);
    // While the suggestions are open, Enter emits nothing from here; enterWithoutChoice is for
    // Enter with the list closed.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (!m_field->suggestionsVisible())
            Q_EMIT enterWithoutChoice();
    });
    l->addWidget(m_field, 1);
    // The right is read once, when the field is built; a later change neither adds nor removes the
    // icon.
    if (appData().globalUserAddSupplier) {
        m_add = iconButton(QStringLiteral("group"), t("Add a new supplier", "إضافة مورد جديد"), kPrimary, 22, this);
        m_add->setObjectName(QStringLiteral("addSupplier"));
        connect(m_add, &QToolButton::clicked, this, &PurchaseSupplierField::addClicked);
        l->addWidget(m_add);
    }
    m_reload = iconButton(QStringLiteral("replay"), t("Reload suppliers", "تحديث الموردين"), kBlue, 22, this);
    m_reload->setObjectName(QStringLiteral("reloadSuppliers"));
    connect(m_reload, &QToolButton::clicked, this, &PurchaseSupplierField::reloadClicked);
    l->addWidget(m_reload);
    m_clear = iconButton(QStringLiteral("clear"), QString(), kPrimary, 20, this);
    m_clear->setObjectName(QStringLiteral("clearSupplier"));
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // The zero timer puts the clearing off until the click has been handled and the event loop
        // runs again. With this as its context, it is dropped if the field is destroyed first. The
        // text and the controller are emptied before cleared() goes out, so its receivers find
        // both done.
        QTimer::singleShot(0, this, [this] {
            m_field->setText(QString());
            appData().globalVendorController->clear();
            Q_EMIT cleared();
        });
    });
    l->addWidget(m_clear);
}

void PurchaseSupplierField::setReloading(bool reloading)
{
    m_reload->setEnabled(!reloading);
    m_reload->setIcon(QIcon(homeIcon(QStringLiteral("replay"), 22, reloading ? kYellow : kBlue)));
    // m_add is null when the user may not add suppliers.
    if (m_add)
        m_add->setEnabled(!reloading);
}

}  // namespace nv

#include "moc_purchase_supplier_field.cpp"
