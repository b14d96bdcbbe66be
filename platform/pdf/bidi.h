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

// The Unicode bidirectional algorithm in full (GNU FriBidi resolves the levels: explicit
// embeddings, overrides and isolates, brackets, weak and neutral types), and the reordering of
// a line.
namespace nv::pdf::bidi {

// True when `text` holds a character that runs right to left (Hebrew, Arabic and the like).
bool hasRightToLeft(const QString& text);

// The paragraph level rules P2 and P3 give `text`: 1 when its first strong letter outside an
// isolate runs right to left, else 0 (also when it has none).
int paragraphLevel(const QString& text);

// The embedding level of every UTF-16 unit of `text` (a surrogate pair shares its level) for
// paragraphs of `baseLevel` 0 (left to right) or 1 (right to left); each paragraph separator
// ends a paragraph.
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
