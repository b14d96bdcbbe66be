#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/party_placeholder_page.h"

namespace nv {

class PurchaseList : public PartyPlaceholderPage {
    Q_OBJECT
public:
    PurchaseList(const QString& supplierId, const QString& supplierName, QWidget* parent = nullptr)
        : PartyPlaceholderPage(L10n::pick(QStringLiteral("Purchases"), QStringLiteral("المشتريات")), supplierId, supplierName, parent)
    {
    }

    QString supplierId() const { return partyId(); }
    QString supplierName() const { return partyName(); }
};

}  // namespace nv
