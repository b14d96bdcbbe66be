/*
 * Runs the add and edit forms of a cess, which share one class and differ in texts, rate limit,
 * input filter and route. submit() checks name and rate and then calls post(), which refuses to
 * work while the basket holds items, sends the request and sorts the answer into success, refusal
 * or no answer. On success the opener's refresh callback runs and the form closes. The subclasses
 * supply the id: AddCess makes a new one when it opens, EditCess takes the entry's and fills the
 * fields after the base constructor has created them.
 */
#include "business_screen/cess_screen/cess_form.h"

#include "business_screen/core/cess_rules.h"
#include "models/basket_list_model.h"
#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"

#include "platform/ids/time_ordered_id.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace nv {

CessForm::CessForm(Kind kind, QString cessId, std::function<void()> refresh, QWidget* parent)
    : FormPage(kind == Kind::Add ? L10n::pick(QStringLiteral("Add Cess"), QStringLiteral("إضافة ضريبة"))
                                 : L10n::pick(QStringLiteral("Edit Cess"), QStringLiteral("تحرير الضريبة")),
               parent)
    , m_kind(kind)
    , m_cessId(std::move(cessId))
    , m_refresh(std::move(refresh))
{
    const bool add = kind == Kind::Add;
    content()->addWidget(introText(
        add ? L10n::pick(QStringLiteral("Enter Cess name and its percentage value in the field below."),
                         QStringLiteral("أدخل اسم الضريبة وقيمتها بالنسبة المئوية في الحقل أدناه"))
            : L10n::pick(QStringLiteral("Edit cess description"), QStringLiteral("تحرير وصف الرسم")),
        contentWidget()));
    m_name = new FormField(L10n::pick(QStringLiteral("Cess Name"), QStringLiteral("اسم الرسم")), CessRules::nameLimit, true,
                           contentWidget());
    m_name->setObjectName(QStringLiteral("cessName"));
    content()->addWidget(m_name);
    m_rate = new FormField(L10n::pick(QStringLiteral("Cess Rate %"), QStringLiteral("نسبة الرسم %")),
                           add ? CessRules::addRateLimit : CessRules::editRateLimit, true, contentWidget());
    m_rate->setObjectName(QStringLiteral("cessRate"));
    m_rate->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // A decimal rate keeps its point on both forms; the edit form empties a text that no
    // longer matches, the add form refuses the keystroke.
    m_rate->edit()->addInputFilter(PatternFilter(CessRules::ratePattern(), add ? PatternFilter::Mismatch::RefuseEdit
                                                                                : PatternFilter::Mismatch::EmptyField));
    content()->addWidget(m_rate);
    if (!add) {
        // Tapping the rate on the edit form empties it, so the new rate is typed from scratch. The
        // zero timer puts this off until the tap has been processed, and the QPointer covers a
        // field destroyed before then.
        QPointer<TextField> rate = m_rate->edit();
        connect(rate, &TextField::tapped, this, [rate] {
            QTimer::singleShot(0, rate, [rate] {
                if (rate)
                    rate->setText(QString());
            });
        });
    }
    m_submit = wideButton(add ? L10n::pick(QStringLiteral("ADD CESS"), QStringLiteral("إضافة ضريبة"))
                              : L10n::pick(QStringLiteral("UPDATE CESS"), QStringLiteral("تحديث الضريبة")),
                          add ? QStringLiteral("+") : QStringLiteral("⟳"), contentWidget());
    m_submit->setObjectName(QStringLiteral("submit"));
    connect(m_submit, &QPushButton::clicked, this, &CessForm::submit);
    content()->addSpacing(12);
    content()->addWidget(m_submit);
    content()->addStretch();
    rebuild();
}

// The back key is refused while the global loading flag is set.
bool CessForm::onBackPressed()
{
    return !appData().globalIsLoading;
}

void CessForm::rebuild()
{
    progress()->setBusy(isLoading);
    m_submit->setEnabled(!isLoading);
}

void CessForm::_setLoadingFalse()
{
    m_loading.setLoadingFalse({&isLoading});
}

void CessForm::submit()
{
    // Both results are computed before either is tested, so a bad name and a bad rate are reported
    // together.
    const bool nameOk = m_name->check(CessRules::nameProblem(m_name->text()));
    const bool rateOk = m_rate->check(CessRules::rateProblem(m_rate->text()));
    if (!nameOk || !rateOk)
        return;
    // post() runs straight away up to its first wait, so the texts are already in the request body
    // when the focus is cleared below.
    post();
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

QCoro::Task<> CessForm::post()
{
    // The test sits here and not in submit(), so a retry and the direct calls _postCess() and
    // _updateCess() pass through it as well. It returns before the loading state is set, so there
    // is nothing to undo.
    if (!appData().globalBasket.isEmpty()) {
        ShowToast::info(this, L10n::pick(QStringLiteral("PLEASE CLEAR THE ITEM(S) FROM THE BASKET"),
                                         QStringLiteral("يرجى تفريغ العناصر من السلة.")));
        co_return;
    }
    // Watches for the form being closed during the request; after the wait no member may be used
    // until mounted has been tested.
    Mounted mounted(this);
    m_loading.setLoading({&isLoading});
    const QString route = m_kind == Kind::Add ? QStringLiteral("add-cess") : QStringLiteral("edit-cess");
    // The texts are read afresh on each attempt, so a retry sends what the fields hold by then,
    // under the unchanged cess id.
    const ActionResult result = co_await postAction(CessRules::putBody(m_cessId, m_name->text(), m_rate->text()), route);
    if (!mounted)
        co_return;
    _setLoadingFalse();
    if (result.succeeded()) {
        // The opener is told first, while this form still exists; the form then closes only if it
        // is the page on top.
        if (m_refresh)
            m_refresh();
        if (Navigator* nav = Navigator::of(this); nav && nav->currentPage() == this)
            nav->pop();
        co_return;
    }
    if (result.outcome == ActionResult::Outcome::Refused) {
        globalAlertDialog(this, result.answer.response, result.answer.message);
        co_return;
    }
    QPointer<CessForm> self = this;
    // Retrying goes straight to post() and doesn't repeat the field checks.
    tellNoAnswer(this, result, [self] {
        if (self)
            self->post();
    });
}

// The id is made here, once per opened form. Repeated attempts therefore name the same cess.
AddCess::AddCess(std::function<void()> refresh, QWidget* parent)
    : CessForm(Kind::Add, ids::next64(ids::Case::Lower), std::move(refresh), parent)
{
    setObjectName(QStringLiteral("AddCess"));
}

EditCess::EditCess(const CessListModel& entry, std::function<void()> refresh, QWidget* parent)
    : CessForm(Kind::Edit, entry.cessId, std::move(refresh), parent)
{
    setObjectName(QStringLiteral("EditCess"));
    nameField()->setText(entry.cessName);
    rateField()->setText(CessRules::format(entry.cessRate));
}

}  // namespace nv

#include "moc_cess_form.cpp"
