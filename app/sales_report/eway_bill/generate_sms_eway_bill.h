#pragma once

#include "shell/utils/placeholder_page.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace nv {

// The values a sale hands to the e-way bill screen, in order: "customer_id", "invoice_no",
// "date" (texts), "bill_amt" (a number) and "hsn_code" (text).
using EwayBillEntries = QList<std::pair<QString, QVariant>>;

// The e-way bill SMS screen; until it is built, a page that shows what it was handed.
class GenerateSmsEwayBill : public PlaceholderPage {
    Q_OBJECT
public:
    explicit GenerateSmsEwayBill(EwayBillEntries entries, QWidget* parent = nullptr);

    const EwayBillEntries& entries() const { return m_entries; }

private:
    EwayBillEntries m_entries;
};

}  // namespace nv
