/*
 * Hands the shared party page a "Returns" title in the language in force with a customer's id and
 * name, and gives both back under customer names.
 */
#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/party_placeholder_page.h"

namespace nv {

class SalesReturnedList : public PartyPlaceholderPage {
    Q_OBJECT
public:
    SalesReturnedList(const QString& customerId, const QString& customerName, QWidget* parent = nullptr)
        : PartyPlaceholderPage(L10n::pick(QStringLiteral("Returns"), QStringLiteral("المرتجعات")), customerId, customerName, parent)
    {
    }

    QString customerId() const { return partyId(); }
    QString customerName() const { return partyName(); }
};

}  // namespace nv
