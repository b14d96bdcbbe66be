#pragma once

#include "documents/core/document_failure.h"
#include "platform/decimal/sale_figures.h"
#include "platform/pdf/document.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace nv {

// The A4 tax invoice of a sale, or the estimate of a quotation on the same layout.
enum class InvoiceDocumentKind { TaxInvoice, Estimate };

// One item row, from a sale or an estimate line: its price, quantity, discount, cost and
// rates, from which the document works its figures.
struct InvoiceDocumentLine : SaleFigureLine {
    QString item;
    QString hsnCode;
};

// The document's header record and what it reads of the first line.
struct InvoiceDocumentHeader {
    QString number;      // invoice_no, or the whole estimate_id
    QString date;        // as received
    QString billerName;  // tax invoice only
    double billAmount = 0;  // the header's: the amount of the payment text
    // Of the first line.
    QString paymentMethod;  // tax invoice only
    QString taxPreference;  // "exempt" marks a tax-exempt document
    QString reference;      // invoice_no, or estimate_id (the payment text's note)
    double firstBillAmount = 0;
    double firstTotalCess = 0;
    bool taxInclusive = false;  // the stored text "true"
    double loyaltyPoints = 0;   // tax invoice only
};

struct InvoiceDocumentCustomer {
    QString name;
    QString companyName;
    QString contactNo;
    QString email;
    QString placeOfSupply;
    QString taxRegistrationNumber;
    double dueAmount = 0;
    QString address;
    QString billingRecipientName;
    QString billingCity;
    QString billingState;
    QString billingCountry;
    QString billingPinCode;
    QString billingPhone;
    QString billingFax;
    QString billingEmail;
    QString shippingRecipientName;
    QString shippingAddress;
    QString shippingCity;
    QString shippingState;
    QString shippingCountry;
    QString shippingPinCode;
    QString shippingPhone;
    QString shippingFax;
    QString shippingEmail;
};

struct InvoiceDocumentCess {
    QString name;
    double rate = 0;
};

struct InvoiceDocumentBusiness {
    QString name;
    QString description;
    QString address;
    QString contactNumber;
    QString email;
    QString website;
    QString taxSystem;  // "GST", "VAT" or ""
    QString taxId;
    QString countryCode;
    QString currency;
    QString upiId;
    QString bankName;
    QString bankAccountHolder;
    QString bankAccountNumber;
    QString bankBranch;
    QString bankIfsc;
};

// The invoice print settings; colours are ARGB.
struct InvoiceDocumentPrint {
    QString logoPath;
    QString logoAlign;  // "left", "center", else right
    bool printBusinessName = true;
    bool printBusinessDescription = true;
    QString sealPath;
    QString footerText2;
    bool roundOff = true;
    bool printBankDetails = false;
    bool printQrCode = false;
    quint32 businessNameColor = 0xFF0277BD;
    quint32 descriptionColor = 0xFF03A9F4;
    quint32 titleColor = 0xFF424242;
    quint32 normalColor = 0xFF424242;
    quint32 borderColor = 0xFF9E9E9E;
    quint32 headerCellColor = 0xFFB3E5FC;
};

struct InvoiceDocumentInput {
    InvoiceDocumentKind kind = InvoiceDocumentKind::TaxInvoice;
    InvoiceDocumentHeader header;
    std::vector<InvoiceDocumentLine> lines;  // at least one
    std::optional<InvoiceDocumentCustomer> customer;
    std::vector<InvoiceDocumentCess> cess;  // the business's current entries
    InvoiceDocumentBusiness business;
    InvoiceDocumentPrint print;
};

struct InvoiceDocumentBytes {
    QByteArray bytes;
    int pageCount = 0;
    std::optional<DocumentFailure> failure;
    bool ok() const { return !failure; }
};

// The A4 layout shared by the tax invoice and the estimate: header and footer per page,
// heading row, parties, items and totals by tax system, cess, amount in words, declaration,
// bank details, the UPI code and the signature.
class PdfInvoiceDocument {
public:
    // "Sales-Invoice.pdf" or "Sales-Estimate.pdf", also the share subject.
    static QString fileName(InvoiceDocumentKind kind);
    static QString title(const InvoiceDocumentInput& input);
    // The sale's figures from its lines: the NET the first line's bill, rounded to whole units
    // when bills are rounded.
    static SaleFigures figures(const InvoiceDocumentInput& input);
    static double netAmount(const InvoiceDocumentInput& input);
    // The UPI payment link for that net with the document's note; empty without a UPI id.
    static QString paymentText(const InvoiceDocumentInput& input);
    // Nothing, with the reason, when there is no line or the logo or seal cannot be read.
    static std::optional<pdf::Document> document(const InvoiceDocumentInput& input, DocumentFailure* why);
    static InvoiceDocumentBytes make(const InvoiceDocumentInput& input);
};

}  // namespace nv
