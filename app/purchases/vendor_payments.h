/*
 * Placeholder Payments page for one supplier: the map given is moved into the base class, and
 * supplier() hands back the base's party() by reference.
 */
#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/party_placeholder_page.h"

namespace nv {

class VendorPayments : public PartyMapPlaceholderPage {
    Q_OBJECT
public:
    explicit VendorPayments(QMap<QString, QString> supplier, QWidget* parent = nullptr)
        : PartyMapPlaceholderPage(L10n::pick(QStringLiteral("Payments"), QStringLiteral("المدفوعات")), std::move(supplier), parent)
    {
    }

    const QMap<QString, QString>& supplier() const { return party(); }
};

}  // namespace nv
