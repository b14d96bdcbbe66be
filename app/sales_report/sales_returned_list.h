#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

namespace nv {

class SalesReturnedList : public PlaceholderPage {
    Q_OBJECT
public:
    SalesReturnedList(const QString& customerId, const QString& customerName, QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Returns"), QStringLiteral("المرتجعات")), parent)
        , m_customerId(customerId)
        , m_customerName(customerName)
    {
    }

    QString customerId() const { return m_customerId; }
    QString customerName() const { return m_customerName; }

private:
    QString m_customerId;
    QString m_customerName;
};

}  // namespace nv
