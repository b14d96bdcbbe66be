#pragma once

#include <QList>
#include <QString>

namespace nv {

class AppData;

// Parked baskets: the lines of every held sale one after another in AppData::globalHeldBasket,
// each run of lines sharing its sales id. Besides the lines, a held sale keeps the terms it was
// made on (inter-state, tax preference, price category, tax-included bill), which its lines
// cannot tell once the customer has changed.
class HeldSales {
public:
    explicit HeldSales(AppData& data) : m_data(data) {}

    struct Button {
        QString salesId;
        QString label;   // the customer's name, or the currency code and the bill
    };
    // One per held sale, oldest first.
    QList<Button> buttons() const;

    // Parks the basket: the lines get the bill, the customer and the tax choice, their stock
    // goes back, the basket is cleared for the next customer. False for an empty basket.
    bool hold();
    // Takes a held sale back into an empty basket with its customer, terms and totals, and its
    // stock out again. False when the basket is not empty or no such sale is held.
    bool restore(const QString& salesId);

    // The basket emptied with its stock given back, the customer cleared, a new sales id (the
    // confirmations' YES).
    void clearBasket();

private:
    AppData& m_data;
};

}  // namespace nv
