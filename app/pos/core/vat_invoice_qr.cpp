/*
 * Packs five invoice texts into one byte string of tag, length and value, and turns that string
 * into Base64 text. Each value first passes through fitted, which guarantees a length that one
 * byte can hold.
 */
#include "pos/core/vat_invoice_qr.h"

namespace nv {

namespace {

constexpr qsizetype kMaxValue = 255;

QByteArray fitted(const QString& value)
{
    QByteArray bytes = value.toUtf8();
    if (bytes.size() <= kMaxValue)
        return bytes;
    // The byte at index 255 is the first one dropped, so it tells whether the cut falls inside a
    // character. With 254 ASCII letters and a two-byte character, index 255 is a continuation
    // byte, end steps to 254, and the whole character goes.
    qsizetype end = kMaxValue;
    // Step back over continuation bytes so no character is cut in two.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

}  // namespace

QByteArray vatInvoiceTlv(const QString& sellerName, const QString& vatNumber, const QString& timeStamp,
                         const QString& invoiceTotal, const QString& vatTotal)
{
    QByteArray out;
    // The order of this array sets the tags: sellerName gets 1 and vatTotal gets 5. An empty value
    // still writes its tag and a zero length.
    const QString* values[] = {&sellerName, &vatNumber, &timeStamp, &invoiceTotal, &vatTotal};
    char tag = 1;
    for (const QString* value : values) {
        const QByteArray bytes = fitted(*value);
        out.append(tag++);
        // The length fits since fitted caps it at 255; a length of 200 is stored as the byte 0xC8.
        out.append(static_cast<char>(static_cast<unsigned char>(bytes.size())));
        out.append(bytes);
    }
    return out;
}

QString encodeToB64(const QString& sellerName, const QString& vatNumber, const QString& timeStamp,
                    const QString& invoiceTotal, const QString& vatTotal)
{
    return QString::fromLatin1(vatInvoiceTlv(sellerName, vatNumber, timeStamp, invoiceTotal, vatTotal).toBase64());
}

}  // namespace nv
