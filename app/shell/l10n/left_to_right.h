#pragma once

#include <QString>

namespace nv {

// A number, invoice number, date or amount as one left-to-right run (between the marks LRI
// and PDI), so that it keeps its order in a right-to-left text: "00865/ON//2026-27" stays so
// after an Arabic label. Empty stays empty.
inline QString leftToRight(const QString& text)
{
    return text.isEmpty() ? text : QChar(0x2066) + text + QChar(0x2069);
}

}  // namespace nv
