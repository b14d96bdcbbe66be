#pragma once

#include "platform/decimal/number_format.h"
#include "platform/decimal/tax_halves.h"
#include "platform/pdf/document.h"

#include <QString>

// What the receipt and the A4 invoice print alike.
namespace nv::invoice_paper {

inline constexpr pdf::Color kRed = pdf::Color::rgb(0xF44336);

inline QString money(qint64 paise)
{
    return NumberFormat::money(fromPaise(paise));
}

}  // namespace nv::invoice_paper
