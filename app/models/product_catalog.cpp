/*
 * Holds the products in numbered slots and keeps their order as a separate list of slots, so
 * sorting moves numbers and not records. The stock and drawer views show either that whole order
 * or a filtered slot list of their own. Lookups and searches use indexes built on first use or
 * ahead of time by prepareIndexes, then patched or dropped as products change. Searches answer
 * with slots, which setStockList and setDrawerProducts accept. m_revision rises with changes to
 * the list, its order or its views; m_storeId is renewed when the slots get new meanings.
 */
#include "models/product_catalog.h"
#include "models/on_threads.h"

#include "models/inventory_list_model.h"
#include "models/product_text_index.h"

#include <QSet>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

namespace nv {

namespace {

// Lower-cases one UTF-16 unit. ASCII takes the short path: 'A' is 65 and becomes 97. A result that
// doesn't fit in one unit leaves the unit as it was.
char16_t lowerUnit(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    const char32_t lower = QChar::toLower(char32_t(c));
    return lower <= 0xFFFF ? char16_t(lower) : c;
}

// Whether `text` in lower case holds `folded` (lower case already): the searches' "contains in
// any case" without making a lower-case copy of every text they look at.
bool holdsFolded(QStringView text, QStringView folded)
{
    const qsizetype n = folded.size();
    if (n == 0)
        return true;
    const char16_t first = folded[0].unicode();
    // When `folded` is longer than `text`, last is negative and the loop doesn't run, so the
    // answer is false.
    for (qsizetype i = 0, last = text.size() - n; i <= last; ++i) {
        if (lowerUnit(text[i].unicode()) != first)
            continue;
        qsizetype j = 1;
        while (j < n && lowerUnit(text[i + j].unicode()) == folded[j].unicode())
            ++j;
        if (j == n)
            return true;
    }
    return false;
}

// What QString::toLower(text).contains(folded) answers, without the lower-case copy for a
// text in ASCII, which lower-cases unit by unit.
bool lowerHolds(const QString& text, QStringView folded)
{
    // One unit outside ASCII sends the whole text through toLower, because full lower-casing can
    // change a text's length and a comparison unit by unit would then miss matches.
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return text.toLower().contains(folded);
    }
    return holdsFolded(text, folded);
}

// Numbers start at 1 and don't repeat between catalogues; the counter is atomic, so catalogues may
// be made on different threads.
quint64 newStoreId()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

}  // namespace

// --- ProductView ---------------------------------------------------------------------------

qsizetype ProductView::size() const
{
    return m_all ? qsizetype(m_catalog->m_order.size()) : qsizetype(m_slots.size());
}

ProductSlot ProductView::slotAt(qsizetype index) const
{
    return m_all ? m_catalog->m_order[std::size_t(index)] : m_slots[std::size_t(index)];
}

InventoryListModel& ProductView::at(qsizetype index)
{
    return m_catalog->m_records[slotAt(index)];
}

const InventoryListModel& ProductView::at(qsizetype index) const
{
    return m_catalog->m_records[slotAt(index)];
}

// A negative, unknown or removed slot gives -1, so the -1 of slotOfProductId can be passed
// straight in.
qsizetype ProductView::indexOfSlot(ProductSlot slot) const
{
    if (slot < 0 || std::size_t(slot) >= m_catalog->m_alive.size() || !m_catalog->m_alive[std::size_t(slot)])
        return -1;
    // The whole list answers from the position table. A filtered view may have an order of its
    // own, so it is searched from the front.
    if (m_all) {
        m_catalog->ensurePositions();
        return m_catalog->m_position[std::size_t(slot)];
    }
    const auto it = std::find(m_slots.begin(), m_slots.end(), slot);
    return it == m_slots.end() ? -1 : qsizetype(it - m_slots.begin());
}

qsizetype ProductView::indexOfProductId(const QString& productId) const
{
    return indexOfSlot(m_catalog->slotOfProductId(productId));
}

// Copies the records in the order the view shows them; later changes to the catalogue don't reach
// the returned list.
QList<InventoryListModel> ProductView::toList() const
{
    QList<InventoryListModel> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i));
    return out;
}

// --- ProductCatalog ------------------------------------------------------------------------

ProductCatalog::ProductCatalog()
    : m_storeId(newStoreId())
{}

// The lookup maps, positions and folded texts are left for the copy to build when needed. The text
// index is immutable and can be shared, but m_textChanged must come with it, since it names the
// slots the index no longer describes. The copy takes a new store id because its slots can part
// from the other's with the next insertion.
ProductCatalog::ProductCatalog(const ProductCatalog& other)
    : m_records(other.m_records),
      m_alive(other.m_alive),
      m_order(other.m_order),
      m_textIndex(other.m_textIndex),
      m_textChanged(other.m_textChanged),
      m_inItemOrder(other.m_inItemOrder),
      m_revision(other.m_revision),
      m_storeId(newStoreId())
{
    // Field by field and without m_catalog: a view has to go on reading the catalogue it belongs
    // to.
    m_stock.m_all = other.m_stock.m_all;
    m_stock.m_ownOrder = other.m_stock.m_ownOrder;
    m_stock.m_slots = other.m_stock.m_slots;
    m_drawer.m_all = other.m_drawer.m_all;
    m_drawer.m_ownOrder = other.m_drawer.m_ownOrder;
    m_drawer.m_slots = other.m_drawer.m_slots;
}

ProductCatalog& ProductCatalog::operator=(const ProductCatalog& other)
{
    if (this != &other) {
        // The copy is complete before anything here is replaced, and the move assignment then sets
        // the revision.
        ProductCatalog copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ProductCatalog::ProductCatalog(ProductCatalog&& other) noexcept
{
    // takeFrom leaves other's containers moved from, so clear has to follow: it makes its records,
    // order and views agree again, empty and under a new store id.
    takeFrom(other);
    m_revision = other.m_revision;
    other.clear();
}

ProductCatalog& ProductCatalog::operator=(ProductCatalog&& other) noexcept
{
    if (this != &other) {
        // Above both counters, so a reader that remembers either number sees a change: 7 here and
        // 3 there give 8.
        const quint64 revision = std::max(m_revision, other.m_revision) + 1;
        takeFrom(other);
        m_revision = revision;
        other.clear();
    }
    return *this;
}

// Records, order, views and the indexes built for them: the slots stay what they were.
void ProductCatalog::takeFrom(ProductCatalog& other) noexcept
{
    m_records = std::move(other.m_records);
    m_alive = std::move(other.m_alive);
    m_order = std::move(other.m_order);
    for (auto [to, from] : {std::pair{&m_stock, &other.m_stock}, std::pair{&m_drawer, &other.m_drawer}}) {
        to->m_all = from->m_all;
        to->m_ownOrder = from->m_ownOrder;
        to->m_slots = std::move(from->m_slots);
    }
    // The flags move along with the data they vouch for. Left true in `other`, they would promise
    // maps that are no longer there.
    m_indexed = std::exchange(other.m_indexed, false);
    m_byId = std::move(other.m_byId);
    m_byBarcode = std::move(other.m_byBarcode);
    m_positioned = std::exchange(other.m_positioned, false);
    m_position = std::move(other.m_position);
    m_foldedReady = std::exchange(other.m_foldedReady, false);
    m_foldedItem = std::move(other.m_foldedItem);
    m_foldedBarcode = std::move(other.m_foldedBarcode);
    m_textIndex = std::move(other.m_textIndex);
    m_textChanged = std::move(other.m_textChanged);
    m_inItemOrder = std::exchange(other.m_inItemOrder, false);
    m_storeId = other.m_storeId;
}

// Builds the lookup and text indexes in advance, so that the first lookup or search doesn't pay
// for them. The folded texts are not among them; ensureFolded still makes those on demand.
void ProductCatalog::prepareIndexes(bool sortByItemFirst)
{
    if (m_records.size() < 8192) {
        if (sortByItemFirst)
            sortByItem();
        ensureIndexes();
        ensureTextIndex();
        return;
    }
    // Side by side: they only read the records, and write apart. The text index is over the
    // slots, whatever the order, so it is built while the order is settled.
    std::thread text([this] { ensureTextIndex(); });
    // Sorting comes before the maps below, because those are filled by walking m_order.
    if (sortByItemFirst)
        sortByItem();
    // Positions are settled before the second thread starts. The ids and barcodes then fill
    // separate maps, and m_indexed is set only after the join, when both are complete.
    if (!m_indexed) {
        ensurePositions();
        std::thread barcodes([this] { indexBarcodes(); });
        indexIds();
        barcodes.join();
        m_indexed = true;
    }
    text.join();
}

// Builds over all slots at once. Later edits don't rebuild the index: suggestions makes up for
// them with m_textChanged, m_alive and a scan of the newer slots.
void ProductCatalog::ensureTextIndex() const
{
    if (!m_textIndex)
        m_textIndex = std::make_shared<const ProductTextIndex>(ProductTextIndex::build(m_records, m_alive));
}

const ProductTextIndex& ProductCatalog::textIndex() const
{
    ensureTextIndex();
    return *m_textIndex;
}

bool ProductCatalog::holds(ProductSlot slot) const
{
    return slot >= 0 && std::size_t(slot) < m_alive.size() && m_alive[std::size_t(slot)];
}

// The binary search relies on updateProduct keeping m_textChanged sorted by slot.
bool ProductCatalog::textChangedSinceIndex(ProductSlot slot) const
{
    return !m_textChanged.empty() && std::binary_search(m_textChanged.begin(), m_textChanged.end(), slot);
}

ProductCatalog::~ProductCatalog() = default;

// Drops what depends on order or on record texts. The text index stays, because it goes by slot
// and suggestions corrects its answers; only replaceAll throws it away.
void ProductCatalog::invalidateIndexes()
{
    m_indexed = false;
    m_byId.clear();
    m_byBarcode.clear();
    m_positioned = false;
    m_position.clear();
    m_foldedReady = false;
    m_foldedItem.clear();
    m_foldedBarcode.clear();
}

// Starts a new store: slot i is record i, every slot is alive and the order is 0, 1, 2 and so on.
// Slots kept from before now mean other records, so the filters and the text index go too and the
// store id changes.
void ProductCatalog::replaceAll(QList<InventoryListModel> records)
{
    m_records = std::move(records);
    const std::size_t n = std::size_t(m_records.size());
    m_alive.assign(n, 1);
    m_order.resize(n);
    std::iota(m_order.begin(), m_order.end(), ProductSlot(0));
    for (ProductView* v : {&m_stock, &m_drawer}) {
        v->m_all = true;
        v->m_ownOrder = false;
        v->m_slots.clear();
    }
    invalidateIndexes();
    m_textIndex.reset();
    m_textChanged.clear();
    m_inItemOrder = false;
    m_storeId = newStoreId();
    ++m_revision;
}

void ProductCatalog::clear()
{
    replaceAll({});
}

qsizetype ProductCatalog::size() const
{
    return qsizetype(m_order.size());
}

// Const, yet it fills the caches and takes no lock, so first calls from two threads must not
// overlap.
void ProductCatalog::ensureIndexes() const
{
    if (m_indexed)
        return;
    ensurePositions();
    indexIds();
    indexBarcodes();
    m_indexed = true;
}

// In list order, so the first of a shared key is the first in the list.
void ProductCatalog::indexIds() const
{
    m_byId.clear();
    m_byId.reserve(qsizetype(m_order.size()));
    for (ProductSlot slot : m_order) {
        const InventoryListModel& r = m_records[slot];
        if (!m_byId.contains(r.productId))
            m_byId.insert(r.productId, slot);
    }
}

// Unlike ids, a barcode keeps all its slots, which lets slotOfBarcode choose again after a sort
// without rebuilding the map.
void ProductCatalog::indexBarcodes() const
{
    m_byBarcode.clear();
    m_byBarcode.reserve(qsizetype(m_order.size()));
    for (ProductSlot slot : m_order)
        m_byBarcode[m_records[slot].barcode].push_back(slot);
}

// The inverse of m_order: with the order 2, 0, 1 slot 2 gets position 0, slot 0 gets 1 and slot 1
// gets 2. Removed slots keep -1.
void ProductCatalog::ensurePositions() const
{
    if (m_positioned)
        return;
    m_position.assign(m_alive.size(), -1);
    for (std::size_t i = 0; i < m_order.size(); ++i)
        m_position[std::size_t(m_order[i])] = qsizetype(i);
    m_positioned = true;
}

// Lower-case copies of item and barcode, indexed by slot, so that a search doesn't fold each text
// again. Removed slots keep an empty entry to hold the numbering.
void ProductCatalog::ensureFolded() const
{
    if (m_foldedReady)
        return;
    m_foldedItem.resize(m_alive.size());
    m_foldedBarcode.resize(m_alive.size());
    for (std::size_t s = 0; s < m_alive.size(); ++s) {
        if (!m_alive[s])
            continue;
        const InventoryListModel& r = m_records[qsizetype(s)];
        m_foldedItem[s] = r.item.toLower();
        m_foldedBarcode[s] = r.barcode.toLower();
    }
    m_foldedReady = true;
}

ProductSlot ProductCatalog::slotOfProductId(const QString& productId) const
{
    ensureIndexes();
    const auto it = m_byId.constFind(productId);
    return it == m_byId.cend() ? -1 : it.value();
}

ProductSlot ProductCatalog::slotOfBarcode(const QString& barcode) const
{
    ensureIndexes();
    const auto it = m_byBarcode.constFind(barcode);
    if (it == m_byBarcode.cend() || it->empty())
        return -1;
    // The members stand in the order the list had when the map was filled or extended. A sort
    // since then may have changed which comes first, so the positions decide.
    const std::vector<ProductSlot>& members = it.value();
    if (members.size() == 1)
        return members.front();
    // Shared barcodes: the first in the current list order.
    ensurePositions();
    return *std::min_element(members.begin(), members.end(), [this](ProductSlot a, ProductSlot b) {
        return m_position[std::size_t(a)] < m_position[std::size_t(b)];
    });
}

InventoryListModel* ProductCatalog::byProductId(const QString& productId)
{
    // Through the non-const list, so a copy's records are its own before they change.
    const ProductSlot slot = slotOfProductId(productId);
    return slot < 0 ? nullptr : &m_records[slot];
}

const InventoryListModel* ProductCatalog::byProductId(const QString& productId) const
{
    const ProductSlot slot = slotOfProductId(productId);
    return slot < 0 ? nullptr : &m_records[slot];
}

InventoryListModel* ProductCatalog::byBarcode(const QString& barcode)
{
    const ProductSlot slot = slotOfBarcode(barcode);
    return slot < 0 ? nullptr : &m_records[slot];
}

const InventoryListModel* ProductCatalog::byBarcode(const QString& barcode) const
{
    const ProductSlot slot = slotOfBarcode(barcode);
    return slot < 0 ? nullptr : &m_records[slot];
}

// A new productId, item or barcode set through this reference doesn't reach the indexes;
// updateProduct is the way that keeps them in step.
InventoryListModel& ProductCatalog::at(ProductSlot slot)
{
    return m_records[slot];
}

const InventoryListModel& ProductCatalog::at(ProductSlot slot) const
{
    return m_records[slot];
}

// Puts a new product at the head of the list. A product whose id is already listed is updated
// where it stands and not moved; an empty id is not looked up, so such products are always added.
ProductSlot ProductCatalog::insertFront(InventoryListModel product)
{
    if (!product.productId.isEmpty() && slotOfProductId(product.productId) >= 0) {
        updateProduct(product);
        return slotOfProductId(product.productId);
    }
    // The record goes to the end of the store and only its slot to the front of the order, so
    // existing slots keep their meaning. Whole-list views show it at once, filtered views don't.
    const ProductSlot slot = ProductSlot(m_records.size());
    m_records.append(std::move(product));
    m_alive.push_back(1);
    m_order.insert(m_order.begin(), slot);
    m_inItemOrder = false;
    // Every product moved down by one place, so the stored positions no longer hold.
    invalidateIndexes();
    ++m_revision;
    return slot;
}

// Treats known and empty ids as insertFront does, but since a product at the end shifts no other,
// the indexes already built are extended and not dropped.
ProductSlot ProductCatalog::append(InventoryListModel product)
{
    if (!product.productId.isEmpty() && slotOfProductId(product.productId) >= 0) {
        updateProduct(product);
        return slotOfProductId(product.productId);
    }
    const ProductSlot slot = ProductSlot(m_records.size());
    m_records.append(std::move(product));
    m_alive.push_back(1);
    m_order.push_back(slot);
    m_inItemOrder = false;
    // m_position has one entry per slot, so the pushed entry lands at the new slot's index. The
    // fourth product gets position 3.
    if (m_positioned)
        m_position.push_back(qsizetype(m_order.size()) - 1);
    // An id already in the map keeps its earlier slot, while a barcode gains one more member. The
    // text index is not touched: the slot lies past coveredSlots, where suggestions looks by
    // itself.
    if (m_indexed) {
        const InventoryListModel& r = m_records[slot];
        if (!m_byId.contains(r.productId))
            m_byId.insert(r.productId, slot);
        m_byBarcode[r.barcode].push_back(slot);
    }
    if (m_foldedReady) {
        m_foldedItem.push_back(m_records[slot].item.toLower());
        m_foldedBarcode.push_back(m_records[slot].barcode.toLower());
    }
    ++m_revision;
    return slot;
}

// Replaces the record with the same productId and keeps its slot and place in the list. Returns
// false, with nothing changed, when the id is not listed.
bool ProductCatalog::updateProduct(const InventoryListModel& product)
{
    const ProductSlot slot = slotOfProductId(product.productId);
    if (slot < 0)
        return false;
    InventoryListModel& r = m_records[slot];
    const bool rekey = r.barcode != product.barcode;
    // Only slots the text index covers need marking; newer ones are compared directly anyway. The
    // slot is inserted in sorted place and once, however often the product changes.
    if ((rekey || r.item != product.item) && m_textIndex && slot < m_textIndex->coveredSlots()) {
        const auto at = std::lower_bound(m_textChanged.begin(), m_textChanged.end(), slot);
        if (at == m_textChanged.end() || *at != slot)
            m_textChanged.insert(at, slot);
    }
    if (r.item != product.item)
        m_inItemOrder = false;
    // The basket quantity belongs to the counter and not to the incoming record, so it is carried
    // over the assignment.
    const double picked = r.pickedQty;
    r = product;
    r.pickedQty = picked;
    // The slot is filed under its old barcode, so the maps are dropped and refilled at the next
    // lookup. Positions stay, because the order didn't change.
    if (rekey) {
        m_indexed = false;
        m_byId.clear();
        m_byBarcode.clear();
    }
    if (m_foldedReady) {
        m_foldedItem[std::size_t(slot)] = r.item.toLower();
        m_foldedBarcode[std::size_t(slot)] = r.barcode.toLower();
    }
    ++m_revision;
    return true;
}

// Takes the product out of the order and out of filtered views, but leaves its slot in place so
// that the numbers of the others don't shift. The text index may still name the slot; suggestions
// filters it by m_alive. An item order stays valid, since removal doesn't swap anything.
bool ProductCatalog::removeProduct(const QString& productId)
{
    const ProductSlot slot = slotOfProductId(productId);
    if (slot < 0)
        return false;
    m_alive[std::size_t(slot)] = 0;
    m_order.erase(std::find(m_order.begin(), m_order.end(), slot));
    for (ProductView* v : {&m_stock, &m_drawer}) {
        auto it = std::find(v->m_slots.begin(), v->m_slots.end(), slot);
        if (it != v->m_slots.end())
            v->m_slots.erase(it);
    }
    // The record stays in the store (slots are stable) but is emptied.
    m_records[slot] = InventoryListModel();
    invalidateIndexes();
    ++m_revision;
    return true;
}

namespace {

// std::stable_sort's order; a long list in parts side by side, then merged pair by pair (a merge
// takes the earlier part's element first among equals, so the order stays stable).
template <class T, class Less>
void stableSort(std::vector<T>& items, const Less& less)
{
    constexpr std::size_t kPartItems = 16384;
    // A part has at least 16384 items, so under 32768 the plain sort runs. On a machine with three
    // threads or more, 50000 items make three parts.
    const std::size_t parts =
        std::min(workerThreads(), items.size() / kPartItems);
    if (parts < 2) {
        std::stable_sort(items.begin(), items.end(), less);
        return;
    }
    // The part borders: 50000 items in three parts give 0, 16666, 33333 and 50000, so the parts
    // differ by one item at most.
    std::vector<std::size_t> bounds(parts + 1);
    for (std::size_t p = 0; p <= parts; ++p)
        bounds[p] = items.size() * p / parts;
    onThreads(parts, [&](std::size_t p) {
        std::stable_sort(items.begin() + std::ptrdiff_t(bounds[p]), items.begin() + std::ptrdiff_t(bounds[p + 1]), less);
    });
    std::vector<T> merged(items.size());
    // Each round merges neighbouring parts from items into merged. With three parts the first
    // round joins 0 to 33333 and copies the rest over, and the second joins the two that remain.
    while (bounds.size() > 2) {
        const std::size_t pairs = (bounds.size() - 1) / 2;
        onThreads(pairs, [&](std::size_t i) {
            const auto at = [](std::vector<T>& v, std::size_t n) { return v.begin() + std::ptrdiff_t(n); };
            std::merge(at(items, bounds[2 * i]), at(items, bounds[2 * i + 1]), at(items, bounds[2 * i + 1]),
                       at(items, bounds[2 * i + 2]), at(merged, bounds[2 * i]), less);
        });
        // An odd part at the end stays as it is.
        if ((bounds.size() - 1) % 2)
            std::copy(items.begin() + std::ptrdiff_t(bounds[bounds.size() - 2]), items.end(),
                      merged.begin() + std::ptrdiff_t(bounds[bounds.size() - 2]));
        // Every second border survives a round. With an odd number of parts the end is not among
        // them and is added: 0, 33333, 50000.
        std::vector<std::size_t> next;
        for (std::size_t i = 0; i < bounds.size(); i += 2)
            next.push_back(bounds[i]);
        if (next.back() != items.size())
            next.push_back(items.size());
        bounds = std::move(next);
        // The merged round becomes the input of the next, and the old buffer its target.
        items.swap(merged);
    }
}

// Sorts members by a text of their records in code-unit order, stable. The first eight code
// units of each text, packed so that integer order is code-unit order, settle most
// comparisons without reaching the texts themselves.
template <class Key>
void sortByText(std::vector<ProductSlot>& members, const QList<InventoryListModel>& records, Key key, bool descending)
{
    // The text itself is seen through a view, so a comparison past the heads does not reach
    // into the records.
    struct Entry {
        // Four UTF-16 units in each word, the first in the highest bits.
        quint64 head0;
        quint64 head1;
        QStringView text;
        ProductSlot slot;
    };
    std::vector<Entry> entries;
    entries.reserve(members.size());
    for (ProductSlot slot : members) {
        // The key has to return a reference into the record, because the entry keeps only a view
        // of the text for as long as the sort runs.
        const QString& text = key(records[slot]);
        // Unit i goes into word i / 4: unit 0 is shifted by 48, unit 3 by 0, and unit 5 by 32 in
        // the second word. "AB" gives 0x0041004200000000. The zero padding of a short text never
        // puts it after a longer one that begins with it.
        quint64 head[2] = {0, 0};
        const qsizetype n = std::min<qsizetype>(text.size(), 8);
        for (qsizetype i = 0; i < n; ++i)
            head[i / 4] |= quint64(text.at(i).unicode()) << (48 - 16 * (i % 4));
        entries.push_back({head[0], head[1], QStringView(text), slot});
    }
    // Equal heads don't mean equal texts, as anything past the eighth unit is not in them, so the
    // full texts settle the tie.
    const auto less = [&](const Entry& a, const Entry& b) {
        if (a.head0 != b.head0)
            return a.head0 < b.head0;
        if (a.head1 != b.head1)
            return a.head1 < b.head1;
        return a.text < b.text;
    };
    // Swapping the arguments, and not reversing the result, keeps equal texts in their earlier
    // order when descending too.
    if (descending)
        stableSort(entries, [&](const Entry& a, const Entry& b) { return less(b, a); });
    else
        stableSort(entries, less);
    for (std::size_t i = 0; i < entries.size(); ++i)
        members[i] = entries[i].slot;
}

}  // namespace

void ProductCatalog::sortByItem()
{
    // Each opening of the Purchase tab sorts a list that the loader or the last opening sorted
    // already, which a stable sort would leave as it is.
    if (m_inItemOrder)
        return;
    // A const reference, so that indexing it doesn't detach a list shared with a copy.
    const QList<InventoryListModel>& records = m_records;
    const auto byItem = [&records](ProductSlot a, ProductSlot b) { return records[a].item < records[b].item; };
    // Set before the check, since the list is in item order on both ways out. An order that was
    // right already leaves the positions and the revision alone.
    m_inItemOrder = true;
    if (std::is_sorted(m_order.begin(), m_order.end(), byItem))
        return;
    sortByText(
        m_order, m_records, [](const InventoryListModel& r) -> const QString& { return r.item; }, false);
    afterOrderChanged();
}

void ProductCatalog::sortStockList(StockSort sort)
{
    // With no filter the stock list is the catalogue's own order, so sorting it reorders the
    // drawer as well. With a filter only the view's slots move.
    std::vector<ProductSlot>& members = m_stock.m_all ? m_order : m_stock.m_slots;
    switch (sort) {
    case StockSort::ItemAscending:
    case StockSort::ItemDescending:
        sortByText(
            members,
            m_records,
            [](const InventoryListModel& r) -> const QString& { return r.item; },
            sort == StockSort::ItemDescending);
        break;
    case StockSort::ExpiryDescending:
        sortByText(
            members, m_records, [](const InventoryListModel& r) -> const QString& { return r.expiryDate; }, true);
        break;
    case StockSort::CategoryDescending:
        sortByText(
            members, m_records, [](const InventoryListModel& r) -> const QString& { return r.categoryName; }, true);
        break;
    }
    if (m_stock.m_all) {
        // The same stable sort by item as sortByItem's.
        m_inItemOrder = sort == StockSort::ItemAscending;
        afterOrderChanged();
        return;
    }
    // Marks the filtered list as sorted by the user's choice, so that restrictViews doesn't put it
    // back into catalogue order.
    m_stock.m_ownOrder = true;
    ++m_revision;
}

void ProductCatalog::afterOrderChanged()
{
    // Positions must be rebuilt before restrictViews, which sorts the filtered views by them. The
    // id and barcode maps hold slots, not places, and are kept.
    m_positioned = false;
    ensurePositions();
    restrictViews();
    ++m_revision;
}

void ProductCatalog::restrictViews()
{
    // Filtered views keep the catalogue's relative order.
    for (ProductView* v : {&m_stock, &m_drawer}) {
        if (v->m_all || v->m_ownOrder)
            continue;
        std::stable_sort(v->m_slots.begin(), v->m_slots.end(), [this](ProductSlot a, ProductSlot b) {
            return m_position[std::size_t(a)] < m_position[std::size_t(b)];
        });
    }
}

// A null pointer means the whole list, which is not the same as an empty one: that shows nothing.
// The slots are shown in the order given, and a new filter gives up any order chosen for the last.
void ProductCatalog::showIn(ProductView& view, const std::vector<ProductSlot>* members)
{
    view.m_all = members == nullptr;
    view.m_ownOrder = false;
    view.m_slots = members ? *members : std::vector<ProductSlot>();
    ++m_revision;
}

void ProductCatalog::showAllInStockList()
{
    showIn(m_stock, nullptr);
}

void ProductCatalog::setStockList(const std::vector<ProductSlot>& members)
{
    showIn(m_stock, &members);
}

void ProductCatalog::showAllInDrawer()
{
    showIn(m_drawer, nullptr);
}

void ProductCatalog::setDrawerProducts(const std::vector<ProductSlot>& members)
{
    showIn(m_drawer, &members);
}

void ProductCatalog::dropFilters()
{
    showIn(m_stock, nullptr);
    showIn(m_drawer, nullptr);
}

// Tests the products in list order, so the result needs no sorting. Removed slots are not in
// m_order and never reach the predicate.
template <class Pred>
std::vector<ProductSlot> ProductCatalog::matching(Pred pred) const
{
    std::vector<ProductSlot> out;
    for (ProductSlot slot : m_order) {
        if (pred(slot))
            out.push_back(slot);
    }
    return out;
}

// Finds products whose barcode or item holds the text in any case, and returns the whole list for
// an empty text. The hits come from three groups that don't overlap: unchanged slots from the text
// index, slots edited since it was built, and slots added after it.
std::vector<ProductSlot> ProductCatalog::suggestions(QStringView text) const
{
    if (text.isEmpty())
        return m_order;
    ensureTextIndex();
    const QString folded = text.toString().toLower();
    const auto holdsText = [&](ProductSlot s) {
        const InventoryListModel& r = m_records[s];
        return lowerHolds(r.barcode, folded) || lowerHolds(r.item, folded);
    };
    std::vector<ProductSlot> found;
    // When find returns false its slots are only candidates, and each is checked against the
    // record's own texts.
    const bool exact = m_textIndex->find(folded, found);
    std::vector<ProductSlot> hits;
    hits.reserve(found.size());
    for (ProductSlot s : found) {
        if (m_alive[std::size_t(s)] && !textChangedSinceIndex(s) && (exact || holdsText(s)))
            hits.push_back(s);
    }
    // The index knows only the old texts of these slots, so they are left out above and compared
    // here by what they hold now.
    for (ProductSlot s : m_textChanged) {
        if (m_alive[std::size_t(s)] && holdsText(s))
            hits.push_back(s);
    }
    for (auto s = m_textIndex->coveredSlots(); std::size_t(s) < m_alive.size(); ++s) {
        if (m_alive[std::size_t(s)] && holdsText(s))
            hits.push_back(s);
    }
    return inListOrder(std::move(hits));
}

// Brings hits into list order by the cheaper way. Among 10000 products, 625 hits or more take the
// walk and 624 or fewer are sorted by position.
std::vector<ProductSlot> ProductCatalog::inListOrder(std::vector<ProductSlot> members) const
{
    // Many: a walk down the list; few: sorted by their places.
    if (members.size() * 16 >= m_order.size()) {
        std::vector<char> in(m_alive.size(), 0);
        for (ProductSlot s : members)
            in[std::size_t(s)] = 1;
        std::vector<ProductSlot> out;
        out.reserve(members.size());
        for (ProductSlot s : m_order) {
            if (in[std::size_t(s)])
                out.push_back(s);
        }
        return out;
    }
    ensurePositions();
    std::sort(members.begin(), members.end(), [this](ProductSlot a, ProductSlot b) {
        return m_position[std::size_t(a)] < m_position[std::size_t(b)];
    });
    return members;
}

// The item matches in any case, but the barcode only as typed: "ab" finds the item "Cab" and not
// the barcode "AB1".
std::vector<ProductSlot> ProductCatalog::searchHits(QStringView text) const
{
    ensureFolded();
    const QString folded = text.toString().toLower();
    return matching([&](ProductSlot s) {
        return m_foldedItem[std::size_t(s)].contains(folded) || m_records[s].barcode.contains(text);
    });
}

// Looks wider than searchHits, at rack code, category and expiry date as well. Those have no
// folded copies, so holdsFolded compares them in place.
std::vector<ProductSlot> ProductCatalog::drawerMatches(QStringView text) const
{
    ensureFolded();
    const QString folded = text.toString().toLower();
    return matching([&](ProductSlot s) {
        const InventoryListModel& r = m_records[s];
        return m_foldedItem[std::size_t(s)].contains(folded) || r.barcode.contains(text)
            || holdsFolded(r.rackCode, folded) || holdsFolded(r.categoryName, folded)
            || holdsFolded(r.expiryDate, folded);
    });
}

std::vector<ProductSlot> ProductCatalog::categoryMatches(QStringView text) const
{
    ensureFolded();
    const QString folded = text.toString().toLower();
    return matching([&](ProductSlot s) {
        return m_foldedItem[std::size_t(s)].contains(folded) || m_records[s].categoryName.toLower().contains(folded);
    });
}

// The category matches in any case and the expiry date as typed. Neither has a folded copy, so
// ensureFolded is not called.
std::vector<ProductSlot> ProductCatalog::cellMatches(QStringView text) const
{
    const QString folded = text.toString().toLower();
    return matching([&](ProductSlot s) {
        const InventoryListModel& r = m_records[s];
        return holdsFolded(r.categoryName, folded) || r.expiryDate.contains(text);
    });
}

// Each name once, in the order of its first product in the list. Empty names are skipped, and
// names that differ only in case count as different.
QStringList ProductCatalog::categoryNames() const
{
    QStringList out;
    QSet<QString> seen;
    for (ProductSlot slot : m_order) {
        const QString& name = m_records[slot].categoryName;
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            out.append(name);
        }
    }
    return out;
}

// Walks the order and not the store, as removed slots were emptied already and hold 0.
void ProductCatalog::clearPickedQuantities()
{
    for (ProductSlot slot : m_order)
        m_records[slot].pickedQty = 0.0;
    ++m_revision;
}

}  // namespace nv
