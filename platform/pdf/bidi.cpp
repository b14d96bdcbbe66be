/*
 * Works out the order in which text of mixed direction is drawn. resolveLevels gives every UTF-16
 * unit a level, for which paragraphLevel can supply the base; resetTrailing then corrects one line
 * in place, and visualOrder cuts that line into pieces. The last two need the line's limits, so
 * they come after line breaking. FriBidi counts code points while callers index UTF-16 units, so
 * levels are mapped back through the start of each code point.
 */
#include "platform/pdf/bidi.h"

#include <QChar>

#include <fribidi.h>

#include <algorithm>

namespace nv::pdf::bidi {

namespace {

// The code points of `text`, each with the UTF-16 unit it starts at.
void codePoints(const QString& text, std::vector<FriBidiChar>& points, std::vector<int>& units)
{
    // The two vectors stay parallel: a letter, a surrogate pair and a letter give three points and
    // the units 0, 1 and 3.
    points.clear();
    units.clear();
    for (int i = 0; i < text.size();) {
        int n = 1;
        points.push_back(codePointAt(text, i, &n));
        units.push_back(i);
        i += n;
    }
}

}  // namespace

bool hasRightToLeft(const QString& text)
{
    for (int i = 0; i < text.size();) {
        int units = 1;
        const char32_t c = codePointAt(text, i, &units);
        i += units;
        if (c < 0x0590)
            continue;
        const QChar::Direction d = QChar::direction(c);
        // Arabic numbers and the opening right-to-left controls count as well as letters: they too
        // can raise levels above 0 in a left-to-right paragraph.
        if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN || d == QChar::DirRLE || d == QChar::DirRLO
            || d == QChar::DirRLI)
            return true;
    }
    return false;
}

int paragraphLevel(const QString& text)
{
    // Below U+0590 there is no right-to-left letter and no isolate: left to right.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x0590; }))
        return 0;
    std::vector<FriBidiChar> points;
    std::vector<int> units;
    codePoints(text, points, units);
    if (points.empty())
        return 0;
    std::vector<FriBidiCharType> types(points.size());
    fribidi_get_bidi_types(points.data(), static_cast<FriBidiStrIndex>(points.size()), types.data());
    // P2: the first strong letter that no isolate holds; P3: left to right without one.
    int isolates = 0;
    for (const FriBidiCharType t : types) {
        if (t == FRIBIDI_TYPE_LRI || t == FRIBIDI_TYPE_RLI || t == FRIBIDI_TYPE_FSI)
            ++isolates;
        else if (t == FRIBIDI_TYPE_PDI)
            isolates = std::max(0, isolates - 1);
        else if (t == FRIBIDI_TYPE_BS)
            break;
        else if (isolates == 0 && FRIBIDI_IS_LETTER(t))
            return FRIBIDI_IS_RTL(t) ? 1 : 0;
    }
    return 0;
}

void resolveLevels(const QString& text, int baseLevel, std::vector<quint8>& levels)
{
    const int n = static_cast<int>(text.size());
    levels.assign(static_cast<std::size_t>(n), static_cast<quint8>(baseLevel));
    std::vector<FriBidiChar> points;
    std::vector<int> units;
    codePoints(text, points, units);
    const std::size_t count = points.size();
    std::vector<FriBidiCharType> types(count);
    std::vector<FriBidiBracketType> brackets(count);
    std::vector<FriBidiLevel> resolved(count);
    fribidi_get_bidi_types(points.data(), static_cast<FriBidiStrIndex>(count), types.data());
    fribidi_get_bracket_types(points.data(), static_cast<FriBidiStrIndex>(count), types.data(), brackets.data());
    // One paragraph at a time; a separator takes the base level.
    std::size_t from = 0;
    while (from < count) {
        std::size_t to = from;
        while (to < count && types[to] != FRIBIDI_TYPE_BS)
            ++to;
        if (to > from) {
            // FriBidi takes the direction by pointer and may write to it, so each paragraph starts
            // with a fresh value.
            FriBidiParType direction = baseLevel % 2 ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
            // Zero means failure; the whole paragraph then takes the base level, so no level is
            // left unset.
            if (!fribidi_get_par_embedding_levels_ex(
                    types.data() + from,
                    brackets.data() + from,
                    static_cast<FriBidiStrIndex>(to - from),
                    &direction,
                    resolved.data() + from))
                std::fill(
                    resolved.begin() + static_cast<std::ptrdiff_t>(from),
                    resolved.begin() + static_cast<std::ptrdiff_t>(to),
                    static_cast<FriBidiLevel>(baseLevel));
        }
        if (to < count)
            resolved[to] = static_cast<FriBidiLevel>(baseLevel);
        // Steps over the separator. Without one, `to` equals `count` and this ends the loop.
        from = to + 1;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const int start = units[k];
        // A code point's units reach to the start of the next one, or to the end of the text for
        // the last, so both halves of a surrogate pair get the same level.
        const int stop = k + 1 < count ? units[k + 1] : n;
        for (int u = start; u < stop; ++u)
            levels[static_cast<std::size_t>(u)] = static_cast<quint8>(resolved[k]);
    }
}

void resetTrailing(const QString& text, int start, int end, int baseLevel, std::vector<quint8>& levels)
{
    // Embedding and isolate controls have no width of their own, so they count as blanks and do
    // not shield the spaces before them.
    auto isBlank = [&](int i) {
        const QChar::Direction d = text.at(i).direction();
        return d == QChar::DirWS || d == QChar::DirBN || d == QChar::DirLRE || d == QChar::DirRLE || d == QChar::DirLRO
            || d == QChar::DirRLO || d == QChar::DirPDF || d == QChar::DirLRI || d == QChar::DirRLI || d == QChar::DirFSI
            || d == QChar::DirPDI;
    };
    bool trailing = true;
    // Walks backwards; `trailing` holds while only blanks lie between here and the line's end or
    // the next separator. In "ab", space, tab, space, "c", space, the last space, the tab and the
    // space before the tab are reset, but the space after the tab keeps its level.
    for (int i = end - 1; i >= start; --i) {
        const QChar::Direction d = text.at(i).direction();
        if (d == QChar::DirS || d == QChar::DirB) {
            levels[static_cast<std::size_t>(i)] = static_cast<quint8>(baseLevel);
            trailing = true;
        } else if (trailing && isBlank(i)) {
            levels[static_cast<std::size_t>(i)] = static_cast<quint8>(baseLevel);
        } else {
            trailing = false;
        }
    }
}

void visualOrder(const std::vector<quint8>& levels, int start, int end, std::vector<Piece>& out)
{
    out.clear();
    if (start >= end)
        return;
    quint8 highest = 0;
    // Stays 255 when no level is odd, which keeps the reversal loop below from running: levels 0
    // and 2 alone need no reordering.
    quint8 lowestOdd = 255;
    for (int i = start; i < end; ++i) {
        const quint8 l = levels[static_cast<std::size_t>(i)];
        highest = std::max(highest, l);
        if (l % 2)
            lowestOdd = std::min(lowestOdd, l);
    }
    if (highest == 0) {
        out.push_back({start, end, 0});
        return;
    }
    std::vector<int> order(static_cast<std::size_t>(end - start));
    for (int i = start; i < end; ++i)
        order[static_cast<std::size_t>(i - start)] = i;
    // Rule L2: from the highest level down to the lowest odd one, every stretch at that level or
    // above is reversed. Levels 0 1 1 2 2 0 give 0 1 2 4 3 5 after level 2 and 0 3 4 2 1 5 after
    // level 1. The pieces are then [0,1), [3,5), [1,3) and [5,6).
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (std::size_t i = 0; i < order.size();) {
            if (levels[static_cast<std::size_t>(order[i])] < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < order.size() && levels[static_cast<std::size_t>(order[j])] >= level)
                ++j;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    // Visual neighbours that are logical neighbours of one level make one piece.
    for (std::size_t i = 0; i < order.size();) {
        const int first = order[i];
        const quint8 level = levels[static_cast<std::size_t>(first)];
        // In an odd level logical positions fall from left to right, so the run is followed
        // downwards and its limits are put in rising order when the piece is stored.
        const int step = level % 2 ? -1 : 1;
        std::size_t j = i + 1;
        int last = first;
        while (j < order.size() && order[j] == last + step && levels[static_cast<std::size_t>(order[j])] == level) {
            last = order[j];
            ++j;
        }
        out.push_back({std::min(first, last), std::max(first, last) + 1, level});
        i = j;
    }
}

}  // namespace nv::pdf::bidi
