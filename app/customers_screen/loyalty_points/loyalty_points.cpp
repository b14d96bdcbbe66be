/*
 * Shows seven fields of loyalty settings, fills them from the service and sends them back. The
 * first show event starts the load, and UPDATE stays disabled until a load has been answered in a
 * readable form. A save reads the fields once, posts them, and writes them to the settings store
 * and AppData only when the service accepts them. Both requests run as coroutines that check after
 * the wait whether the page still exists. The busy and loaded flags meet in rebuild(), which sets
 * the progress bar and the button.
 */
#include "customers_screen/loyalty_points/loyalty_points.h"

#include "customers_screen/core/customer_form.h"
#include "customers_screen/screen_parts.h"
#include "models/basket_list_model.h"
#include "models/purchase_model.h"
#include "platform/ids/time_ordered_id.h"
#include "shell/api/action_call.h"
#include "shell/api/call_api.h"
#include "shell/api/with_timeout.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/date_picker.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

LoyaltyPoints::LoyaltyPoints(QWidget* parent)
    : FormPage(L10n::pick(QStringLiteral("Loyalty Programme"), QStringLiteral("برنامج الولاء")), parent)
{
    setObjectName(QStringLiteral("LoyaltyPoints"));
    const AppLocalizations& l = AppLocalizations::of();
    // The order matters: a label's index is also the index in m_fields and in
    // loyalty_programme::Fields, so moving one here would put its value into another setting.
    const QString labels[7] = {l.lbl_loyalty_programme_name(),        l.lbl_loyalty_programme_start_date(),
                               l.lbl_loyalty_programme_expiry_date(), l.lbl_loyalty_maximum_allowed_loyalty_points(),
                               l.lbl_loyalty_points_reduction_rate(), l.lbl_loyalty_maximum_bill_amount(),
                               l.lbl_loyalty_points_redeem_threshold()};
    // Field 0 is free text, 1 and 2 are dates, and 3 to 6 accept only typing that fits a pattern.
    // Field 4, the reduction rate, uses pattern B and the other three use pattern A.
    for (int i = 0; i < 7; ++i) {
        auto* f = new FormField(labels[i], -1, true, contentWidget());
        f->setObjectName(QStringLiteral("loyaltyField%1").arg(i));
        if (i == 0) {
            f->edit()->setPlaceholderText(l.lbl_loyalty_points());
        } else if (i <= 2) {
            // Read-only keeps the keyboard out, so the user can set a date only through the
            // picker, in the one format it writes.
            f->edit()->setReadOnly(true);
            connect(f->edit(), &TextField::tapped, this, [this, f] { customer_screen::pickDateInto(this, f); });
        } else {
            f->edit()->setInputFilters({PatternFilter(i == 4 ? customer_form::amountPatternB()
                                                             : customer_form::amountPatternA())});
        }
        m_fields[static_cast<std::size_t>(i)] = f;
        content()->addWidget(f);
    }
    m_update = wideButton(L10n::pick(QStringLiteral("UPDATE"), QStringLiteral("تحديث")), QString(), contentWidget());
    m_update->setObjectName(QStringLiteral("update"));
    connect(m_update, &QPushButton::clicked, this, [this] { _updateLoyaltyPoint(); });
    content()->addWidget(m_update);
    content()->addStretch();
    // Runs last because rebuild() uses m_update. Nothing is loaded yet, so UPDATE starts disabled.
    rebuild();
}

bool LoyaltyPoints::onBackPressed()
{
    return !appData().globalIsLoading;
}

void LoyaltyPoints::showEvent(QShowEvent* event)
{
    FormPage::showEvent(event);
    // A page can be shown more than once, for example after being hidden. Loading again then would
    // overwrite what the user has typed.
    if (!m_started) {
        m_started = true;
        _getLoyaltySettings();
    }
}

void LoyaltyPoints::_setLoadingFalse()
{
    m_loading.setLoadingFalse({&m_busy});
}

void LoyaltyPoints::rebuild()
{
    progress()->setVisible(m_busy);
    m_update->setEnabled(!m_busy && m_loaded);
}

loyalty_programme::Fields LoyaltyPoints::fieldTexts() const
{
    loyalty_programme::Fields f;
    for (std::size_t i = 0; i < f.size(); ++i)
        f[i] = m_fields[i]->text();
    return f;
}

QCoro::Task<> LoyaltyPoints::_getLoyaltySettings()
{
    // Taken before the first wait, since the page may be destroyed while the request is out; no
    // member may be touched afterwards until this has been checked.
    Mounted mounted(this);
    m_loading.setLoading({&m_busy});
    std::optional<ApiResponse> answer;
    try {
        // A timeout or network error that throws leaves answer empty, and the code below treats
        // that as having no answer.
        answer = co_await withTimeout(CallApi().postData(loyalty_programme::loadBody(appData()),
                                                         QStringLiteral("nv-get-loyalty-programme")),
                                      appData().globalApiTimeout);
    } catch (const std::exception&) {
    }
    if (!mounted)
        co_return;
    loyalty_programme::LoadResult result;
    if (answer && answer->status == 200)
        result = loyalty_programme::readLoad(answer->body);
    if (result.outcome == loyalty_programme::Load::Unreadable) {
        _setLoadingFalse();
        // The dialog may call retry after the page has gone; the guarded pointer turns that into
        // nothing.
        QPointer<LoyaltyPoints> self = this;
        const auto retry = [self] {
            if (self)
                self->_getLoyaltySettings();
        };
        // A status such as 500 gets the dialog for that status. No answer at all, or a 200 whose
        // body could not be read, gets the connectivity dialog.
        if (answer && answer->status != 200)
            statusAnswerDialog(this, statusAnswerOf(*answer), retry);
        else
            globalNoConnectivity(this, retry);
        co_return;
    }
    if (result.outcome == loyalty_programme::Load::Loaded) {
        loyalty_programme::apply(appData(), result.values);
        const loyalty_programme::Fields texts = loyalty_programme::fieldsOf(result.values);
        for (std::size_t i = 0; i < texts.size(); ++i)
            m_fields[i]->setText(texts[i]);
        loyalty_programme::store(localStorage(), result.values);
    }
    // Also reached when the answer was readable but brought no values: the fields stay as they are
    // and UPDATE opens, so a programme can still be entered. It is set before loading ends because
    // rebuild() needs both flags.
    m_loaded = true;
    _setLoadingFalse();
}

QCoro::Task<> LoyaltyPoints::_updateLoyaltyPoint()
{
    const AppData& d = appData();
    // Settings may not change while a sale or purchase is being put together; either basket
    // holding an item stops the save before anything is sent.
    if (!d.globalBasket.isEmpty() || !d.globalPurchaseBasket.isEmpty()) {
        ShowToast::info(this, QStringLiteral("Please clear item(s) from Basket or Purchase List."));
        co_return;
    }
    // The button is disabled in these states, but a retry or another caller comes here directly.
    if (m_busy || !m_loaded)
        co_return;
    Mounted mounted(this);
    m_loading.setLoading({&m_busy});
    // Read once before the wait, so what is stored later is exactly what was sent, even if a field
    // changes meanwhile.
    const loyalty_programme::Values values = loyalty_programme::valuesOf(fieldTexts());
    // Each attempt gets a new id. A retry runs the whole method again, so it also rereads the
    // fields and checks the baskets anew.
    m_lastId = ids::next64();
    const ActionResult result = co_await postAction(loyalty_programme::saveBody(appData(), values, m_lastId),
                                                    QStringLiteral("nv-add-loyalty-programme"));
    if (!mounted)
        co_return;
    _setLoadingFalse();
    if (result.succeeded()) {
        loyalty_programme::store(localStorage(), values);
        loyalty_programme::apply(appData(), values);
        if (Navigator* nav = Navigator::of(this))
            if (nav->currentPage() == this)
                nav->pop();
        co_return;
    }
    // A refusal is the service's own decision and is shown in its words without a retry; other
    // failures offer one.
    if (result.outcome == ActionResult::Outcome::Refused) {
        globalAlertDialog(this, result.answer.response, result.answer.message);
        co_return;
    }
    QPointer<LoyaltyPoints> self = this;
    tellNoAnswer(this, result, [self] {
        if (self)
            self->_updateLoyaltyPoint();
    });
}

}  // namespace nv

#include "moc_loyalty_points.cpp"
