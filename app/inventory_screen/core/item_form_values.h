#pragma once

#include "platform/decimal/number_format.h"

#include <QString>

#include <string>

namespace nv::item_form_values {

inline std::string s(const QString& text)
{
    return text.toStdString();
}

// An empty field counts as 0.
inline double textNumber(const QString& text)
{
    return text.isEmpty() ? 0.0 : text.toDouble();
}

// Written with two places and read back.
inline double r2(double value)
{
    return NumberFormat::money(value).toDouble();
}

}  // namespace nv::item_form_values
