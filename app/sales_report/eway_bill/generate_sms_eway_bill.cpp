/*
 * Turns the entries it is handed into a read-only form, one row for each entry in list order, with
 * the values selectable by mouse for copying.
 */
#include "sales_report/eway_bill/generate_sms_eway_bill.h"

#include "platform/decimal/number_format.h"
#include "shell/l10n/app_localizations.h"

#include <QFormLayout>
#include <QLabel>
#include <QLayout>

namespace nv {

GenerateSmsEwayBill::GenerateSmsEwayBill(EwayBillEntries entries, QWidget* parent)
    : PlaceholderPage(L10n::pick(QStringLiteral("Generate E-Way Bill"), QStringLiteral("إنشاء فاتورة الطريق")), parent)
    , m_entries(std::move(entries))
{
    auto* values = new QWidget(this);
    auto* form = new QFormLayout(values);
    form->setLabelAlignment(Qt::AlignLeading);
    for (const auto& [key, value] : m_entries) {
        // Only a value stored as a double gets money format; an amount passed as an int or a text
        // appears just as toString() gives it.
        const QString text = value.typeId() == QMetaType::Double ? NumberFormat::money(value.toDouble()) : value.toString();
        auto* shown = new QLabel(text, values);
        // The label can be found by its entry's key.
        shown->setObjectName(key);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(key + QStringLiteral(":"), shown);
    }
    layout()->addWidget(values);
    layout()->setAlignment(values, Qt::AlignHCenter | Qt::AlignTop);
}

}  // namespace nv
