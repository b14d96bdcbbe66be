#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

namespace nv {

class PurchaseList : public PlaceholderPage {
    Q_OBJECT
public:
    PurchaseList(const QString& supplierId, const QString& supplierName, QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Purchases"), QStringLiteral("المشتريات")), parent)
        , m_supplierId(supplierId)
        , m_supplierName(supplierName)
    {
    }

    QString supplierId() const { return m_supplierId; }
    QString supplierName() const { return m_supplierName; }

private:
    QString m_supplierId;
    QString m_supplierName;
};

}  // namespace nv
