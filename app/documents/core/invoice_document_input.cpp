/*
 * Collects what a tax invoice or an estimate prints into one InvoiceDocumentInput. Both builders
 * take the same path: the header record, then the sale-wide values read from the first line, then
 * the lines, then the shop-wide parts from AppData and PrintColors. No tax or net is worked out
 * here; the lines carry the raw figures for PdfInvoiceDocument to calculate with. The program's
 * state is read at the moment of the call, so AppData must already hold the right customer when a
 * builder runs.
 */
#include "documents/core/invoice_document_input.h"

#include "models/cess_list_model.h"
#include "models/customer_list_model.h"
#include "models/estimate_details_list_model.h"
#include "models/estimate_list_model.h"
#include "models/sales_invoice_list_model.h"
#include "models/sales_list_model.h"
#include "printing/core/print_colors.h"
#include "shell/global/app_data.h"

namespace nv {

namespace {

// Serves both record types, which need only share the names item and hsnCode and be accepted by
// SaleFigureLine::of.
template <typename Line>
InvoiceDocumentLine lineOf(const Line& l)
{
    InvoiceDocumentLine out;
    // The cast to the base assigns only the SaleFigureLine part of the line, so the item name and
    // HSN code have to be filled separately below.
    static_cast<SaleFigureLine&>(out) = SaleFigureLine::of(l);
    out.item = l.item;
    out.hsnCode = l.hsnCode;
    return out;
}

}  // namespace

// The overload is chosen by the record's type, so both builders can write line(l) in their loops.
InvoiceDocumentLine InvoiceDocumentSource::line(const SalesInvoiceListModel& l) { return lineOf(l); }

InvoiceDocumentLine InvoiceDocumentSource::line(const EstimateDetailsListModel& l) { return lineOf(l); }

InvoiceDocumentCustomer InvoiceDocumentSource::customer(const CustomerListModel& k)
{
    // Filled by position: the order here must follow the declaration of InvoiceDocumentCustomer.
    // Nearly all the values are text, so two swapped neighbours would still compile and print
    // under the wrong label. The plain address is the one printed under "Bill to:".
    return InvoiceDocumentCustomer{k.name,
                                   k.companyName,
                                   k.contactNo,
                                   k.email,
                                   k.placeOfSupply,
                                   k.taxRegistrationNumber,
                                   k.dueAmount,
                                   k.address,
                                   k.billingRecipientName,
                                   k.billingCity,
                                   k.billingState,
                                   k.billingCountry,
                                   k.billingPinCode,
                                   k.billingPhone,
                                   k.billingFax,
                                   k.billingEmail,
                                   k.shippingRecipientName,
                                   k.shippingAddress,
                                   k.shippingCity,
                                   k.shippingState,
                                   k.shippingCountry,
                                   k.shippingPinCode,
                                   k.shippingPhone,
                                   k.shippingFax,
                                   k.shippingEmail};
}

// With no customer the document leaves out the party table and its title cannot become a B2B one.
std::optional<InvoiceDocumentCustomer> InvoiceDocumentSource::customerFromAppData()
{
    const QList<CustomerListModel>& list = appData().globalCustomerById;
    if (list.isEmpty())
        return std::nullopt;
    return customer(list.first());
}

// Keeps the order of the list, which becomes the row order of the printed cess table.
std::vector<InvoiceDocumentCess> InvoiceDocumentSource::cessFromAppData()
{
    std::vector<InvoiceDocumentCess> out;
    for (const CessListModel& e : appData().globalCessList)
        out.push_back({e.cessName, e.cessRate});
    return out;
}

InvoiceDocumentBusiness InvoiceDocumentSource::businessFromAppData()
{
    // Also filled by position, with text in neighbouring places: a field added to
    // InvoiceDocumentBusiness must be added at the same place here.
    const AppData& d = appData();
    return InvoiceDocumentBusiness{d.globalBusinessName,
                                   d.globalBusinessDescription,
                                   d.globalBusinessAddress,
                                   d.globalContactNumber,
                                   d.globalBusinessEmail,
                                   d.globalBusinessWebsite,
                                   d.globalTaxSystem,
                                   d.globalTaxId,
                                   d.globalBusinessCountryCode,
                                   d.globalCurrency,
                                   d.globalBusinessUpiId,
                                   d.globalBusinessBankName,
                                   d.globalBusinessBankAccountHolderName,
                                   d.globalBusinessBankAccountNumber,
                                   d.globalBusinessBankBranch,
                                   d.globalBusinessBankIfsc};
}

InvoiceDocumentPrint InvoiceDocumentSource::printFromAppData()
{
    const AppData& d = appData();
    const PrintColors& colors = PrintColors::instance();
    InvoiceDocumentPrint p;
    // An empty path means no logo, while a path that is set but unreadable makes the whole
    // document fail. The seal's path below follows the same rule.
    p.logoPath = d.globalHeaderPdfLogoPath;
    p.logoAlign = d.globalPdfLogoAlign;
    p.printBusinessName = d.globalPrintBusinessName;
    p.printBusinessDescription = d.globalPrintBusinessDescription;
    p.sealPath = d.globalSealSignatureImagePath;
    p.footerText2 = d.globalFooterText2;
    p.roundOff = d.globalEnableRoundingOff;
    p.printBankDetails = d.globalPrintBankDetailsInInvoice;
    p.printQrCode = d.globalPrintQrCodeInInvoice;
    p.businessNameColor = colors.globalBusinessNameColor;
    p.descriptionColor = colors.globalBusinessDescriptionColor;
    p.titleColor = colors.globalPdfTitleColor;
    p.normalColor = colors.globalPdfNormalColor;
    p.borderColor = colors.globalPdfBorderLineColor;
    p.headerCellColor = colors.globalPdfTableHeaderColor;
    return p;
}

namespace {

// The parts that do not come from the document's own records.
void fromAppData(InvoiceDocumentInput& in)
{
    // These four parts replace whatever the input held, so a builder must not set them itself
    // beforehand.
    in.customer = InvoiceDocumentSource::customerFromAppData();
    in.cess = InvoiceDocumentSource::cessFromAppData();
    in.business = InvoiceDocumentSource::businessFromAppData();
    in.print = InvoiceDocumentSource::printFromAppData();
}

}  // namespace

InvoiceDocumentInput InvoiceDocumentSource::estimate(const EstimateListModel& header, const QList<EstimateDetailsListModel>& lines)
{
    InvoiceDocumentInput in;
    in.kind = InvoiceDocumentKind::Estimate;
    in.header.number = header.estimateID;
    in.header.date = header.estimateDate;
    in.header.billAmount = header.billAmt;
    // Without lines these header values keep their defaults; PdfInvoiceDocument::document later
    // turns such an input down.
    if (!lines.isEmpty()) {
        const EstimateDetailsListModel& first = lines.first();
        in.header.taxPreference = first.taxPreference;
        in.header.reference = first.estimateID;
        in.header.firstBillAmount = first.billAmt;
        in.header.firstTotalCess = first.totalCess;
        // The flag is stored as text and only the exact "true" counts: "True", "1" or an empty
        // text all mean that tax is added on top.
        in.header.taxInclusive = first.taxInclusive == QLatin1String("true");
    }
    in.lines.reserve(std::size_t(lines.size()));
    for (const EstimateDetailsListModel& l : lines)
        in.lines.push_back(line(l));
    fromAppData(in);
    return in;
}

InvoiceDocumentInput InvoiceDocumentSource::saleInvoice(const SalesListModel& header, const QList<SalesInvoiceListModel>& lines)
{
    InvoiceDocumentInput in;
    in.kind = InvoiceDocumentKind::TaxInvoice;
    in.header.number = header.invoiceNo;
    in.header.date = header.salesDate;
    in.header.billerName = header.billerName;
    in.header.billAmount = header.billAmt;
    if (!lines.isEmpty()) {
        // Each line repeats the sale-wide values, and the first one speaks for the sale. Its tax
        // preference, bill amount and inclusive flag go on to PdfInvoiceDocument::figures, so they
        // affect the calculated amounts and not just the wording.
        const SalesInvoiceListModel& first = lines.first();
        in.header.paymentMethod = first.paymentMethod;
        in.header.taxPreference = first.taxPreference;
        in.header.reference = first.invoiceNo;
        in.header.firstBillAmount = first.billAmt;
        in.header.firstTotalCess = first.totalCess;
        in.header.taxInclusive = first.taxInclusive == QLatin1String("true");
    }
    in.lines.reserve(std::size_t(lines.size()));
    for (const SalesInvoiceListModel& l : lines) {
        in.lines.push_back(line(l));
        // Points are stored per line, unlike the values taken from the first line, so they are
        // added up: lines with 2, 0 and 3 points add 5.
        in.header.loyaltyPoints += l.totalLoyaltyPoints;
    }
    fromAppData(in);
    return in;
}

}  // namespace nv
