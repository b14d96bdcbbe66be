#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/party_placeholder_page.h"

namespace nv {

class PurchaseReturnedList : public PartyPlaceholderPage {
    Q_OBJECT
public:
    PurchaseReturnedList(const QString& supplierId, const QString& supplierName, QWidget* parent = nullptr)
        : PartyPlaceholderPage(L10n::pick(QStringLiteral("Purchase Returns"), QStringLiteral("مرتجعات المشتريات")), supplierId, supplierName, parent)
    {
    }

    QString supplierId() const { return partyId(); }
    QString supplierName() const { return partyName(); }
};

}  // namespace nv
