#pragma once

#include <QList>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nv {

struct InventoryListModel;

// Which products' barcode or item, lower-cased (QString::toLower), holds a piece of text: the
// type-ahead's index. Each lower-cased barcode and item gives its trigrams of UTF-16 code units,
// the text followed by two end marks, so that every piece of one or two units heads a trigram
// too; each trigram keeps the slots of the products that hold it, ascending, as byte-coded
// gaps. A piece of one to three units is then answered from the index alone, a longer one from
// the products that hold all of its trigrams, each still to be checked.
//
// Built once over a catalogue's records and then only read (from any thread).
class ProductTextIndex {
public:
    ProductTextIndex() = default;

    // Over the slots [0, records.size()) whose `alive` mark is set, on several threads for a
    // long list.
    static ProductTextIndex build(const QList<InventoryListModel>& records, const std::vector<char>& alive);

    // The slots it was built over: [0, coveredSlots()).
    std::int32_t coveredSlots() const { return m_covered; }

    // The slots whose lower-cased barcode or item may hold `folded` (lower-cased already, not
    // empty), ascending, into `found`. True when every one of them holds it; false when each is
    // still to be checked against its texts.
    bool find(QStringView folded, std::vector<std::int32_t>& found) const;

    // What it holds in memory, in bytes.
    std::size_t bytes() const;
    std::size_t trigramCount() const { return m_keys.size(); }

private:
    template <class Visit>
    void forEachSlot(std::size_t term, Visit visit) const;
    std::ptrdiff_t termOf(std::uint64_t key) const;

    std::int32_t m_covered = 0;
    std::vector<std::uint64_t> m_keys;   // the trigrams, ascending
    std::vector<std::uint32_t> m_start;  // by trigram: where its slots begin in m_gaps; one more at the end
    std::vector<std::uint32_t> m_count;  // by trigram: how many slots it has
    std::vector<std::uint8_t> m_gaps;    // each slot less the one before it (-1 before the first), 7 bits a byte
};

}  // namespace nv
