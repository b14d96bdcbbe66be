#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

#include <QMap>

namespace nv {

class CustomerReceipts : public PlaceholderPage {
    Q_OBJECT
public:
    explicit CustomerReceipts(QMap<QString, QString> customer, QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Receipts"), QStringLiteral("المقبوضات")), parent)
        , m_customer(std::move(customer))
    {
    }

    const QMap<QString, QString>& customer() const { return m_customer; }

private:
    QMap<QString, QString> m_customer;
};

}  // namespace nv
