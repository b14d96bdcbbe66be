/*
 * Common ground of the screens that show one document with its lines and let the user return lines
 * or delete it. A derived screen stacks the parts through the add functions, in the order of its
 * calls, and supplies the texts, dialogs and loads. Taps change the picks in m_entry,
 * picksChanged() brings the return list, table and texts in line with them, and returnPressed()
 * leads through a dialog to the post. postChange() sends one change at a time and closes the
 * screen on success. Coroutines check that the screen is still mounted after waiting, before they
 * touch its members.
 */
#include "sales_report/details_screen.h"

#include "sales_report/core/screen_clock.h"
#include "sales_report/return_dialogs.h"
#include "shell/api/action_call.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/left_to_right.h"
#include "shell/utils/app_bar_parts.h"
#include "shell/utils/home_icons.h"
#include "platform/decimal/number_format.h"

#include <QAction>
#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nv {

namespace {

// One clock for all details screens, created on first use.
ScreenClock& detailsClock()
{
    static ScreenClock clock;
    return clock;
}

}  // namespace

// --- DetailsLinesModel ---------------------------------------------------------------------

DetailsLinesModel::DetailsLinesModel(const ItemReturnEntry& entry, Look look, QObject* parent)
    : QAbstractTableModel(parent),
      m_entry(entry),
      m_look(look)
{}

int DetailsLinesModel::rowCount(const QModelIndex& parent) const
{
    // The lines form a flat table, so a valid parent, which would mean child rows, has none.
    return parent.isValid() ? 0 : lineCount();
}

int DetailsLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnTotal();
}

QVariant DetailsLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= lineCount() || index.column() >= columnTotal())
        return {};
    // The item column and the figure columns are styled by opposite rules below: the tip and ink
    // apply to items, the alignment and reading direction to figures.
    const bool item = isItemColumn(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = cellText(index.row(), index.column());
        // Keeps the signs and digits of a figure in order inside a right-to-left layout.
        return !item && m_look.figuresInOrder ? leftToRight(text) : text;
    }
    case Qt::ToolTipRole:
        return item && m_look.itemTip ? QVariant(itemName(index.row())) : QVariant();
    case Qt::ForegroundRole:
        return item && m_look.itemInk ? QVariant(QColor(0x1E88E5)) : QVariant();
    case Qt::TextAlignmentRole:
        return !item && m_look.figuresRight ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::BackgroundRole:
        // The entry is asked each time, so the model keeps no picked flag that could fall out of
        // step.
        return m_entry.isPicked(index.row()) ? QVariant(QColor(0xFFF3E0)) : QVariant();
    default:
        return {};
    }
}

QVariant DetailsLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row 0 is numbered 1. With tick boxes on, the box stands in front of the number, so picking a
    // row changes its header text, and rebuild() has to announce that.
    if (orientation == Qt::Vertical) {
        const QString number = QString::number(section + 1);
        if (!tickBoxes)
            return number;
        return (m_entry.isPicked(section) ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 ")) + number;
    }
    return section >= 0 && section < columnTotal() ? QVariant(headerText(section)) : QVariant();
}

// --- DetailsScreen -------------------------------------------------------------------------

void DetailsScreen::setClock(std::function<QDateTime()> clock)
{
    // Applies to every details screen, open or new. An empty function brings back the local time.
    detailsClock().fixed = std::move(clock);
}

QDateTime DetailsScreen::now()
{
    return detailsClock().now();
}

DetailsScreen::DetailsScreen(const QString& objectName, std::function<void()> refreshCallback, QWidget* parent)
    : Page(parent),
      m_refresh(std::move(refreshCallback)),
      m_pickCorner(L10n::pick("ALL", "الكل"))
{
    setObjectName(objectName);
    // The later add functions append to this column, so the app bar and the progress strip stay on
    // top.
    m_column = pageColumn(this);
    m_column->addWidget(pageAppBar(this, appData().globalAppName, &m_barRow));
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    m_column->addWidget(strip);
}

bool DetailsScreen::onBackPressed()
{
    // True only while no load or post is running. Leaving during a post would end postChange() at
    // its mounted check, without the refresh or the message.
    return !appData().globalIsLoading && !m_isLoading && !m_posting && m_lineLoads == 0;
}

void DetailsScreen::addRightsMenu(bool mayReturn, bool mayDelete, const std::function<void(QMenu*)>& first)
{
    // Without either right no menu button is made at all. rebuild() therefore tests m_returnAction
    // before using it.
    if (!mayReturn && !mayDelete)
        return;
    QMenu* menu = nullptr;
    m_menu = barMenuButton(this, QStringLiteral("detailsMenu"), &menu);
    // The caller's own entries go in first and stand above the return and delete entries.
    if (first)
        first(menu);
    if (mayReturn) {
        m_returnAction = menu->addAction(L10n::pick("Return items", "إرجاع العناصر"));
        connect(m_returnAction, &QAction::triggered, this, &DetailsScreen::toggleReturnMode);
    }
    if (mayDelete) {
        m_deleteAction = menu->addAction(L10n::pick("Delete invoice", "حذف الفاتورة"));
        connect(m_deleteAction, &QAction::triggered, this, [this] { _deleteDialog(); });
    }
    m_barRow->addWidget(m_menu);
}

QLabel* DetailsScreen::titleLabel(const QString& text, QFont::Weight weight)
{
    auto* title = new QLabel(text, this);
    QFont heading = title->font();
    heading.setPixelSize(18);
    heading.setWeight(weight);
    title->setFont(heading);
    return title;
}

void DetailsScreen::addTitleBlock(QLabel* title, std::initializer_list<QLabel*> lines, bool boxed)
{
    // Unboxed labels go straight into the page column; boxed ones get a layout of their own with
    // margins, added once it is filled.
    QVBoxLayout* box = m_column;
    if (boxed) {
        box = new QVBoxLayout;
        box->setContentsMargins(16, 8, 16, 8);
    }
    title->setAlignment(Qt::AlignCenter);
    box->addWidget(title);
    for (QLabel* l : lines) {
        l->setAlignment(Qt::AlignCenter);
        box->addWidget(l);
    }
    if (boxed)
        m_column->addLayout(box);
}

void DetailsScreen::addLinesTable(DetailsLinesModel* model, const QString& objectName, bool picking)
{
    // The spinner and the table both sit in the column with the same stretch, and rebuild() shows
    // one of them at a time.
    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    m_column->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_model = model;
    m_table = new DataTable(this);
    m_table->setObjectName(objectName);
    m_table->setCornerText(L10n::pick("SL#", "رقم متسلسل"));
    m_table->setDefaultColumnWidth(100);
    // Leaves room for the tick box in front of the row number.
    if (picking)
        m_table->setRowHeaderWidth(64);
    m_table->setModel(m_model);
    m_table->setKeyboardTaps(true);
    // Sets the first column only; the others keep the default width of 100.
    m_table->setColumnWidths({135});
    m_column->addWidget(m_table, 1);
    connect(m_table, &DataTable::cellTapped, this, [this, picking](int row, int column) {
        // A tap on an item name never picks the row. The first one switches the column to whole
        // names, and later ones do nothing.
        if (m_model->isItemColumn(column)) {
            if (!m_model->showFullItemNames) {
                m_model->showFullItemNames = true;
                m_table->setWholeTextColumns({column});
            }
            return;
        }
        if (picking)
            tapRow(row);
    });
    if (!picking)
        return;
    connect(m_table, &DataTable::rowHeaderTapped, this, [this](int row) { tapRow(row); });
    // Mouse and keyboard on the corner both end in tapSelectAll(), which holds the checks for
    // both.
    onTap(m_table->corner(), [this] { tapSelectAll(); });
    connect(m_table, &DataTable::cornerKeyed, this, [this] { tapSelectAll(); });
}

void DetailsScreen::addPickBlock(
    const QString& objectName, const QString& textName, const QString& clearText, bool clearFirst)
{
    // Stays optional: a screen without this block has no m_pickBlock, and rebuild() then leaves
    // the tick boxes and the corner text alone.
    m_pickBlock = new QFrame(this);
    m_pickBlock->setObjectName(objectName);
    auto* row = new QHBoxLayout(m_pickBlock);
    row->setContentsMargins(16, 4, 16, 4);
    m_pickText = new QLabel(m_pickBlock);
    m_pickText->setObjectName(textName);
    m_pickText->setTextFormat(Qt::RichText);
    m_clear =
        new QPushButton(QIcon(homeIcon(QStringLiteral("clear"), 18, home_colors::primary)), clearText, m_pickBlock);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    connect(m_clear, &QPushButton::clicked, this, &DetailsScreen::clearPicks);
    if (clearFirst)
        row->addWidget(m_clear);
    row->addWidget(m_pickText, 1);
    if (!clearFirst)
        row->addWidget(m_clear);
    m_column->addWidget(m_pickBlock);
}

// Call this before footButton() and rebuild(), which both use m_totalsText. The label is created
// here but not placed: the caller adds it to the returned row, next to its buttons.
QHBoxLayout* DetailsScreen::addFoot()
{
    auto* foot = new QFrame(this);
    foot->setObjectName(QStringLiteral("totalsRow"));
    foot->setStyleSheet(QStringLiteral("#totalsRow { background: white; border-top: 1px solid #D5DBDF; }"));
    auto* row = new QHBoxLayout(foot);
    row->setContentsMargins(16, 8, 16, 8);
    m_totalsText = new QLabel(foot);
    m_totalsText->setObjectName(QStringLiteral("totalsText"));
    m_totalsText->setTextFormat(Qt::RichText);
    m_column->addWidget(foot);
    return row;
}

QPushButton* DetailsScreen::footButton(
    const QString& icon, const QString& text, const QString& objectName, const QString& background,
    const QString& moreStyle)
{
    auto* button = new QPushButton(QIcon(homeIcon(icon, 18, Qt::white)), text, m_totalsText->parentWidget());
    button->setObjectName(objectName);
    // moreStyle is appended after arg() has run, so a percent sign in it is left as it is.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; padding: 6px 14px;"
                       " border-radius: 4px; }")
            .arg(background)
        + moreStyle);
    return button;
}

QPushButton* DetailsScreen::addReturnButton(const QString& text)
{
    m_returnButton =
        footButton(QStringLiteral("replay"), text, QStringLiteral("returnButton"), QStringLiteral("#FB8C00"));
    connect(m_returnButton, &QPushButton::clicked, this, [this] { returnPressed(); });
    return m_returnButton;
}

// Brings the widgets in line with the flags and picks, and can be called as often as needed. The
// lines table and the foot must exist by then; the pick block, return button and menu entry may be
// absent.
void DetailsScreen::rebuild()
{
    m_progress->setVisible(m_isTableLoading || m_isLoading);
    m_spinner->setVisible(m_isTableLoading);
    m_table->setVisible(!m_isTableLoading);
    if (m_pickBlock) {
        // Set before the corner text, which follows from it, and before the header signal below,
        // which makes the view read it.
        m_model->tickBoxes = ticksShown();
        m_table->setCornerText(m_model->tickBoxes ? m_pickCorner : L10n::pick("SL#", "رقم متسلسل"));
        m_pickBlock->setVisible(m_entry.anyPicked());
        m_pickText->setText(summaryHtml(pickCells()));
    }
    m_totalsText->setText(summaryHtml(totalsCells()));
    if (m_returnButton) {
        m_returnButton->setVisible(m_entry.anyPicked());
        m_returnButton->setEnabled(!m_posting);
    }
    // Returns are bounded by what went back before: not until that is known.
    if (m_returnAction)
        m_returnAction->setEnabled(m_returnedLoaded && m_model->rowCount() > 0);
    showParts();
    // The ticks are part of the row headers, so these are read again. For an empty model the last
    // section is held at 0 instead of -1.
    m_model->headerDataChanged(Qt::Vertical, 0, std::max(0, m_model->rowCount() - 1));
    if (m_table->viewport())
        m_table->viewport()->update();
}

void DetailsScreen::_setLoadingFalse()
{
    // Clears the table's and the page's loading flags together.
    m_loading.setLoadingFalse({&m_isTableLoading, &m_isLoading});
}

QCoro::Task<>
DetailsScreen::loadCustomer(QString customerId, Busy busy, QString lostTitle, std::function<void()> loaded)
{
    Load load{
        InvoiceDetailsRules::customerBody(customerId),
        QStringLiteral("nv-get-customer-id"),
        L10n::pick("customer details", "بيانات العميل"),
        ListWait::Post,
        busy};
    load.lost.title = lostTitle;
    load.lost.message = L10n::pick(
        "Unable to fetch customer data due to a network issue. Please retry.",
        "غير قادر على جلب بيانات العميل بسبب مشكلة في الشبكة، يرجى إعادة المحاولة");
    // The retry holds its own copies of the arguments, because it may run long after this call has
    // returned.
    std::function<void()> again = [this, customerId, busy, lostTitle, loaded] {
        loadCustomer(customerId, busy, lostTitle, loaded);
    };
    return loadRecords<CustomerListModel>(
        std::move(load),
        [loaded](QList<CustomerListModel>&& customers) {
            // The global list is replaced before loaded() runs, so the callback already finds the
            // new customer there.
            appData().globalCustomerById = std::move(customers);
            loaded();
        },
        std::move(again));
}

void DetailsScreen::setReturnable(QList<ReturnableLine> lines)
{
    // The lines and the earlier returns can arrive in either order. If the returns are already
    // here they are applied again, after the new lines they are counted against; if not, the entry
    // holds the lines alone for now.
    m_entry.setLines(std::move(lines));
    if (m_returnedLoaded)
        m_entry.setReturned(m_returned);
}

std::function<void()> DetailsScreen::whileShown(std::function<void()> run)
{
    // The guarded pointer turns null when the screen is destroyed, so a retry pressed later does
    // nothing, even if its function captured the bare screen pointer.
    QPointer<DetailsScreen> self = this;
    return [self, run = std::move(run)] {
        if (self)
            run();
    };
}

std::function<void(bool)> DetailsScreen::documentBusy()
{
    QPointer<DetailsScreen> self = this;
    return [self](bool busy) {
        if (!self)
            return;
        // Starting marks only the page as loading, while ending also clears the table's flag.
        if (busy)
            self->m_loading.setLoading({&self->m_isLoading});
        else
            self->_setLoadingFalse();
    };
}

QCoro::Task<std::optional<double>> DetailsScreen::askQuantity(int row)
{
    return returnQuantityDialog(this, m_entry, row);
}

QString DetailsScreen::returnedInFullText() const
{
    // An override can return an empty text to keep tapRow() from showing a message.
    return L10n::pick("This item has been returned in full", "تم إرجاع هذا العنصر بالكامل");
}

void DetailsScreen::picksChanged()
{
    // The return list is synced first and rebuild() comes last, since the texts and buttons it
    // sets are drawn from the new picks.
    syncReturnList();
    m_model->reload();
    rebuild();
}

QCoro::Task<> DetailsScreen::tapRow(int row)
{
    // Picks are frozen while a post is under way, so that what is being sent and what is shown do
    // not part.
    if (m_posting || m_isTableLoading || !ticksShown())
        co_return;
    const ItemReturnEntry::Tap tap = m_entry.tapRow(row, now());
    if (tap == ItemReturnEntry::Tap::AskQuantity) {
        // Taken before the wait: the screen can be closed while the dialog is open, and m_entry
        // must not be touched then. A cancelled dialog leaves the picks unchanged.
        const Mounted mounted(this);
        const std::optional<double> qty = co_await askQuantity(row);
        if (!mounted || !qty)
            co_return;
        m_entry.updateRtnQty(row, *qty, now());
    } else if (tap == ItemReturnEntry::Tap::Nothing) {
        const QString said = returnedInFullText();
        // A tap can come to nothing for several reasons; only a used-up line is explained. With 5
        // sold and 5 returned earlier, 0 remain and the message appears; with 2 returned, 3 remain
        // and nothing is said.
        if (!said.isEmpty() && row >= 0 && row < m_entry.lines().size() && !m_entry.isPicked(row)
            && m_entry.remaining(row) <= 0)
            ShowToast::warning(this, said);
        co_return;
    }
    picksChanged();
}

void DetailsScreen::tapSelectAll()
{
    if (m_posting || m_isTableLoading || !ticksShown())
        return;
    m_entry.toggleSelectAll(now());
    picksChanged();
}

void DetailsScreen::clearPicks()
{
    m_entry.clear();
    picksChanged();
}

void DetailsScreen::toggleReturnMode()
{
    if (!m_returnedLoaded || m_model->rowCount() == 0)
        return;
    // Only flips the mode; picks already made stay in the entry.
    m_entry.toggleReturnMode();
    m_model->reload();
    rebuild();
}

QCoro::Task<> DetailsScreen::returnPressed()
{
    // Covers a second press while the first return is still being posted.
    if (!hasReturnLines() || m_posting)
        co_return;
    if (returnsToCashParty())
        co_await _returnDialog();
    else
        co_await _refundDialog();
}

QCoro::Task<> DetailsScreen::refundQuestion(QString title, QString question, bool yesBeforeNo)
{
    const Mounted mounted(this);
    const QString yes = L10n::pick("YES", "نعم");
    const QString no = L10n::pick("NO", "لا");
    // CANCEL is always index 0, so YES is index 1 with yesBeforeNo and index 2 without it. The
    // answer is decoded by the same rule below, and the two must change together.
    const QStringList buttons{L10n::pick("CANCEL", "إلغاء"), yesBeforeNo ? yes : no, yesBeforeNo ? no : yes};
    const std::optional<int> answer = co_await choiceDialog(
        this,
        title,
        question.arg(NumberFormat::money(bookedRefund())),
        buttons,
        QStringLiteral("RefundDialog"),
        yesBeforeNo ? 1 : -1);
    // The picks and the loading state are checked again, as either may have changed while the
    // dialog was open.
    if (!mounted || !answer || *answer == 0 || !hasReturnLines() || m_isLoading)
        co_return;
    m_refundOnAccount = *answer == (yesBeforeNo ? 1 : 2) ? QStringLiteral("yes") : QStringLiteral("no");
    // Synced after the answer is stored and before the post, because posted lines carry
    // refundOnAccount.
    syncReturnList();
    co_await _postItemReturn();
}

QCoro::Task<> DetailsScreen::postChange(json::Json body, QString route, PostRules rules, QString saved)
{
    if (m_posting)
        co_return;
    const Mounted mounted(this);
    // Set before the wait, so a second call returns at the check above. It blocks taps and
    // disables the return button until the answer is in.
    m_posting = true;
    m_loading.setLoading({&m_isTableLoading}, rules.holdsBack);
    const ActionResult result = co_await postAction(body, route);
    if (!mounted)
        co_return;
    // Reset before any retry is offered; otherwise the repeated call would stop at its own first
    // check.
    m_posting = false;
    _setLoadingFalse();
    if (result.succeeded()) {
        finishChange(saved);
        co_return;
    }
    // A refusal gets the service's own words only where the rules ask for it. Other failures, and
    // refusals without that rule, go to tellNoAnswer() with a retry of the same body and route.
    if (rules.refusalShown && result.outcome == ActionResult::Outcome::Refused) {
        globalAlertDialog(this, result.answer.response, result.answer.message);
        co_return;
    }
    tellNoAnswer(
        this, result, whileShown([this, body, route, rules, saved] { postChange(body, route, rules, saved); }));
}

void DetailsScreen::finishChange(const QString& saved)
{
    // The window is fetched first, because the screen may no longer belong to it after the pop,
    // and the message has to outlive this page.
    const QPointer<QWidget> shell = window();
    if (m_refresh)
        m_refresh();
    // The refresh callback is outside code and may already have closed this screen, so it is
    // popped only while still mounted; otherwise the pop could hit another page.
    if (Navigator* nav = Navigator::of(this); nav && Navigator::isMounted(this))
        nav->pop();
    if (shell && !saved.isEmpty())
        ShowToast::info(shell, saved);
}

}  // namespace nv

#include "moc_details_screen.cpp"
