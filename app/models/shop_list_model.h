#pragma once

#include "models/record_table.h"

namespace nv {

// One business of the account (answer of "get-shops"). Every field is text: the rates as the
// service sends them, the print flags "yes" or "no".
struct ShopListModel {
    QString clientId;
    QString businessId;
    QString businessName;
    QString businessDescription;
    QString businessAddress;
    QString businessCountryCode;
    QString contactNumber;
    QString businessEmail;
    QString businessWebsite;
    QString campaignName;
    QString businessBankName;
    QString businessBankAccountHolderName;
    QString businessBankAccountNumber;
    QString businessBankBranch;
    QString businessBankIfsc;
    QString businessUpiId;
    QString businessPrintBankDetailsInvoice;
    QString businessPrintQrCodeInvoice;
    QString businessQrCodeThermalPrint;
    QString gstRate;
    QString vatRate;

    static ShopListModel fromJson(const simdjson::dom::element& object);

    static const models::ReadTable<ShopListModel>& readTable();
};

}  // namespace nv
