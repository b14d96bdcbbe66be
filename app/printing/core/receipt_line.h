#pragma once

#include "models/receipt_print_model.h"
#include "models/sales_invoice_list_model.h"

#include <QList>
#include <QString>

namespace nv {

// What a receipt reads of one sale line, from the counter's last sale or from a stored invoice;
// both carry the same keys.
struct ReceiptLine {
    QString salesId;
    QString invoiceNo;
    QString customerId;
    QString item;
    QString hsnCode;
    QString salesDate;
    QString taxPreference;
    QString taxInclusive;
    QString paymentMethod;
    double itemQty = 0.0;
    double unitPrice = 0.0;
    double priceDiscount = 0.0;
    double vatRate = 0.0;
    double gstRate = 0.0;
    double igstRate = 0.0;
    double cgstRate = 0.0;
    double sgstRate = 0.0;
    double utgstRate = 0.0;
    double cessRate = 0.0;
    double addlCessRate = 0.0;
    double loyaltyPoints = 0.0;
    double paidAmount = 0.0;
    double billAmount = 0.0;
    double balanceAmount = 0.0;

    static ReceiptLine from(const ReceiptPrintModel& record);
    static ReceiptLine from(const SalesInvoiceListModel& record);

    template <class Record>
    static QList<ReceiptLine> fromList(const QList<Record>& records)
    {
        QList<ReceiptLine> out;
        out.reserve(records.size());
        for (const Record& record : records)
            out.append(from(record));
        return out;
    }
};

}  // namespace nv
