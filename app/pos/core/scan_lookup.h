#pragma once

#include <QObject>
#include <QString>

#include <chrono>

namespace nv {

class Basket;

// What one handled scan did.
struct ScanOutcome {
    enum class Kind {
        Ignored,   // empty, or nothing left once "Enter" is taken out
        Added,     // the product was found; a line was added or gained a unit
        NotFound,  // no product carries the code: "COULDN'T FIND THIS ITEM"
        // No product carries it, and no product list has come yet (none was saved and the
        // service's has not come): the list is missing, not the item.
        ListMissing,
        // The same with the saved list there but unreadable (products added here since may be held).
        ListUnreadable,
    };
    Kind kind = Kind::Ignored;
    QString code;              // the code looked up ("Enter" taken out)
    qsizetype lineIndex = -1;  // the affected (and selected) line when Added
};

// What a scanned code is looked up in: the counter's basket or the purchase cart.
class ScanHandler {
public:
    virtual ~ScanHandler() = default;

    // A scanned text: every "Enter" removed, then looked up.
    ScanOutcome handleScanned(const QString& text);
    // A code as it stands.
    virtual ScanOutcome findBarcodeItem(const QString& code) = 0;

    static QString withoutEnter(QString text);
};

// The counter's scan lookup: a code is found by exact barcode in the catalogue and added on the
// scan path's terms; an unknown code is kept for the add-product screen until a later lookup
// finds its product.
class ScanLookup : public ScanHandler {
public:
    explicit ScanLookup(Basket& basket) : m_basket(basket) {}

    // The drawer's tiles call this directly.
    ScanOutcome findBarcodeItem(const QString& code) override;

    // The last code that matched no product; empty after a lookup that found its product.
    const QString& notFoundBarcode() const { return m_notFoundBarcode; }

private:
    Basket& m_basket;
    QString m_notFoundBarcode;
};

// The scan stream: every text pushed is handled on its own timer, `delay` after it arrived
// (250 ms, passed through nv::scaled), in arrival order; close arrivals are not merged.
// Emits handled() after each lookup. Pending texts are dropped with the queue.
class ScanQueue : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDelay{250};

    explicit ScanQueue(ScanHandler& lookup, QObject* parent = nullptr);
    void push(const QString& text);
    int pending() const { return m_pending; }

Q_SIGNALS:
    void handled(const nv::ScanOutcome& outcome);

private:
    ScanHandler& m_lookup;
    int m_pending = 0;
};

}  // namespace nv

Q_DECLARE_METATYPE(nv::ScanOutcome)
