#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

#include <QMap>

namespace nv {

class VendorPayments : public PlaceholderPage {
    Q_OBJECT
public:
    explicit VendorPayments(QMap<QString, QString> supplier, QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Payments"), QStringLiteral("المدفوعات")), parent)
        , m_supplier(std::move(supplier))
    {
    }

    const QMap<QString, QString>& supplier() const { return m_supplier; }

private:
    QMap<QString, QString> m_supplier;
};

}  // namespace nv
