#pragma once

#include <QByteArray>
#include <QString>

namespace nv {

// The QR code text of a simplified VAT invoice: the five values as tag, length, value (tags 1
// to 5, lengths in one byte, values in UTF-8), joined and written in Base64 with padding. A value
// longer than 255 bytes keeps its first whole characters that fit in 255.
QString encodeToB64(const QString& sellerName, const QString& vatNumber, const QString& timeStamp,
                    const QString& invoiceTotal, const QString& vatTotal);

// The joined fields before Base64.
QByteArray vatInvoiceTlv(const QString& sellerName, const QString& vatNumber, const QString& timeStamp,
                         const QString& invoiceTotal, const QString& vatTotal);

}  // namespace nv
