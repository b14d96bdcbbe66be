/*
 * Provides a placeholder page that has only a title, "Cess" or its Arabic text, picked when it is
 * constructed.
 */
#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

namespace nv {

class CessList : public PlaceholderPage {
    Q_OBJECT
public:
    explicit CessList(QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Cess"), QStringLiteral("الضريبة الإضافية")), parent)
    {
    }
};

}  // namespace nv
