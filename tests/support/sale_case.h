#pragma once

#include "models/basket_list_model.h"
#include "models/estimate_details_list_model.h"
#include "models/estimate_list_model.h"
#include "models/receipt_print_model.h"
#include "models/sales_invoice_list_model.h"
#include "models/sales_list_model.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

namespace nv::test {

// The records of one sale as the program makes them, for the golden documents: the products
// go into the counter's basket (Basket, on the tax settings that stand in AppData), the
// checkout stamps the lines (Checkout, SaleSaver), the last print is their JSON, and the
// service lists them as it keeps them (its sale_lines), so that every figure the documents
// print comes from the program's own arithmetic and adds up.
//
// A sale's keys (all optional but "lines"):
//   "invoice_no" ("0000000" makes an estimate), "sales_id", "sales_date", "payment_method",
//   "paid" (what was handed over; the bill when absent), "token_number", "customer_id",
//   "tax_preference" (the customer's: "exempt" takes no tax), "tax_inclusive", "inter_state",
//   "biller_name", "bill_discount" (money off the bill at the checkout), and "lines": the
//   products put in the basket, each with item, barcode,
//   hsn_code, unit_price, unit_cost, item_qty, discount (per unit) or price_discount (%),
//   gst_rate, vat_rate, addl_cess_rate, loyalty_points, inter_state and cess_rate for a line
//   of another kind or cess than the sale's (as records from before a change of the settings
//   hold them), and repeat (the product that many times, on lines of their own).
// The business cess rate, its state tax, tax system and rounding are AppData's.
struct SaleCase {
    QList<BasketListModel> basket;                  // the stamped lines
    QByteArray lastPrint;                           // "last_print": the basket lines' JSON
    QList<ReceiptPrintModel> receiptLines;          // the last print read back
    QList<SalesInvoiceListModel> listedLines;       // "nv-get-sales-id"
    SalesListModel header;                          // the sales list's record of it
    QList<EstimateDetailsListModel> estimateLines;  // "nv-get-estimate-id"
    EstimateListModel estimateHeader;

    // Runs the sale on AppData's settings; AppData's basket is empty again afterwards.
    static SaleCase make(const nlohmann::json& sale);
};

}  // namespace nv::test
