#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/party_placeholder_page.h"

namespace nv {

class CustomerReceipts : public PartyMapPlaceholderPage {
    Q_OBJECT
public:
    explicit CustomerReceipts(QMap<QString, QString> customer, QWidget* parent = nullptr)
        : PartyMapPlaceholderPage(L10n::pick(QStringLiteral("Receipts"), QStringLiteral("المقبوضات")), std::move(customer), parent)
    {
    }

    const QMap<QString, QString>& customer() const { return party(); }
};

}  // namespace nv
