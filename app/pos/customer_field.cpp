/*
 * Builds a type-ahead field for customers with its icon buttons and turns what the user does there
 * into signals. The list carries customer ids alone: the source turns the typed text into ids, and
 * the row builder looks each id up again to draw its row. A picked row leaves as customerChosen
 * with that id, and the owner of the widget acts on it. The clear button is the one action that
 * changes shared state here, through the customer controller in AppData.
 */
#include "pos/customer_field.h"

#include "models/customer_list_model.h"
#include "pos/core/customer_choice.h"
#include "pos/pos_look.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/type_ahead_field.h"
#include "shell/utils/home_icons.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>

namespace nv {

using namespace pos_look;

CustomerField::CustomerField(QWidget* parent)
    : QWidget(parent)
{
    auto* cl = new QHBoxLayout(this);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(2);
    m_field = new TypeAheadField(this);
    m_field->setObjectName(QStringLiteral("posField"));
    m_field->setPlaceholderText(t("SELECT CUSTOMER / CASH", "اختيار العميل / النقد"));
    m_field->setNoMatchText(t("Not found in customers", "غير موجود في العملاء"));
    m_field->setRowHeight(0);
    // Runs for the typed text and keeps just the customerId of each match, so the rows and the
    // selection signal work from the id and not from a copy of the customer.
    m_field->setSource([](const QString& text) {
        QVariantList out;
        const QList<CustomerListModel> list = customer_choice::suggestions(appData(), text);
        for (const CustomerListModel& c : list)
            out << QVariant::fromValue(c.customerId);
        return out;
    });
    m_field->setRowBuilder([](const QVariant& v) {
        SuggestionRow row;
        const QString id = v.toString();
        const std::optional<CustomerListModel> customer = customer_choice::offeredById(appData(), id);
        // An id that is no longer offered, for example after the customers were reloaded, gives an
        // empty row.
        if (!customer)
            return row;
        const CustomerListModel& c = *customer;
        // An amount due wins over a credit balance: a customer with both is drawn in red, one with
        // credit alone in green, one with neither in blue.
        const QColor ink = c.dueAmount > 0 ? kRed : c.creditBalance > 0 ? kGreen : QColor(0xFF1E88E5u);
        row.icon = QIcon(homeIcon(QStringLiteral("people"), 28, ink));
        auto cap = [](QString s) {
            if (!s.isEmpty())
                s[0] = s[0].toUpper();
            return s;
        };
        // The row is rich text, so the name is escaped; a name such as "A & B <Co>" would
        // otherwise be read as markup.
        QString text = QStringLiteral("<b>%1</b>").arg(c.name.toHtmlEscaped());
        if (!c.companyName.isEmpty())
            text += QStringLiteral("<br>") + c.companyName.toHtmlEscaped();
        // The span opened here is closed after the optional category, so both parts share the grey
        // colour.
        text += QStringLiteral("<br><span style='color:#546E7A'>%1: %2 ").arg(t("Type", "النوع"), cap(c.customerType));
        if (c.wholesaleCustomerCategory != QLatin1String("na"))
            text += QStringLiteral("%1: %2").arg(t("Category", "الفئة"), cap(c.wholesaleCustomerCategory));
        text += QStringLiteral("</span>");
        // The two built-in cash parties have no contact or balances worth a line, so they are told
        // apart by their fixed ids.
        if (id != QLatin1String(customer_choice::kCashCustomerId)
            && id != QLatin1String(customer_choice::kExemptCashCustomerId))
            text += QStringLiteral("<br>%1: %2 &nbsp;<span style='color:#2E7D32'>%3: %4</span> "
                                   "&nbsp;<span style='color:#E53935'>%5: %6</span>")
                        .arg(
                            t("Contact", "جهة الاتصال"),
                            c.contactNo.toHtmlEscaped(),
                            t("Payable", "المستحق"),
                            money(c.creditBalance),
                            t("Receivable", "القابل للتحصيل"),
                            money(c.dueAmount));
        row.text = text;
        return row;
    });
    connect(m_field, &TypeAheadField::suggestionSelected, this, [this](const QVariant& v) {
        Q_EMIT customerChosen(v.toString());
    });
    connect(m_field, &TextField::tapped, this, &CustomerField::tapped);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        // With the list open, Enter belongs to the list, so the signal is held back and one key
        // press does not count twice.
        if (!m_field->suggestionsVisible())
            Q_EMIT enterWithoutChoice();
    });
    cl->addWidget(m_field, 1);
    // The right is read once, while the widget is built; a later change of it does not add or
    // remove the button.
    if (appData().globalUserAddCustomer) {
        m_add = iconButton(QStringLiteral("people"), t("Add a new customer", "إضافة عميل جديد"), kPrimary, 22, this);
        m_add->setObjectName(QStringLiteral("addCustomer"));
        connect(m_add, &QToolButton::clicked, this, &CustomerField::addCustomerClicked);
        cl->addWidget(m_add);
    }
    m_reload = iconButton(QStringLiteral("replay"), t("Reload customers", "تحديث العملاء"), kPrimary, 22, this);
    connect(m_reload, &QToolButton::clicked, this, &CustomerField::reloadClicked);
    cl->addWidget(m_reload);
    auto* clear = iconButton(QStringLiteral("clear"), QString(), kPrimary, 20, this);
    connect(clear, &QToolButton::clicked, this, [this] {
        // The work waits for the event loop, so the click is fully handled before the field
        // changes. The field and the controller are emptied before cleared is emitted, so
        // receivers find both empty.
        QTimer::singleShot(0, this, [this] {
            m_field->setText(QString());
            appData().globalCustomerController->clear();
            Q_EMIT cleared();
        });
    });
    cl->addWidget(clear);
}

void CustomerField::setReloading(bool reloading)
{
    m_reload->setEnabled(!reloading);
    if (m_add)
        m_add->setEnabled(!reloading);
}

}  // namespace nv

#include "moc_customer_field.cpp"
