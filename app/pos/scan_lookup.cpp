/*
 * Cleans scanned text before it is looked up: each "Enter" is cut out wherever it stands, so
 * "123Enter" is handed on as "123".
 */
#include "pos/scan_lookup.h"

#include "pos/basket.h"

namespace nv {

ScanOutcome ScanLookup::handleScanned(const QString& text) { return findBarcodeItem(withoutEnter(text)); }
ScanOutcome ScanLookup::findBarcodeItem(const QString&) { return {}; }
QString ScanLookup::withoutEnter(QString text) { return text.remove(QStringLiteral("Enter")); }

ScanQueue::ScanQueue(ScanLookup& lookup, QObject* parent) : QObject(parent), m_lookup(lookup) {}
void ScanQueue::push(const QString&) {}

}  // namespace nv
