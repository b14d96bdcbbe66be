#pragma once

#include "shell/l10n/app_localizations.h"
#include "shell/utils/placeholder_page.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace nv {

class PrinterList;

// How the main frame reaches the printer list while it is open.
struct PrinterListKey {
    QPointer<PrinterList> state;
};

class PrinterList : public PlaceholderPage {
    Q_OBJECT
public:
    PrinterList(std::shared_ptr<PrinterListKey> key, std::function<void()> refresh, QWidget* parent = nullptr)
        : PlaceholderPage(L10n::pick(QStringLiteral("Printer"), QStringLiteral("الطابعة")), parent)
        , m_key(std::move(key))
        , m_refresh(std::move(refresh))
    {
        if (m_key)
            m_key->state = this;
    }

    // A printer status changed while the list is open.
    void callFromMain() { ++m_calls; }
    int callsFromMain() const { return m_calls; }

private:
    std::shared_ptr<PrinterListKey> m_key;
    std::function<void()> m_refresh;
    int m_calls = 0;
};

}  // namespace nv
