#pragma once

#include <QChar>
#include <QString>

#include <vector>

namespace nv::pdf {

// The character at `i`, a surrogate pair taken whole; `units` is set to its length.
inline char32_t codePointAt(const QString& text, int i, int* units)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

}  // namespace nv::pdf

// The implicit part of the Unicode bidirectional algorithm: weak and neutral types and
// implicit levels resolved for one paragraph, and the reordering of a line. Explicit
// embeddings, overrides and isolates are not applied; their marks count as neutrals.
namespace nv::pdf::bidi {

// True when `text` holds a character that runs right to left (Hebrew, Arabic and the like).
bool hasRightToLeft(const QString& text);

// The embedding level of every UTF-16 unit of `text` (a surrogate pair shares its level) for a
// paragraph of `baseLevel` 0 (left to right) or 1 (right to left).
void resolveLevels(const QString& text, int baseLevel, std::vector<quint8>& levels);

// Rule L1 for the line [start, end): blanks at its end and before a tab take the base level.
void resetTrailing(const QString& text, int start, int end, int baseLevel, std::vector<quint8>& levels);

// The pieces of [start, end) in visual order, left to right: runs of one level, each given as
// [first, last) in logical positions with its level.
struct Piece {
    int start;
    int end;
    quint8 level;
};
void visualOrder(const std::vector<quint8>& levels, int start, int end, std::vector<Piece>& out);

}  // namespace nv::pdf::bidi
