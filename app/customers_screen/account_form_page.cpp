/*
 * Posts an account form and settles the outcome: success runs the opener's callback and closes the
 * form, a refusal is told on screen, and any other result goes back to the caller. The busy flag
 * is dropped before the answer is handled, so callbacks and alerts meet an idle form.
 */
#include "customers_screen/account_form_page.h"

#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/utils/mounted.h"

namespace nv {

AccountFormPage::AccountFormPage(const QString& title, std::function<void()> refresh, QWidget* parent)
    : FormPage(title, parent),
      m_refresh(std::move(refresh))
{
}

bool AccountFormPage::onBackPressed()
{
    return !appData().globalIsLoading;
}

void AccountFormPage::setBusy(bool busy)
{
    if (busy)
        m_loading.setLoading({&m_busy});
    else
        m_loading.setLoadingFalse({&m_busy});
}

void AccountFormPage::_setLoadingFalse()
{
    setBusy(false);
}

void AccountFormPage::closeAfterSuccess()
{
    runAndClose(m_refresh);
}

QCoro::Task<std::optional<ActionResult>> AccountFormPage::postForm(
    json::Json body, QString route, std::function<bool(const ActionAnswer&)> refused, std::function<void()> saved)
{
    // Taken before the wait: the form may be gone when the answer comes, and then no member may be
    // touched.
    const Mounted mounted(this);
    setBusy(true);
    QCoro::Task<ActionResult> posting = postAction(std::move(body), std::move(route));
    const ActionResult result = co_await std::move(posting);
    if (!mounted)
        co_return std::nullopt;
    setBusy(false);
    if (result.succeeded()) {
        if (saved)
            saved();
        closeAfterSuccess();
        co_return std::nullopt;
    }
    if (result.outcome == ActionResult::Outcome::Refused) {
        // An empty `refused`, or one that returns false, leaves the alert to this method.
        if (!refused || !refused(result.answer))
            globalAlertDialog(this, result.answer.response, result.answer.message);
        co_return std::nullopt;
    }
    co_return result;
}

}  // namespace nv

#include "moc_account_form_page.cpp"
