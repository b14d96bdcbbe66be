#pragma once

#include "documents/core/document_failure.h"
#include "models/customer_list_model.h"
#include "models/receipt_print_model.h"
#include "platform/decimal/sale_figures.h"
#include "platform/pdf/document.h"

#include <QList>
#include <QString>

#include <optional>

namespace nv {

// What the counter's 80 mm PDF invoice reads of the program's state when it is made.
struct Invoice80mmSettings {
    QString taxSystem;  // "GST", "VAT" or ""
    QString countryCode;
    QString stateGst;   // "SGST" or "UTGST"
    double cessRate = 0;  // the business's
    bool roundOff = true;
    bool rightToLeft = false;
    QString businessName;
    QString businessDescription;
    QString businessAddress;
    QString contactNumber;
    QString taxId;
    QString email;
    QString website;
    QString currency;
    bool printBusinessName = true;
    bool printBusinessDescription = true;
    QString headerLogoPath;
    bool printBankDetails = false;
    QString bankName;
    QString bankAccountHolder;
    QString bankAccountNumber;
    QString bankBranch;
    QString bankIfsc;
    bool printQrCode = false;
    // The payment link printed under "SCAN TO PAY".
    QString upiPayload;
    // The payment mode of the latest checkout on this counter.
    QString selectedPaymentMethod;
    qint64 tokenNumber = 0;
    QString footerText1;
    QString footerText2;
    QList<CustomerListModel> customers;

    static Invoice80mmSettings fromAppData(const QString& selectedPaymentMethod);
};

// The invoice's customer: the first of the customers with the first line's id; nothing but a
// due of 0 when there is none.
struct Invoice80mmCustomer {
    QString name;
    QString address;
    QString contactNo;
    double dueAmount = 0;

    static Invoice80mmCustomer of(const QList<ReceiptPrintModel>& lines, const QList<CustomerListModel>& customers);
};

// The invoice's figures from its lines: the sale's figures (its NET the bill it stored), and
// what the invoice counts beside them.
struct Invoice80mmFigures {
    SaleFigures sale;
    int lineCount = 0;
    double loyalty = 0;

    double netAmount() const { return fromPaise(sale.net); }

    static Invoice80mmFigures of(const QList<ReceiptPrintModel>& lines, const Invoice80mmSettings& settings);
};

// The counter's last sale as a PDF shaped like a receipt: one page 80 mm wide, as long as
// its content.
class Invoice80mm {
public:
    // "INVOICE_" + the letters, digits and "_" of the invoice number + ".pdf".
    static QString fileName(const QString& invoiceNo);
    static bool isEstimate(const QList<ReceiptPrintModel>& lines);
    // The QR code text of a simplified VAT invoice for the figures.
    static QString vatQrText(const QList<ReceiptPrintModel>& lines, const Invoice80mmFigures& figures,
                             const Invoice80mmSettings& settings);
    // The document; nothing, with the reason, when the logo cannot be read. `lines` is not empty.
    static std::optional<pdf::Document> document(const QList<ReceiptPrintModel>& lines, const Invoice80mmFigures& figures,
                                                 const Invoice80mmSettings& settings, DocumentFailure* why);
};

}  // namespace nv
