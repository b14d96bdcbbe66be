#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

#include <functional>

namespace nv {

class EstimateList : public PlaceholderPage {
    Q_OBJECT
public:
    EstimateList(const QString& customerId, const QString& customerName, std::function<void()> openEstimate, QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Estimates"), QStringLiteral("عروض الأسعار")), parent)
        , m_customerId(customerId)
        , m_customerName(customerName)
        , m_openEstimate(std::move(openEstimate))
    {
    }

    QString customerId() const { return m_customerId; }
    QString customerName() const { return m_customerName; }
    // Called once the user has put an estimate into the basket and this list has closed.
    const std::function<void()>& openEstimate() const { return m_openEstimate; }

private:
    QString m_customerId;
    QString m_customerName;
    std::function<void()> m_openEstimate;
};

}  // namespace nv
