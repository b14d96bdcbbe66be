#pragma once

#include "printing/core/receipt_writer.h"

namespace nv {

// The receipt of a GST business in India: CGST with SGST or UTGST within the state, IGST
// with the place of supply for a sale to another state.
class IndiaGstReceipt {
public:
    IndiaGstReceipt(ReceiptSource source, const ReceiptSettings& settings) : m_source(source), m_settings(settings) {}

    // The whole job without feed and cut; empty when there are no lines.
    QByteArray build(const QList<ReceiptLine>& lines, escpos::Paper paper, const QString& paymentMode) const;

private:
    ReceiptSource m_source;
    const ReceiptSettings& m_settings;
};

}  // namespace nv
