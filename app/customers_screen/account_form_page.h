#pragma once

#include "business_screen/form_page.h"
#include "shell/api/action_call.h"

#include "platform/json/json_writer.h"

#include <QCoroTask>

#include <functional>

namespace nv {

struct ActionAnswer;

// The frame of the account forms (customers, suppliers, to add or to edit): the opener's
// callback, the busy flag with AppData.globalIsLoading, which refuses the back key, and the
// save that posts the form and takes the service's answer.
class AccountFormPage : public FormPage {
    Q_OBJECT
public:
    bool onBackPressed() override;

    bool isBusy() const { return m_busy; }
    void _setLoadingFalse();

protected:
    AccountFormPage(const QString& title, std::function<void()> refresh, QWidget* parent);

    virtual void rebuild() = 0;
    // Runs the save once the checks pass.
    virtual void save() = 0;
    void setBusy(bool busy);
    // The opener's callback first, then the form closes.
    void closeAfterSuccess();

    // Posts the form with the busy flag set. A success runs `saved` (when given) and closes
    // the form; a refusal shows the service's alert unless `refused` takes the answer (true).
    // The result when no answer to take came (another status, none at all) and the form is
    // still shown, for the caller's dialog with its Retry (tellNoAnswer); else none.
    QCoro::Task<std::optional<ActionResult>> postForm(
        json::Json body, QString route, std::function<bool(const ActionAnswer&)> refused = {},
        std::function<void()> saved = {});

    std::function<void()> m_refresh;
    bool m_busy = false;
    LoadingState m_loading{this, [this] { rebuild(); }};
};

}  // namespace nv
