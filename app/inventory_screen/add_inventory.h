#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

#include <functional>

namespace nv {

// The add-product screen: opened with a barcode to fill in (the counter's last unknown code)
// and a callback for the screen that opened it.
class AddInventory : public PlaceholderPage {
    Q_OBJECT
public:
    explicit AddInventory(QString barcode = {}, std::function<void()> refresh = {}, QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Add Product"), QStringLiteral("إضافة منتج")), parent)
        , m_barcode(std::move(barcode))
        , m_refresh(std::move(refresh))
    {
    }
    const QString& barcode() const { return m_barcode; }

private:
    QString m_barcode;
    std::function<void()> m_refresh;
};

}  // namespace nv
