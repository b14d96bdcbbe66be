/*
 * Builds the JSON record of one business that the tests and the screenshot program put into their
 * service. The caller chooses account, id and name; the rest is fixed, so a check on a stored
 * field starts from a known value.
 */
#pragma once

#include "platform/json/json_writer.h"

#include <string>

namespace nv::test {

// A business of an Indian account as the service keeps it: no tax system yet, empty bank
// and UPI details, every rate "0.00".
inline json::Json sampleShop(const std::string& account, const std::string& id, const std::string& name)
{
    json::Json s;
    s["client_id"] = account;
    s["business_id"] = id;
    s["business_name"] = name;
    s["business_description"] = "Spices and dry fruits";
    s["business_address"] = "MG Road, Kochi, Kerala";
    s["business_country"] = "India";
    // Digits without a plus, the form that isIndia() accepts.
    s["business_country_code"] = "91";
    s["contact_number"] = account;
    for (const char* key : {"business_email", "business_website", "campaign_name", "business_bank_name",
                            "business_bank_account_holder_name", "business_bank_account_number", "business_bank_branch",
                            "business_bank_ifsc", "business_upi_id", "latlong", "tax_system", "tax_id", "state_gst"})
        s[key] = "";
    for (const char* key : {"business_print_bank_details_invoice", "business_print_qr_code_invoice",
                            "business_qr_code_thermal_print"})
        s[key] = "no";
    // Kept as text like the rates, with "false" here where the print flags above use "no".
    s["tax_inclusive"] = "false";
    for (const char* key : {"gst_rate", "vat_rate", "cgst_rate", "sgst_rate", "utgst_rate"})
        s[key] = "0.00";
    return s;
}

}  // namespace nv::test
