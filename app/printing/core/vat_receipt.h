#pragma once

#include "printing/core/receipt_writer.h"

namespace nv {

// The receipt of a VAT business, and of a GST business outside India (the same receipt with
// the GST rate and "GST" labels).
class VatReceipt {
public:
    enum class Tax { Vat, Gst };

    VatReceipt(Tax tax, ReceiptSource source, const ReceiptSettings& settings)
        : m_tax(tax), m_source(source), m_settings(settings)
    {
    }

    // The whole job without feed and cut; empty when there are no lines.
    QByteArray build(const QList<ReceiptLine>& lines, escpos::Paper paper, const QString& paymentMode) const;

private:
    Tax m_tax;
    ReceiptSource m_source;
    const ReceiptSettings& m_settings;
};

}  // namespace nv
