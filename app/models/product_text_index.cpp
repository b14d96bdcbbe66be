/*
 * Builds and queries an index from the three-unit pieces (trigrams) of the products' lower-cased
 * barcodes and items to the slots holding them. build() splits the slots into ranges, has a
 * TrigramRun collect each range in parallel, then merges the runs into flat arrays sorted by key,
 * the slot lists packed as gaps. find() unites or intersects those lists, and its result tells
 * whether the slots found are the answer or only candidates to check against the texts. Queries
 * only read, so the index describes the texts as they were at build().
 */
#include "models/product_text_index.h"
#include "models/on_threads.h"

#include "models/inventory_list_model.h"

#include <algorithm>
#include <thread>

namespace nv {

namespace {

// Follows every text twice. A text holding U+FFFF itself is still indexed whole; only a piece
// holding it is checked against the texts.
constexpr char16_t kEnd = 0xFFFF;

// The first unit sits highest, so sorted keys group by first unit, then by second, which the
// ranges in find() rely on. Only 48 bits are filled.
std::uint64_t keyOf(char16_t a, char16_t b, char16_t c)
{
    return (std::uint64_t(a) << 32) | (std::uint64_t(b) << 16) | std::uint64_t(c);
}

// One trigram per position, the last two padded: "ab" gives (a, b, end) and (b, end, end). As
// every unit heads a trigram, find() can answer pieces of one or two units.
void addFoldedTrigrams(const char16_t* p, qsizetype n, std::vector<std::uint64_t>& out)
{
    for (qsizetype i = 0; i < n; ++i)
        out.push_back(keyOf(p[i], i + 1 < n ? p[i + 1] : kEnd, i + 2 < n ? p[i + 2] : kEnd));
}

// The trigrams of `text` lower-cased; a text in ASCII is lower-cased unit by unit, as
// QString::toLower does, into `buffer`.
void addTrigrams(const QString& text, std::vector<char16_t>& buffer, std::vector<std::uint64_t>& out)
{
    const qsizetype n = text.size();
    buffer.resize(std::size_t(n));
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        // One unit beyond ASCII sends the whole text through toLower(), which may change its
        // length; what the buffer holds by then is not used.
        if (c >= 0x80) {
            const QString folded = text.toLower();
            addFoldedTrigrams(reinterpret_cast<const char16_t*>(folded.utf16()), folded.size(), out);
            return;
        }
        buffer[std::size_t(i)] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    }
    addFoldedTrigrams(buffer.data(), n, out);
}

void putGap(std::vector<std::uint8_t>& out, std::uint32_t gap)
{
    // Seven bits a byte, lowest first, the high bit saying that more follow: 300 becomes 0xAC
    // 0x02.
    while (gap >= 0x80) {
        out.push_back(std::uint8_t(gap | 0x80));
        gap >>= 7;
    }
    out.push_back(std::uint8_t(gap));
}

// The gap at `p`; `p` moves past it.
std::uint32_t takeGap(const std::uint8_t*& p)
{
    std::uint32_t gap = 0;
    int shift = 0;
    std::uint8_t b = 0;
    do {
        b = *p++;
        gap |= std::uint32_t(b & 0x7F) << shift;
        shift += 7;
    } while (b & 0x80);
    return gap;
}

// The trigrams of one run of slots, each with its slots as gaps from -1 on.
struct TrigramRun {
    std::vector<std::uint64_t> keys;  // by term
    std::vector<std::vector<std::uint8_t>> gaps;
    // The slot added last, -1 before the first: slot 0 is stored as gap 1, and no gap is 0.
    std::vector<std::int32_t> last;
    std::vector<std::uint32_t> count;

    // Term of a trigram, open addressing on the key.
    std::vector<std::uint64_t> tableKeys;
    std::vector<std::uint32_t> tableTerms;
    std::size_t mask = 0;

    // No key from keyOf() has the upper 16 bits set, so this value can mark a free place here and
    // the end of the merge in build().
    static constexpr std::uint64_t kFree = ~std::uint64_t(0);

    static std::size_t hash(std::uint64_t key) { return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 20); }

    void grow()
    {
        const std::size_t size = tableKeys.empty() ? 4096 : tableKeys.size() * 2;
        tableKeys.assign(size, kFree);
        tableTerms.assign(size, 0);
        mask = size - 1;
        // Only the table is filled anew. Terms keep their numbers, so the lists held by term stay
        // valid.
        for (std::uint32_t t = 0; t < keys.size(); ++t) {
            std::size_t i = hash(keys[t]) & mask;
            while (tableKeys[i] != kFree)
                i = (i + 1) & mask;
            tableKeys[i] = keys[t];
            tableTerms[i] = t;
        }
    }

    std::uint32_t termOf(std::uint64_t key)
    {
        // At most half the places are taken, so the probing below is sure to end at a free one.
        if (2 * (keys.size() + 1) > tableKeys.size())
            grow();
        std::size_t i = hash(key) & mask;
        while (tableKeys[i] != kFree) {
            if (tableKeys[i] == key)
                return tableTerms[i];
            i = (i + 1) & mask;
        }
        const auto term = std::uint32_t(keys.size());
        tableKeys[i] = key;
        tableTerms[i] = term;
        keys.push_back(key);
        gaps.emplace_back();
        last.push_back(-1);
        count.push_back(0);
        return term;
    }

    // Slots must arrive in ascending order and each key once per slot: slots 4 and 9 are stored as
    // gaps 5 and 5, and the count is of products, not of occurrences.
    void add(std::int32_t slot, const std::vector<std::uint64_t>& distinct)
    {
        for (std::uint64_t key : distinct) {
            const std::uint32_t t = termOf(key);
            putGap(gaps[t], std::uint32_t(slot - last[t]));
            last[t] = slot;
            ++count[t];
        }
    }
};

TrigramRun
indexRun(const QList<InventoryListModel>& records, const std::vector<char>& alive, qsizetype begin, qsizetype end)
{
    TrigramRun part;
    std::vector<std::uint64_t> keys;
    std::vector<char16_t> buffer;
    for (qsizetype s = begin; s < end; ++s) {
        if (!alive[std::size_t(s)])
            continue;
        const InventoryListModel& r = records[s];
        keys.clear();
        // Barcode and item are cut up separately, so no trigram spans the two.
        addTrigrams(r.barcode, buffer, keys);
        addTrigrams(r.item, buffer, keys);
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        part.add(std::int32_t(s), keys);
    }
    return part;
}

}  // namespace

ProductTextIndex ProductTextIndex::build(const QList<InventoryListModel>& records, const std::vector<char>& alive)
{
    constexpr qsizetype kPartSlots = 8192;
    const qsizetype count = std::min<qsizetype>(records.size(), qsizetype(alive.size()));
    const qsizetype threads = qsizetype(workerThreads());
    // One part per full 8192 slots, within 1 and the thread count: 20000 slots make two parts when
    // two threads or more are available.
    const qsizetype parts = std::clamp<qsizetype>(count / kPartSlots, 1, threads);

    std::vector<TrigramRun> built(static_cast<std::size_t>(parts));
    {
        onThreads(std::size_t(parts), [&](std::size_t p) {
            const qsizetype at = qsizetype(p);
            // Neighbouring parts share a bound, so the ranges leave no slot out and take none
            // twice. Each task writes its own element, so no lock is needed.
            built[p] = indexRun(records, alive, count * at / parts, count * (at + 1) / parts);
        });
    }

    // The parts' lists joined trigram by trigram, in the order of the slots: the first gap of
    // each part counted again from the last slot of the parts before.
    ProductTextIndex index;
    index.m_covered = std::int32_t(count);
    std::size_t bytes = 0;
    std::vector<std::vector<std::uint32_t>> byKey(built.size());
    for (std::size_t p = 0; p < built.size(); ++p) {
        const TrigramRun& part = built[p];
        for (const std::vector<std::uint8_t>& g : part.gaps)
            bytes += g.size() + 4;
        std::vector<std::uint32_t>& order = byKey[p];
        order.resize(part.keys.size());
        for (std::uint32_t t = 0; t < order.size(); ++t)
            order[t] = t;
        std::sort(order.begin(), order.end(), [&part](std::uint32_t a, std::uint32_t b) {
            return part.keys[a] < part.keys[b];
        });
    }
    index.m_gaps.reserve(bytes);
    std::vector<std::size_t> at(built.size(), 0);
    for (;;) {
        // Each round takes the smallest key still waiting in any part and joins its lists; at[p]
        // moves on only in the parts that hold it.
        std::uint64_t key = TrigramRun::kFree;
        for (std::size_t p = 0; p < built.size(); ++p)
            if (at[p] < byKey[p].size())
                key = std::min(key, built[p].keys[byKey[p][at[p]]]);
        if (key == TrigramRun::kFree)
            break;
        index.m_keys.push_back(key);
        index.m_start.push_back(std::uint32_t(index.m_gaps.size()));
        std::uint32_t total = 0;
        std::int32_t before = -1;
        for (std::size_t p = 0; p < built.size(); ++p) {
            if (at[p] >= byKey[p].size())
                continue;
            const std::uint32_t t = byKey[p][at[p]];
            const TrigramRun& part = built[p];
            if (part.keys[t] != key)
                continue;
            const std::uint8_t* g = part.gaps[t].data();
            // Stored gaps count from -1, hence the minus 1. If the part before ended at slot 7 and
            // this one starts with gap 11, first is 10 and the gap written is 3. The bytes after
            // it are relative to that slot and are copied unchanged.
            const std::int32_t first = std::int32_t(takeGap(g)) - 1;
            putGap(index.m_gaps, std::uint32_t(first - before));
            index.m_gaps.insert(index.m_gaps.end(), g, part.gaps[t].data() + part.gaps[t].size());
            before = part.last[t];
            total += part.count[t];
            ++at[p];
        }
        index.m_count.push_back(total);
    }
    // A closing entry, so that the last term's list also ends at m_start[term + 1].
    index.m_start.push_back(std::uint32_t(index.m_gaps.size()));
    index.m_gaps.shrink_to_fit();
    index.m_keys.shrink_to_fit();
    index.m_start.shrink_to_fit();
    index.m_count.shrink_to_fit();
    return index;
}

template <class Visit>
void ProductTextIndex::forEachSlot(std::size_t term, Visit visit) const
{
    const std::uint8_t* p = m_gaps.data() + m_start[term];
    const std::uint8_t* end = m_gaps.data() + m_start[term + 1];
    std::int32_t slot = -1;
    while (p < end) {
        slot += std::int32_t(takeGap(p));
        visit(slot);
    }
}

std::ptrdiff_t ProductTextIndex::termOf(std::uint64_t key) const
{
    const auto it = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    return it == m_keys.end() || *it != key ? -1 : it - m_keys.begin();
}

// The piece must be lower-cased as the texts were. Slots come out ascending, each once; on false
// they may include products without the piece.
bool ProductTextIndex::find(QStringView folded, std::vector<std::int32_t>& found) const
{
    found.clear();
    const qsizetype n = folded.size();
    if (n == 0 || m_keys.empty())
        return true;
    const char16_t* p = folded.utf16();
    // Up to three units, one trigram proves the match. A longer piece needs a check: "abcd" asks
    // for abc and bcd, which "abc bcd" holds too. U+FFFF could match mere padding.
    const bool exact = n <= 3 && !folded.contains(QChar(kEnd));

    if (n <= 2) {
        // Every trigram the piece heads.
        const std::uint64_t low = n == 1 ? keyOf(p[0], 0, 0) : keyOf(p[0], p[1], 0);
        // The bound is exclusive: for two units it is the next value of the second unit, so any
        // third unit falls inside, the padding included.
        const std::uint64_t high = n == 1 ? (std::uint64_t(p[0]) + 1) << 32 : low + 0x10000;
        const auto first = std::size_t(std::lower_bound(m_keys.begin(), m_keys.end(), low) - m_keys.begin());
        const auto last = std::size_t(std::lower_bound(m_keys.begin(), m_keys.end(), high) - m_keys.begin());
        if (last - first == 1) {
            found.reserve(m_count[first]);
            forEachSlot(first, [&found](std::int32_t s) { found.push_back(s); });
            return exact;
        }
        // A product may be in several of these lists. One bit per slot removes the repeats and
        // gives ascending order without a sort: slot 70 is bit 6 of word 1.
        std::vector<std::uint64_t> marks((std::size_t(m_covered) + 63) / 64, 0);
        for (std::size_t t = first; t < last; ++t)
            forEachSlot(t, [&marks](std::int32_t s) { marks[std::size_t(s) >> 6] |= std::uint64_t(1) << (s & 63); });
        for (std::size_t w = 0; w < marks.size(); ++w) {
            for (std::uint64_t bits = marks[w]; bits; bits &= bits - 1)
                found.push_back(std::int32_t(w * 64 + std::size_t(__builtin_ctzll(bits))));
        }
        return exact;
    }

    // Every trigram of the piece, the rarest first.
    std::vector<std::size_t> terms;
    for (qsizetype i = 0; i + 2 < n; ++i) {
        const std::ptrdiff_t t = termOf(keyOf(p[i], p[i + 1], p[i + 2]));
        // No indexed text holds this trigram, so none holds the piece, and the empty result is
        // exact at any length.
        if (t < 0)
            return true;
        terms.push_back(std::size_t(t));
    }
    // The tie-break by term puts repeats side by side for unique(): "aaaa" yields the same term
    // twice.
    std::sort(terms.begin(), terms.end(), [this](std::size_t a, std::size_t b) {
        return m_count[a] != m_count[b] ? m_count[a] < m_count[b] : a < b;
    });
    terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
    found.reserve(m_count[terms.front()]);
    forEachSlot(terms.front(), [&found](std::int32_t s) { found.push_back(s); });
    // Intersects in place, both lists ascending. kept never passes r, so no slot is overwritten
    // before it is compared.
    for (std::size_t j = 1; j < terms.size() && !found.empty(); ++j) {
        std::size_t kept = 0;
        std::size_t r = 0;
        forEachSlot(terms[j], [&](std::int32_t s) {
            while (r < found.size() && found[r] < s)
                ++r;
            if (r < found.size() && found[r] == s) {
                found[kept++] = s;
                ++r;
            }
        });
        found.resize(kept);
    }
    return exact;
}

std::size_t ProductTextIndex::bytes() const
{
    // Counts capacity, the memory held, rather than the elements in use.
    return sizeof(*this) + m_keys.capacity() * sizeof(std::uint64_t) + m_start.capacity() * sizeof(std::uint32_t)
        + m_count.capacity() * sizeof(std::uint32_t) + m_gaps.capacity();
}

}  // namespace nv
