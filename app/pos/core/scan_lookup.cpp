/*
 * Takes scanned texts from a delayed queue to a catalogue lookup that adds the matching product to
 * the basket. A pushed text waits out its own timer, loses its "Enter" marks, goes to the
 * handler's findBarcodeItem and reaches listeners as an outcome. The queue holds the handler by
 * reference, so the handler must outlive it.
 */
#include "pos/core/scan_lookup.h"

#include "models/product_catalog.h"
#include "models/inventory_list_model.h"
#include "platform/timing/time_scale.h"
#include "pos/core/basket.h"
#include "shell/global/app_data.h"

#include <QTimer>

namespace nv {

QString ScanHandler::withoutEnter(QString text)
{
    return text.remove(QStringLiteral("Enter"));
}

ScanOutcome ScanHandler::handleScanned(const QString& text)
{
    ScanOutcome out;
    if (text.isEmpty())
        return out;
    // "12Enter34Enter" gives "1234"; "Enter" alone gives nothing and ends as Ignored, with the
    // last not-found code untouched.
    const QString code = withoutEnter(text);
    out.code = code;
    if (code.isEmpty())
        return out;
    return findBarcodeItem(code);
}

ScanOutcome ScanLookup::findBarcodeItem(const QString& code)
{
    ScanOutcome out;
    out.code = code;
    const InventoryListModel* product = m_basket.data().globalProducts.byBarcode(code);
    if (!product) {
        m_notFoundBarcode = code;
        const AppData& data = m_basket.data();
        const AppData::ProductListState& list = data.globalProductsState;
        // Products already held make an unknown code NotFound, unless the saved list was
        // unreadable and no other came.
        const bool noList = list.from == AppData::ProductListState::From::Nothing
            && (list.savedUnreadable || data.globalProducts.isEmpty());
        if (!noList)
            out.kind = ScanOutcome::Kind::NotFound;
        else
            out.kind = list.savedUnreadable ? ScanOutcome::Kind::ListUnreadable : ScanOutcome::Kind::ListMissing;
        return out;
    }
    m_notFoundBarcode.clear();
    const InventoryListModel copy = *product;
    out.lineIndex = m_basket.addScanned(copy);
    out.kind = ScanOutcome::Kind::Added;
    return out;
}

ScanQueue::ScanQueue(ScanHandler& lookup, QObject* parent)
    : QObject(parent),
      m_lookup(lookup)
{}

void ScanQueue::push(const QString& text)
{
    ++m_pending;
    // One timer per text: equal delays fire in the order they were started.
    QTimer::singleShot(scaled(kDelay), this, [this, text] {
        // Lowered before the lookup, so a handled() slot reading pending() no longer counts this
        // text.
        --m_pending;
        const ScanOutcome outcome = m_lookup.handleScanned(text);
        Q_EMIT handled(outcome);
    });
}

}  // namespace nv

#include "moc_scan_lookup.cpp"
