#pragma once

#include "models/customer_list_model.h"
#include "printing/core/payment_link.h"

#include <QList>
#include <QString>

namespace nv {

// What the receipts read of the program's state at the moment they are printed.
struct ReceiptSettings {
    // The printer's paper text: "58mm" prints the item table in font B, anything else in font A.
    QString paperText{QStringLiteral("58mm")};

    QString businessName;
    QString businessDescription;
    QString businessAddress;
    QString contactNumber;
    QString taxId;
    QString businessWebsite;
    QString businessEmail;
    QString footerText1;
    QString footerText2;
    QString stateGst;
    bool printBusinessName = true;
    qint64 tokenNumber = 0;
    QList<CustomerListModel> customers;
    double cessRate = 0.0;
    bool enableRoundingOff = true;
    bool printUpiQrCode = false;
    // The payment link the counter built at checkout: the counter's receipt prints a UPI code
    // only after a checkout that made one.
    QString upiPayload;
    // Whom the receipt's payment link pays; it asks for the net the receipt prints.
    PaymentPayee payee;

    static ReceiptSettings fromAppData(const QString& paperText);
};

}  // namespace nv
