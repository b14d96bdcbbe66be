#include "pos/last_print.h"

#include "shell/global/app_data.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"

namespace nv {

void LastPrint::setSelectedPaymentMethod(const QString& label)
{
    QString method = label;
    method.remove(QLatin1Char(' '));
    m_selectedPaymentMethod = method;
}

bool LastPrint::checkLastPrint()
{
    const std::optional<QString> stored = localStorage().getString(QStringLiteral("last_print"));
    if (!stored || stored->isEmpty())
        return false;
    appData().globalHasLastPrint = true;
    return true;
}

QCoro::Task<> LastPrint::handOff(double billAmount)
{
    Q_UNUSED(billAmount);
    checkLastPrint();
    if (m_counter)
        ShowToast::info(m_counter, L10n::pick(QStringLiteral("Sale saved"), QStringLiteral("تم حفظ البيع")));
    co_return;
}

}  // namespace nv
