#pragma once

#include "platform/escpos/escpos_generator.h"

#include <QString>

#include <optional>

namespace nv {

enum class ReceiptLayout { Vat, OverseasGst, IndiaGst, NonTax };

// The layout of a sale: a tax-exempt first line prints without tax; otherwise "GST" with the
// country code "91" is India GST, "GST" elsewhere overseas GST, "VAT" VAT and no tax system no
// tax. Nothing for any other tax system.
std::optional<ReceiptLayout> receiptLayoutFor(const QString& taxPreference, const QString& taxSystem,
                                              const QString& countryCode);

// The paper of a paper text: "58mm" or "80mm"; nothing for any other text.
std::optional<escpos::Paper> receiptPaperFor(const QString& paperText);

}  // namespace nv
