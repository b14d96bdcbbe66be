#include "platform/pdf/bidi.h"

#include <QChar>

#include <algorithm>

namespace nv::pdf::bidi {

namespace {

enum Type : quint8 { L, R, AL, EN, ES, ET, AN, CS, NSM, BN, B, S, WS, ON };

Type typeOf(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirL: return L;
    case QChar::DirR: return R;
    case QChar::DirAL: return AL;
    case QChar::DirEN: return EN;
    case QChar::DirES: return ES;
    case QChar::DirET: return ET;
    case QChar::DirAN: return AN;
    case QChar::DirCS: return CS;
    case QChar::DirNSM: return NSM;
    case QChar::DirB: return B;
    case QChar::DirS: return S;
    case QChar::DirWS: return WS;
    case QChar::DirLRE:
    case QChar::DirRLE:
    case QChar::DirLRO:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirBN: return BN;
    default: return ON;  // ON and the isolate marks
    }
}

bool isNeutral(Type t) { return t == B || t == S || t == WS || t == ON; }

// Strong direction for the neutral rules: numbers count as right to left.
Type strongOf(Type t)
{
    if (t == L)
        return L;
    if (t == R || t == AL || t == EN || t == AN)
        return R;
    return ON;
}

// Resolves one paragraph of `types` (no B inside), bidi marks left out through `index`.
void resolveParagraph(std::vector<Type>& t, int base, std::vector<quint8>& levels, const std::vector<int>& index)
{
    const int n = static_cast<int>(index.size());
    const Type sos = base ? R : L;
    auto at = [&](int i) -> Type& { return t[static_cast<std::size_t>(index[static_cast<std::size_t>(i)])]; };

    // W1, W2, W3.
    Type previous = sos;
    Type lastStrong = sos;
    for (int i = 0; i < n; ++i) {
        Type& c = at(i);
        if (c == NSM)
            c = previous;
        if (c == EN && lastStrong == AL)
            c = AN;
        if (c == L || c == R || c == AL)
            lastStrong = c;
        if (c == AL)
            c = R;
        previous = c;
    }
    // W4.
    for (int i = 1; i + 1 < n; ++i) {
        const Type before = at(i - 1);
        const Type after = at(i + 1);
        Type& c = at(i);
        if (c == ES && before == EN && after == EN)
            c = EN;
        else if (c == CS && before == EN && after == EN)
            c = EN;
        else if (c == CS && before == AN && after == AN)
            c = AN;
    }
    // W5.
    for (int i = 0; i < n;) {
        if (at(i) != ET) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && at(j) == ET)
            ++j;
        const bool nextToNumber = (i > 0 && at(i - 1) == EN) || (j < n && at(j) == EN);
        if (nextToNumber)
            for (int k = i; k < j; ++k)
                at(k) = EN;
        i = j;
    }
    // W6, W7.
    lastStrong = sos;
    for (int i = 0; i < n; ++i) {
        Type& c = at(i);
        if (c == ES || c == ET || c == CS)
            c = ON;
        if (c == L || c == R)
            lastStrong = c;
        else if (c == EN && lastStrong == L)
            c = L;
    }
    // N1, N2.
    for (int i = 0; i < n;) {
        if (!isNeutral(at(i))) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && isNeutral(at(j)))
            ++j;
        const Type before = i > 0 ? strongOf(at(i - 1)) : sos;
        const Type after = j < n ? strongOf(at(j)) : sos;
        const Type resolved = before == after && before != ON ? before : (base ? R : L);
        for (int k = i; k < j; ++k)
            at(k) = resolved;
        i = j;
    }
    // I1, I2.
    for (int i = 0; i < n; ++i) {
        const Type c = at(i);
        int level = base;
        if (base % 2 == 0) {
            if (c == R)
                level += 1;
            else if (c == AN || c == EN)
                level += 2;
        } else if (c == L || c == EN || c == AN) {
            level += 1;
        }
        levels[static_cast<std::size_t>(index[static_cast<std::size_t>(i)])] = static_cast<quint8>(level);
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
        if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN || d == QChar::DirRLE || d == QChar::DirRLO
            || d == QChar::DirRLI)
            return true;
    }
    return false;
}

void resolveLevels(const QString& text, int baseLevel, std::vector<quint8>& levels)
{
    const int n = static_cast<int>(text.size());
    levels.assign(static_cast<std::size_t>(n), static_cast<quint8>(baseLevel));
    std::vector<Type> types(static_cast<std::size_t>(n), ON);
    for (int i = 0; i < n;) {
        int units = 1;
        const Type t = typeOf(codePointAt(text, i, &units));
        for (int k = 0; k < units; ++k)
            types[static_cast<std::size_t>(i + k)] = t;
        i += units;
    }
    // Each paragraph separator ends a paragraph; bidi marks are passed over and take the level
    // of what stands before them. The second unit of a pair is passed over too.
    std::vector<int> index;
    index.reserve(static_cast<std::size_t>(n));
    auto flush = [&] {
        if (!index.empty())
            resolveParagraph(types, baseLevel, levels, index);
        index.clear();
    };
    for (int i = 0; i < n; ++i) {
        const Type t = types[static_cast<std::size_t>(i)];
        if (t == B) {
            flush();
            continue;
        }
        if (t == BN || text.at(i).isLowSurrogate())
            continue;
        index.push_back(i);
    }
    flush();
    for (int i = 0; i < n; ++i) {
        const Type t = types[static_cast<std::size_t>(i)];
        if ((t == BN || text.at(i).isLowSurrogate()) && i > 0)
            levels[static_cast<std::size_t>(i)] = levels[static_cast<std::size_t>(i - 1)];
    }
}

void resetTrailing(const QString& text, int start, int end, int baseLevel, std::vector<quint8>& levels)
{
    auto isBlank = [&](int i) {
        const QChar::Direction d = text.at(i).direction();
        return d == QChar::DirWS || d == QChar::DirBN || d == QChar::DirLRE || d == QChar::DirRLE || d == QChar::DirLRO
            || d == QChar::DirRLO || d == QChar::DirPDF || d == QChar::DirLRI || d == QChar::DirRLI || d == QChar::DirFSI
            || d == QChar::DirPDI;
    };
    bool trailing = true;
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
