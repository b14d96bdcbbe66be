#pragma once

#include "models/customer_list_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace nv {

// The values a sale hands to the e-way bill screen, in order: "customer_id", "invoice_no",
// "date" (texts), "bill_amt" (a number) and "hsn_code" (text).
using EwayBillEntries = QList<std::pair<QString, QVariant>>;

// The e-way bill request of one sale, as the government system reads it from an SMS.
struct EwayBillForm {
    enum Field { Gstin, PinCode, InvoiceNo, InvoiceDate, InvoiceValue, HsnCode, Distance, VehicleNo, FieldCount };

    QString transactionType;
    QString texts[FieldCount];

    // The form as the sale fills it: the customer's GSTIN ("Unregistered" without one, or
    // when the customer is not in `customers`) and shipping PIN, the invoice number, the day
    // of the sale, the bill with two places and the HSN code; the first transaction type.
    static EwayBillForm prefilled(const EwayBillEntries& entries, const QList<CustomerListModel>& customers);

    static QString label(Field field);
    static int maxLength(Field field);
    static bool numericKeyboard(Field field);
    static QString emptyMessage(Field field);

    // A field passes with at least one character that is not white space (a blank field's
    // token would vanish from the text and shift the ones after it).
    static bool passes(const QString& text);
    QList<Field> failing() const;

    // "EWBC", the type, the GSTIN ("URP" for exactly "Unregistered"), then the other fields,
    // every run of white space one blank.
    QString smsText() const;

    // A sale date "yyyy/MM/dd hh:mm:ss AM|PM" as "dd/MM/yyyy"; empty when it does not read.
    static QString invDate(const QString& salesDate);
};

struct EwayBillSms {
    // The government system's number: a program setting of 10 digits.
    static bool validNumber(const QString& number);
    // Hands the text to the SMS gateway for that number; false when it was not taken.
    static QCoro::Task<bool> send(QString text);
    static QString failedText();
};

}  // namespace nv
