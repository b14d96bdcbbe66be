/*
 * Shows the business's cess entries and lets an admin add, edit and delete them.
 * AppData.globalCessList is the one source of the rows: loading replaces it, deleting takes an
 * entry out, and rebuild() draws from it. The first show calls start(), which asks the service
 * only if that list is empty; refresh() asks regardless and is what the add and edit forms call
 * after a success. A deletion goes from _initRemove(), which confirms, to _removeItem(), which
 * posts and then reloads.
 */
#include "business_screen/cess_screen/cess_list.h"

#include "business_screen/cess_screen/cess_form.h"
#include "business_screen/core/cess_rules.h"
#include "business_screen/user_role.h"
#include "models/basket_list_model.h"
#include "models/record_table.h"
#include "shell/api/action_call.h"
#include "shell/api/api_conventions.h"
#include "shell/api/call_api.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/confirm_action.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

using business_screen::isAdmin;

QString basketNotice()
{
    return L10n::pick(
        QStringLiteral("PLEASE CLEAR THE ITEM(S) FROM THE BASKET"), QStringLiteral("يرجى تفريغ العناصر من السلة."));
}

}  // namespace

CessList::CessList(QWidget* parent)
    : RowListPage(L10n::pick(QStringLiteral("Common Cess"), QStringLiteral("الضريبة العامة")), parent)
{
    setObjectName(QStringLiteral("CessList"));
    addAdminAction(L10n::pick(QStringLiteral("Add a new cess"), QStringLiteral("إضافة رسم جديد")), [this] {
        // The add form holds this callback and might outlive the list page, so it goes through a
        // QPointer and does nothing once the page is gone.
        QPointer<CessList> self = this;
        if (Navigator* nav = Navigator::of(this))
            nav->push(EnterExitRoute(new AddCess([self] {
                if (self)
                    self->refresh();
            })));
    });
    // With cached entries the rows can be drawn at once, before the page is first shown.
    if (!appData().globalCessList.isEmpty())
        isLoading = false;
    rebuild();
}

bool CessList::onBackPressed()
{
    return !appData().globalIsLoading;
}

void CessList::showEvent(QShowEvent* event)
{
    RowListPage::showEvent(event);
    // A page can be shown many times, for instance when it is uncovered again; the flag limits the
    // automatic load to the first time. start() sets it too, so calling start() before the first
    // show doesn't lead to a second load.
    if (!m_started) {
        m_started = true;
        start();
    }
}

void CessList::start()
{
    m_started = true;
    if (appData().globalCessList.isEmpty())
        _getCess();
    else {
        isLoading = false;
        rebuild();
    }
}

void CessList::refresh()
{
    _getCess();
}

// Fetches the list and, only if it could be read, replaces the cached one. On failure the old
// entries and rate stay, and the user is offered another attempt.
QCoro::Task<> CessList::_getCess()
{
    Mounted mounted(this);
    m_loading.setLoading({&isBusy});
    std::optional<ApiResponse> answer;
    // An exception from the call is not passed on: answer stays empty and goes through
    // readListAnswer() below like any other reply.
    try {
        answer = co_await CallApi().postData(CessRules::listBody(), QStringLiteral("get-cess"));
    } catch (const std::exception&) {}
    if (!mounted)
        co_return;
    _setLoadingFalse();
    ListAnswer<CessListModel> list = readListAnswer<CessListModel>(answer, partlyReadRuleFor(u"get-cess"));
    if (!list) {
        QPointer<CessList> self = this;
        tellListStatus(
            this, list, L10n::pick(QStringLiteral("cess list"), QStringLiteral("قائمة الضرائب الإضافية")), [self] {
                if (self)
                    self->_getCess();
            });
        co_return;
    }
    AppData& data = appData();
    // The rate must be computed before the next line moves the records away; swapped, it would be
    // worked out from a moved-from list.
    data.globalCessRate = CessListModel::businessRate(list.records);
    data.globalCessList = std::move(list.records);
    // The raw reply is saved, not the parsed records, so whoever reads "cesses" has to parse the
    // service's format.
    localStorage().setString(QStringLiteral("cesses"), QString::fromUtf8(answer->body));
    rebuild();
}

QCoro::Task<> CessList::_initRemove(int position, QString name)
{
    const QList<CessListModel>& list = appData().globalCessList;
    // The position was fixed when the row was drawn, and the list may have become shorter since.
    if (position < 0 || position >= list.size())
        co_return;
    // The id is copied before the dialog opens. The list can be replaced while the user decides,
    // and the position could then point at another cess.
    const QString cessId = list[position].cessId;
    Mounted mounted(this);
    ConfirmDialogOptions options;
    options.title = L10n::pick(QStringLiteral("DELETE CESS"), QStringLiteral("حذف الضريبة"));
    options.message = L10n::pick(QStringLiteral("Do you really want to delete"), QStringLiteral("هل ترغب حقًا في حذف"))
        + QLatin1Char(' ') + name + QLatin1Char('?');
    const std::optional<ConfirmAction> answer = co_await confirmDialog(this, options);
    // A dialog closed without a choice gives an empty optional, which also differs from YES and so
    // deletes nothing.
    if (!mounted || answer != ConfirmAction::YES)
        co_return;
    _removeItem(cessId, name);
}

QCoro::Task<> CessList::_removeItem(QString cessId, QString name)
{
    // Tested on every attempt, retries included, so items put into the basket after the first try
    // still block the deletion.
    if (!appData().globalBasket.isEmpty()) {
        ShowToast::info(this, basketNotice());
        co_return;
    }
    Mounted mounted(this);
    m_loading.setLoading({&isBusy});
    const ActionResult result = co_await postAction(CessRules::deleteBody(cessId), QStringLiteral("delete-cess"));
    if (!mounted)
        co_return;
    if (result.succeeded()) {
        // Starts the reload without waiting for it; control comes back here at its first
        // suspension.
        _getCess();
        if (!mounted)
            co_return;
        QList<CessListModel>& list = appData().globalCessList;
        // Takes the entry out of the cached list by id without waiting for the reload, so the
        // deleted cess is gone from it even if the reload fails.
        list.removeIf([&](const CessListModel& cess) { return cess.cessId == cessId; });
        _setLoadingFalse();
        co_return;
    }
    _setLoadingFalse();
    if (result.outcome == ActionResult::Outcome::Refused) {
        globalAlertDialog(this, result.answer.response, result.answer.message);
        co_return;
    }
    QPointer<CessList> self = this;
    NetworkDialogOptions options;
    options.buttonText = QStringLiteral("RETRY");
    tellNoAnswer(
        this,
        result,
        [self, cessId, name] {
            // A retry starts over with the basket test but doesn't ask for confirmation again; id
            // and name are held by value for it.
            if (self)
                self->_removeItem(cessId, name);
        },
        options);
}

QWidget* CessList::makeRow(int position, const CessListModel& cess)
{
    auto* row = new QFrame(contentWidget());
    row->setObjectName(QStringLiteral("cessRow"));
    // The selector names the row because QLabel is itself a QFrame; a plain QFrame rule would
    // underline the badge and the texts as well.
    row->setStyleSheet(QStringLiteral("QFrame#cessRow { border-bottom: 1px solid #CFD8DC; }"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 8, 16, 8);
    auto* badge = new QLabel(CessRules::badgeOf(cess.cessName), row);
    badge->setObjectName(QStringLiteral("badge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(40, 40);
    // The radius of 20 is half the fixed size of 40, which makes the badge a circle.
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 20px; font-weight: bold;")
                             .arg(business_colors::primary.name()));
    line->addWidget(badge);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(cess.cessName, row);
    name->setObjectName(QStringLiteral("name"));
    QFont f = name->font();
    f.setBold(true);
    name->setFont(f);
    texts->addWidget(alignedToLayout(name));
    auto* rate = new QLabel(
        L10n::pick(QStringLiteral("Cess Rate:"), QStringLiteral("نسبة الضريبة:")) + QLatin1Char(' ')
            + CessRules::shortest(cess.cessRate),
        row);
    rate->setObjectName(QStringLiteral("rate"));
    texts->addWidget(alignedToLayout(rate));
    line->addLayout(texts, 1);
    if (isAdmin()) {
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("delete"));
        remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
        remove->setAutoRaise(true);
        remove->setToolTip(L10n::pick(QStringLiteral("DELETE CESS"), QStringLiteral("حذف الضريبة")));
        // Position and name are copied, since cess refers into the global list and may be gone
        // when the button is clicked.
        connect(remove, &QToolButton::clicked, this, [this, position, name = cess.cessName] {
            _initRemove(position, name);
        });
        line->addWidget(remove);
        // The edit form gets the entry as it was when the row was drawn, through a copy held by
        // the lambda.
        line->addWidget(forwardArrow(row, [this, cess] {
            QPointer<CessList> self = this;
            if (Navigator* nav = Navigator::of(this))
                nav->push(EnterExitRoute(new EditCess(cess, [self] {
                    if (self)
                        self->refresh();
                })));
        }));
    }
    return row;
}

void CessList::rebuild()
{
    const QList<CessListModel>& list = appData().globalCessList;
    showRows(isLoading, isBusy, int(list.size()), [this, &list](int i) { return makeRow(i, list[i]); });
}

}  // namespace nv

#include "moc_cess_list.cpp"
