#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/party_placeholder_page.h"

namespace nv {

class SalesList : public PartyPlaceholderPage {
    Q_OBJECT
public:
    SalesList(const QString& customerId, const QString& customerName, QWidget* parent = nullptr)
        : PartyPlaceholderPage(L10n::pick(QStringLiteral("Invoices"), QStringLiteral("الفواتير")), customerId, customerName, parent)
    {
    }

    QString customerId() const { return partyId(); }
    QString customerName() const { return partyName(); }
};

}  // namespace nv
