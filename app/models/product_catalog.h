#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace nv {

// Light on purpose (AppData holds a catalogue): code that reads the records includes
// "models/inventory_list_model.h".
struct InventoryListModel;
class ProductCatalog;
class ProductTextIndex;

// A product's place in the catalogue's store. It stays the same while the product lives, whatever
// the catalogue's order; -1 is no product.
using ProductSlot = std::int32_t;

// One ordered view of the catalogue's products: the item list, the stock list or the counter's
// drawer. A view holds no records, only their slots, so a change made through one view shows in
// all of them. A view either follows the catalogue's order (every product, in list order) or
// holds a subset that keeps the catalogue's relative order (a filter); sorting the catalogue
// reorders every view.
class ProductView {
public:
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }

    // The product at a position of this view (0 <= index < size()).
    InventoryListModel& at(qsizetype index);
    const InventoryListModel& at(qsizetype index) const;
    ProductSlot slotAt(qsizetype index) const;

    // Position of a product in this view, or -1. O(1) for a view that follows the catalogue,
    // O(size) for a filtered one.
    qsizetype indexOfSlot(ProductSlot slot) const;
    qsizetype indexOfProductId(const QString& productId) const;

    // True when the view is the catalogue's own list (every product, in list order).
    bool followsCatalog() const { return m_all; }
    // True when a filtered view was sorted on its own: it keeps that order when the
    // catalogue is sorted, until its members are set again.
    bool hasOwnOrder() const { return m_ownOrder; }

    // A copy of the records in view order (for writing them out).
    QList<InventoryListModel> toList() const;

    class const_iterator {
    public:
        using difference_type = std::ptrdiff_t;
        using value_type = InventoryListModel;
        using reference = const InventoryListModel&;
        using pointer = const InventoryListModel*;
        using iterator_category = std::forward_iterator_tag;
        const_iterator() = default;
        const_iterator(const ProductView* view, qsizetype index)
            : m_view(view),
              m_index(index)
        {}
        reference operator*() const { return m_view->at(m_index); }
        pointer operator->() const { return &m_view->at(m_index); }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_index;
            return old;
        }
        bool operator==(const const_iterator& o) const { return m_index == o.m_index; }
        bool operator!=(const const_iterator& o) const { return m_index != o.m_index; }

    private:
        const ProductView* m_view = nullptr;
        qsizetype m_index = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    friend class ProductCatalog;
    explicit ProductView(ProductCatalog* catalog)
        : m_catalog(catalog)
    {}
    ProductCatalog* m_catalog = nullptr;
    bool m_all = true;
    bool m_ownOrder = false;
    std::vector<ProductSlot> m_slots;  // only when !m_all; in catalogue order unless m_ownOrder
};

// The one product list of the program: every product record held once, found by its product id or
// its exact barcode in O(1), with the three ordered views the screens show. The catalogue's own
// order is the item list's order; the stock list and the drawer are views of it.
//
// Records may be changed in place through any view or lookup, except for their product id,
// barcode and item, which key the indexes: change those through updateProduct().
//
// Loading keeps the records as read (no copy); the indexes and the folded search texts are built
// on first use or by prepareIndexes(), so a load costs what the read costs.
//
// One thread at a time (the UI thread once it is AppData's; a catalogue may be made and indexed
// on another thread and moved over). Copyable (AppData resets by assignment); a copy has views of
// its own records.
class ProductCatalog {
public:
    ProductCatalog();
    ProductCatalog(const ProductCatalog& other);
    ProductCatalog& operator=(const ProductCatalog& other);
    ProductCatalog(ProductCatalog&& other) noexcept;
    ProductCatalog& operator=(ProductCatalog&& other) noexcept;
    ~ProductCatalog();

    // --- The records -------------------------------------------------------------------------

    // Replaces every product with `records`, in their order; the stock list and the drawer follow
    // the catalogue again. Picked quantities start at 0 (the records' own value).
    void replaceAll(QList<InventoryListModel> records);
    void clear();

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }

    // The product with this id, or nullptr. O(1).
    InventoryListModel* byProductId(const QString& productId);
    const InventoryListModel* byProductId(const QString& productId) const;
    // The first product in list order whose barcode is exactly `barcode` (same characters, same
    // case, no trimming), or nullptr. O(1), plus the number of products sharing the barcode.
    InventoryListModel* byBarcode(const QString& barcode);
    const InventoryListModel* byBarcode(const QString& barcode) const;
    ProductSlot slotOfProductId(const QString& productId) const;
    ProductSlot slotOfBarcode(const QString& barcode) const;

    InventoryListModel& at(ProductSlot slot);
    const InventoryListModel& at(ProductSlot slot) const;

    // The add-product screen's insertion: the new product heads the list (and every view that
    // follows it). A product whose id is already held replaces that record in its place instead.
    ProductSlot insertFront(InventoryListModel product);
    ProductSlot append(InventoryListModel product);
    // Replaces the record with the same product id (keys may change); false when none is held.
    bool updateProduct(const InventoryListModel& product);
    // Drops the product from the catalogue and from every view; false when none is held.
    bool removeProduct(const QString& productId);

    // Sorts the catalogue by item name in plain code-unit order (upper case before lower case),
    // stable. Every view is reordered with it. A catalogue that is in that order since its last
    // sort is left as it is without looking at the names again.
    void sortByItem();

    // The stock list's sorts, in plain code-unit order, stable: item A-Z, item Z-A, expiry date
    // latest first (an empty date last), category Z-A.
    enum class StockSort { ItemAscending, ItemDescending, ExpiryDescending, CategoryDescending };
    // While the stock list follows the catalogue the catalogue itself is sorted (the item list
    // and the drawer with it); with a search in force only the stock list's hits are, and they
    // keep that order until the stock list is set again.
    void sortStockList(StockSort sort);

    // --- The views ---------------------------------------------------------------------------

    // The item list: every product in list order.
    const ProductView& inventoryList() const { return m_inventory; }
    ProductView& inventoryList() { return m_inventory; }
    // The stock tab's list: every product, or the last search's hits.
    const ProductView& stockList() const { return m_stock; }
    ProductView& stockList() { return m_stock; }
    // The counter's drawer: every product, or the last drawer filter's hits.
    const ProductView& drawerProducts() const { return m_drawer; }
    ProductView& drawerProducts() { return m_drawer; }

    void showAllInStockList();
    void setStockList(const std::vector<ProductSlot>& members);
    void showAllInDrawer();
    void setDrawerProducts(const std::vector<ProductSlot>& members);
    // The stock list and the drawer show every product again (after a deletion).
    void dropFilters();

    // --- Searching (results in list order) ---------------------------------------------------

    // The type-ahead: products whose barcode or item, lower-cased, contains `text` lower-cased.
    // An empty text matches every product. Answered from the text index (built on first use),
    // and for the products added or renamed since it was built from their texts.
    std::vector<ProductSlot> suggestions(QStringView text) const;
    // Enter in the search field: item lower-cased contains the text lower-cased, or the barcode
    // contains the text as typed.
    std::vector<ProductSlot> searchHits(QStringView text) const;
    // The drawer's search field: item (any case), barcode (as typed), rack code, category name or
    // expiry date (any case) contains the text.
    std::vector<ProductSlot> drawerMatches(QStringView text) const;
    // A category button: item or category name, lower-cased, contains the text lower-cased.
    std::vector<ProductSlot> categoryMatches(QStringView text) const;
    // A tap on a stock list's category or expiry cell: the category name (any case) or the
    // expiry date (as typed) contains the text.
    std::vector<ProductSlot> cellMatches(QStringView text) const;

    // The distinct category names of the products, in the order first met in the list.
    QStringList categoryNames() const;

    // --- The basket's marks on the products --------------------------------------------------

    // Every picked quantity back to 0.
    void clearPickedQuantities();

    // Builds now the lookups by product id and barcode and the type-ahead's text index, which
    // are otherwise built on first use, so a catalogue made on another thread is handed over
    // ready to scan and search (a move keeps them). The folded texts of the other searches stay
    // for their first search. With sortByItemFirst, sorts by item first (as sortByItem), beside
    // the text index's build.
    void prepareIndexes(bool sortByItemFirst = false);
    // The type-ahead's text index, built now when it was not; for its size.
    const ProductTextIndex& textIndex() const;

    // True when `slot` holds a product of this catalogue.
    bool holds(ProductSlot slot) const;
    // Names the store the slots point into. It changes when the records are replaced (a load, a
    // reset), so that slots kept from before can be told apart.
    quint64 storeId() const { return m_storeId; }

    // Goes up by one with every change of records or order; a screen compares it to rebuild.
    quint64 revision() const { return m_revision; }
    void touch() { ++m_revision; }

private:
    friend class ProductView;

    void invalidateIndexes();
    void takeFrom(ProductCatalog& other) noexcept;
    void ensureIndexes() const;
    void indexIds() const;
    void indexBarcodes() const;
    void ensureFolded() const;
    void ensurePositions() const;
    void restrictViews();
    // After m_order changed: positions again, filtered views in the new order.
    void afterOrderChanged();
    // Every product (members null) or these, in catalogue order.
    void showIn(ProductView& view, const std::vector<ProductSlot>* members);
    template <class Pred>
    std::vector<ProductSlot> matching(Pred pred) const;
    void ensureTextIndex() const;
    bool textChangedSinceIndex(ProductSlot slot) const;
    // `members` (each once) in list order.
    std::vector<ProductSlot> inListOrder(std::vector<ProductSlot> members) const;

    QList<InventoryListModel> m_records;  // by slot; never reordered
    std::vector<char> m_alive;            // by slot
    std::vector<ProductSlot> m_order;     // the list order
    ProductView m_inventory{this};
    ProductView m_stock{this};
    ProductView m_drawer{this};

    // Built on first use, dropped when their keys change.
    mutable bool m_indexed = false;
    mutable QHash<QString, ProductSlot> m_byId;
    mutable QHash<QString, std::vector<ProductSlot>> m_byBarcode;
    mutable bool m_positioned = false;
    mutable std::vector<qsizetype> m_position;  // by slot: its place in m_order, -1 when gone
    mutable bool m_foldedReady = false;
    mutable std::vector<QString> m_foldedItem;     // by slot
    mutable std::vector<QString> m_foldedBarcode;  // by slot
    // Built on first use over the slots of that time and then shared by copies; the products
    // renamed since are in m_textChanged (ascending), those added since are past its slots.
    mutable std::shared_ptr<const ProductTextIndex> m_textIndex;
    std::vector<ProductSlot> m_textChanged;

    // Set by a sort by item and kept by the changes that keep that order (a removal, a new key
    // or any other field); anything else that touches the order or an item clears it.
    bool m_inItemOrder = false;

    quint64 m_revision = 0;
    quint64 m_storeId = 0;
};

}  // namespace nv
