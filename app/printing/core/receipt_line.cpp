/*
 * Brings the two sale record types into one line shape, so that receipt code need not know which
 * it was given. The overload of from() is chosen by the record's type, also inside fromList.
 */
#include "printing/core/receipt_line.h"

namespace nv {

namespace {

// One template serves both records, so they cannot drift apart: a field that either one lacks
// stops the build.
template <class Record>
ReceiptLine lineOf(const Record& r)
{
    ReceiptLine l;
    l.salesId = r.salesId;
    l.invoiceNo = r.invoiceNo;
    l.customerId = r.customerId;
    l.item = r.item;
    l.hsnCode = r.hsnCode;
    l.salesDate = r.salesDate;
    l.taxPreference = r.taxPreference;
    l.taxInclusive = r.taxInclusive;
    l.paymentMethod = r.paymentMethod;
    l.itemQty = r.itemQty;
    l.unitPrice = r.unitPrice;
    l.priceDiscount = r.priceDiscount;
    l.vatRate = r.vatRate;
    l.gstRate = r.gstRate;
    l.igstRate = r.iGstRate;
    l.cgstRate = r.cgstRate;
    l.sgstRate = r.sgstRate;
    l.utgstRate = r.utgstRate;
    l.cessRate = r.cessRate;
    l.addlCessRate = r.addlCessRate;
    l.loyaltyPoints = r.loyaltyPoints;
    l.paidAmount = r.paidAmount;
    l.billAmount = r.billAmt;
    l.balanceAmount = r.balanceAmount;
    return l;
}

}  // namespace

ReceiptLine ReceiptLine::from(const ReceiptPrintModel& record)
{
    return lineOf(record);
}

ReceiptLine ReceiptLine::from(const SalesInvoiceListModel& record)
{
    return lineOf(record);
}

}  // namespace nv
