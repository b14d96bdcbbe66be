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

// A name or other text of its own direction (between the marks FSI and PDI), so that a Latin
// name keeps its order in an Arabic sentence, and an Arabic one in an English sentence.
inline QString ownDirection(const QString& text)
{
    return text.isEmpty() ? text : QChar(0x2068) + text + QChar(0x2069);
}

}  // namespace nv
