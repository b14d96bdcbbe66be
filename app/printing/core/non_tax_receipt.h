#pragma once

#include "printing/core/receipt_writer.h"

namespace nv {

// The receipt without tax columns: a business without a tax system, or a tax-exempt sale.
class NonTaxReceipt {
public:
    NonTaxReceipt(ReceiptSource source, const ReceiptSettings& settings) : m_source(source), m_settings(settings) {}

    // The whole job without feed and cut; empty when there are no lines.
    QByteArray build(const QList<ReceiptLine>& lines, escpos::Paper paper, const QString& paymentMode) const;

private:
    ReceiptSource m_source;
    const ReceiptSettings& m_settings;
};

}  // namespace nv
