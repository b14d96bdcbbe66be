/*
 * Takes a snapshot of the program's state for one receipt. The result holds its own values, so a
 * later change in AppData reaches a receipt only through a new call.
 */
#include "printing/core/receipt_settings.h"

#include "shell/global/app_data.h"

namespace nv {

ReceiptSettings ReceiptSettings::fromAppData(const QString& paperText)
{
    const AppData& app = appData();
    ReceiptSettings s;
    // The paper text comes from the caller, not from AppData; it later decides the item font and
    // the size of the business name.
    s.paperText = paperText;
    s.businessName = app.globalBusinessName;
    s.businessDescription = app.globalBusinessDescription;
    s.businessAddress = app.globalBusinessAddress;
    s.contactNumber = app.globalContactNumber;
    s.taxId = app.globalTaxId;
    s.businessWebsite = app.globalBusinessWebsite;
    s.businessEmail = app.globalBusinessEmail;
    s.footerText1 = app.globalFooterText1;
    s.footerText2 = app.globalFooterText2;
    s.stateGst = app.globalStateGst;
    s.printBusinessName = app.globalPrintBusinessName;
    s.tokenNumber = app.globalTokenNumber;
    s.customers = app.globalCustomers;
    s.cessRate = app.globalCessRate;
    s.enableRoundingOff = app.globalEnableRoundingOff;
    s.printUpiQrCode = app.globalPrintUPIQrCodeInThermalBill;
    s.upiPayload = app.globalUpiPayload;
    s.payee = PaymentPayee::fromAppData();
    return s;
}

}  // namespace nv
