#pragma once

#include "models/estimate_details_list_model.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace nv {

class AppData;

// The counter's basket made from a stored estimate: one basket line per estimate line, the
// running totals their fresh sum (through the counter's Basket), the stock taken off the
// cached products, the estimate's customer chosen and the estimate lock on. Works on cached
// data only; nothing changes unless every product and the customer are in the caches.
class EstimateToSale {
public:
    enum class Outcome { Converted, NoLines, MissingProduct, MissingCustomer };
    struct Result {
        Outcome outcome = Outcome::Converted;
        QString name;  // the missing product's or customer's name
        bool converted() const { return outcome == Outcome::Converted; }
        // The notice for a refusal; empty when converted.
        QString notice() const;
    };

    // `customerId` and `customerName` are the estimate header's.
    EstimateToSale(AppData& data, QString customerId, QString customerName);

    // What stops the conversion, checked before anything changes.
    Result check(const QList<EstimateDetailsListModel>& lines) const;
    // Replaces the basket by the estimate's lines. The caller empties a basket that holds lines
    // first (Basket::clear gives their stock back).
    Result convert(const QList<EstimateDetailsListModel>& lines, const QDateTime& now);

    static QString basketHasItemsText();

private:
    AppData& m_data;
    QString m_customerId;
    QString m_customerName;
};

}  // namespace nv
