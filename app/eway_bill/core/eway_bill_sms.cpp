/*
 * Turns a sale into the text of an e-way bill request and hands it to the SMS gateway. The form is
 * prefilled from the sale and its customer, completed by the user, and tested by failing() before
 * smsText() joins it. The text has no field names: a value is known by its place alone, so the
 * order is fixed and no field may be blank. The Field enum is also the index into texts, which
 * ties the labels, limits and messages to the values.
 */
#include "eway_bill/core/eway_bill_sms.h"

#include "business_screen/core/global_states.h"
#include "platform/decimal/number_format.h"
#include "shell/l10n/app_localizations.h"
#include "user_screens/core/one_time_password.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace nv {

namespace {

QString pick(const char* english, const char* arabic)
{
    return L10n::pick(QString::fromUtf8(english), QString::fromUtf8(arabic));
}

// The first entry with the key wins. A missing key gives an invalid QVariant, which reads as an
// empty text or as 0, so prefilled() needs no test of its own.
QVariant entry(const EwayBillEntries& entries, const QString& key)
{
    for (const auto& [name, value] : entries)
        if (name == key)
            return value;
    return {};
}

}  // namespace

EwayBillForm EwayBillForm::prefilled(const EwayBillEntries& entries, const QList<CustomerListModel>& customers)
{
    EwayBillForm f;
    const QList<EwayBillSupplyType>& types = globalStates().globalEwayBillTransactionTypes;
    // Without any configured transaction type the code stays empty.
    f.transactionType = types.isEmpty() ? QString() : types.first().code;
    const QString customerId = entry(entries, QStringLiteral("customer_id")).toString();
    const CustomerListModel* customer = nullptr;
    for (const CustomerListModel& c : customers)
        if (c.customerId == customerId) {
            // Points into the caller's list, so it is used only within this function.
            customer = &c;
            break;
        }
    f.texts[Gstin] = customer && !customer->taxRegistrationNumber.isEmpty() ? customer->taxRegistrationNumber
                                                                           : QStringLiteral("Unregistered");
    f.texts[PinCode] = customer ? customer->shippingPinCode : QString();
    f.texts[InvoiceNo] = entry(entries, QStringLiteral("invoice_no")).toString();
    f.texts[InvoiceDate] = invDate(entry(entries, QStringLiteral("date")).toString());
    f.texts[InvoiceValue] = NumberFormat::money(entry(entries, QStringLiteral("bill_amt")).toDouble());
    f.texts[HsnCode] = entry(entries, QStringLiteral("hsn_code")).toString();
    // Cuts to the same limits that the input fields have: an invoice number of 34 characters keeps
    // its first 30. Distance and VehicleNo are not known from the sale and stay empty for the
    // user.
    for (int i = 0; i < FieldCount; ++i)
        f.texts[i] = f.texts[i].left(maxLength(Field(i)));
    return f;
}

// FieldCount is the number of fields, not a field, and gives an empty text. A new field needs a
// case here, in maxLength() and in emptyMessage().
QString EwayBillForm::label(Field field)
{
    switch (field) {
    case Gstin: return pick("Recipient's GSTIN", "GSTIN للمستلم");
    case PinCode: return pick("Delivery PIN Code", "الرمز البريدي للتسليم");
    case InvoiceNo: return pick("Invoice Number", "رقم الفاتورة");
    case InvoiceDate: return pick("Invoice Date (dd/mm/yyyy)", "تاريخ الفاتورة");
    case InvoiceValue: return pick("Total Invoice Value", "إجمالي قيمة الفاتورة");
    case HsnCode: return pick("HSN Code", "رمز HSN");
    case Distance: return pick("Approximate Distance", "المسافة التقريبية");
    case VehicleNo: return pick("Vehicle Number", "رقم المركبة");
    case FieldCount: break;
    }
    return {};
}

// Counted in characters. A date as dd/MM/yyyy takes 10 and so fits in 12.
int EwayBillForm::maxLength(Field field)
{
    switch (field) {
    case Gstin: return 20;
    case PinCode: return 10;
    case InvoiceNo: return 30;
    case InvoiceDate: return 12;
    case InvoiceValue: return 12;
    case HsnCode: return 12;
    case Distance: return 5;
    case VehicleNo: return 20;
    case FieldCount: break;
    }
    return 0;
}

// Only chooses the on-screen keyboard; it does not test what was typed.
bool EwayBillForm::numericKeyboard(Field field)
{
    return field == PinCode || field == InvoiceValue || field == HsnCode || field == Distance;
}

QString EwayBillForm::emptyMessage(Field field)
{
    switch (field) {
    case Gstin: return pick("Please enter Recipient's GSTIN or URP", "يرجى إدخال GSTIN أو URP للمستلم");
    case PinCode: return pick("Please enter Delivery PIN Code", "يرجى إدخال الرمز البريدي للتسليم");
    case InvoiceNo: return pick("Please enter Invoice Number", "يرجى إدخال رقم الفاتورة");
    case InvoiceDate: return pick("Please enter Invoice Date", "يرجى إدخال تاريخ الفاتورة");
    case InvoiceValue: return pick("Please enter Total Invoice Value", "يرجى إدخال إجمالي قيمة الفاتورة");
    case HsnCode: return pick("Please enter HSN Code", "يرجى إدخال رمز HSN");
    case Distance: return pick("Please enter Approximate Distance in KMs", "يرجى إدخال المسافة التقريبية بالكيلومترات");
    case VehicleNo: return pick("Please enter Vehicle Number", "يرجى إدخال رقم المركبة");
    case FieldCount: break;
    }
    return {};
}

bool EwayBillForm::passes(const QString& text)
{
    return !text.trimmed().isEmpty();
}

// Lists the blank fields in enum order; an empty list means that every field has text.
QList<EwayBillForm::Field> EwayBillForm::failing() const
{
    QList<Field> out;
    for (int i = 0; i < FieldCount; ++i)
        if (!passes(texts[i]))
            out << Field(i);
    return out;
}

// Call it only when failing() is empty. With type "T", an "Unregistered" customer, PIN 560001,
// invoice 77, a date, 1500.00, HSN 8471, distance 120 and vehicle KA01AB1234 it gives "EWBC T URP
// 560001 77 05/03/2025 1500.00 8471 120 KA01AB1234".
QString EwayBillForm::smsText() const
{
    const QString gstin = texts[Gstin] == QLatin1String("Unregistered") ? QStringLiteral("URP") : texts[Gstin];
    QString text = QStringLiteral("EWBC ") + transactionType + QLatin1Char(' ') + gstin + QLatin1Char(' ');
    // This is the order in which the values stand in the message, so it must not be changed for
    // looks.
    for (Field f : {PinCode, InvoiceNo, InvoiceDate, InvoiceValue, HsnCode, Distance})
        text += texts[f] + QLatin1Char(' ');
    text += texts[VehicleNo];
    static const QRegularExpression runs(QStringLiteral("\\s+"));
    return text.replace(runs, QStringLiteral(" "));
}

QString EwayBillForm::invDate(const QString& salesDate)
{
    // The C locale keeps AM/PM and the digits independent of the program's language. "2025/03/05
    // 02:15:30 PM" becomes "05/03/2025"; an unreadable date becomes empty, which failing() then
    // reports to the user.
    const QDateTime at = QLocale::c().toDateTime(salesDate, QStringLiteral("yyyy/MM/dd hh:mm:ss AP"));
    return at.isValid() ? QLocale::c().toString(at.date(), QStringLiteral("dd/MM/yyyy")) : QString();
}

// Digits alone, so a number with a plus sign, blanks or only 9 digits does not pass.
bool EwayBillSms::validNumber(const QString& number)
{
    static const QRegularExpression tenDigits(QStringLiteral("^[0-9]{10}$"));
    return tenDigits.match(number).hasMatch();
}

// The text is taken by value so that it lasts through the wait. An unusable number gives false
// before the gateway is asked, and the caller can't tell that from a text that was not taken.
QCoro::Task<bool> EwayBillSms::send(QString text)
{
    const QString number = globalStates().globalEwayBillSmsNumber;
    if (!validNumber(number))
        co_return false;
    co_return co_await OneTimePassword::sendSms(number, text);
}

QString EwayBillSms::failedText()
{
    return pick("The e-way bill SMS could not be sent.", "تعذّر إرسال رسالة فاتورة E-Way.");
}

}  // namespace nv
