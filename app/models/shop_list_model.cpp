/*
 * Turns one JSON object of the service's answer into a ShopListModel by way of a table that pairs
 * JSON keys with members. fromJson hands the object to models::readOne, which is given only the
 * record type and the object, so the table in readTable is where a key and its member are joined.
 * The record is only read: it has no table for writing.
 */
#include "models/shop_list_model.h"

namespace nv {

const models::ReadTable<ShopListModel>& ShopListModel::readTable()
{
    using namespace models;
    using R = ShopListModel;
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays good. The testedText rows name a key but no member, so none of those values lands in
    // the record.
    static const ReadTable<R> table{
        text("client_id", &R::clientId),
        text("business_id", &R::businessId),
        text("business_name", &R::businessName),
        text("business_description", &R::businessDescription),
        text("business_address", &R::businessAddress),
        text("business_country_code", &R::businessCountryCode),
        text("contact_number", &R::contactNumber),
        text("business_email", &R::businessEmail),
        text("business_website", &R::businessWebsite),
        text("campaign_name", &R::campaignName),
        text("business_bank_name", &R::businessBankName),
        text("business_bank_account_holder_name", &R::businessBankAccountHolderName),
        text("business_bank_account_number", &R::businessBankAccountNumber),
        text("business_bank_branch", &R::businessBankBranch),
        text("business_bank_ifsc", &R::businessBankIfsc),
        text("business_upi_id", &R::businessUpiId),
        text("business_print_bank_details_invoice", &R::businessPrintBankDetailsInvoice),
        text("business_print_qr_code_invoice", &R::businessPrintQrCodeInvoice),
        text("business_qr_code_thermal_print", &R::businessQrCodeThermalPrint),
        text("gst_rate", &R::gstRate),
        text("vat_rate", &R::vatRate),
        testedText("business_country"),
        testedText("latlong"),
        testedText("cgst_rate"),
        testedText("sgst_rate"),
        testedText("utgst_rate"),
        testedText("tax_id"),
        testedText("tax_system")
    };
    return table;
}

ShopListModel ShopListModel::fromJson(const simdjson::dom::element& object)
{
    return models::readOne<ShopListModel>(object);
}

}  // namespace nv
