#pragma once

#include "documents/core/pdf_invoice_document.h"

#include <QList>

namespace nv {

struct CustomerListModel;
struct EstimateDetailsListModel;
struct EstimateListModel;
struct SalesInvoiceListModel;
struct SalesListModel;

// The parts of a document's input that come from records and the program's state.
struct InvoiceDocumentSource {
    static InvoiceDocumentLine line(const SalesInvoiceListModel& line);
    static InvoiceDocumentLine line(const EstimateDetailsListModel& line);
    static InvoiceDocumentCustomer customer(const CustomerListModel& customer);
    // The first of AppData.globalCustomerById; none when it is empty.
    static std::optional<InvoiceDocumentCustomer> customerFromAppData();
    static std::vector<InvoiceDocumentCess> cessFromAppData();
    static InvoiceDocumentBusiness businessFromAppData();
    // The invoice print settings with the print colours.
    static InvoiceDocumentPrint printFromAppData();

    // The tax invoice of a sale: its header record and lines, with the rest from AppData. Its
    // figures are worked from the lines' prices, quantities and rates.
    static InvoiceDocumentInput saleInvoice(const SalesListModel& header, const QList<SalesInvoiceListModel>& lines);
    // The estimate of a quotation the same way (without loyalty points).
    static InvoiceDocumentInput estimate(const EstimateListModel& header, const QList<EstimateDetailsListModel>& lines);
};

}  // namespace nv
