#pragma once

#include "customers_screen/core/customer_documents.h"
#include "customers_screen/core/receipt_rules.h"
#include "sales_report/core/sales_list_rules.h"
#include "shell/api/list_answer.h"
#include "shell/api/period_request.h"
#include "shell/global/dialogs/loading_state.h"
#include "shell/l10n/app_localizations.h"
#include "shell/lists/date_range_filter.h"
#include "shell/utils/mounted.h"
#include "shell/utils/navigator.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMap>

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

class QAbstractItemModel;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace nv {

class DataTable;
class Spinner;

// The frame of the payments of the accounts (received from customers, made to suppliers) in a
// date range, of one party (its map from the account list) or of all (a map without the id):
// the app bar, the progress strip, the side's title, the date row, the table over a spinner,
// Export and the NOS, PAID and RTND summary; the first-load and busy flags with
// AppData.globalIsLoading, which refuses the back key. Of loads that overlap, the newest one's
// answer is shown; a failure keeps the rows and offers Retry. Each side gives its texts, its
// table, its list and its statement.
class AccountPaymentsPage : public Page {
    Q_OBJECT
public:
    bool onBackPressed() override;

    const DateRange& range() const { return m_dates->range(); }
    // The range of the payments on show: that of the newest load that answered.
    const DateRange& shownRange() const { return m_shownRange; }
    receipt_rules::Totals totals() const { return m_totals; }
    bool isFirstLoad() const { return m_firstLoad; }
    bool isBusy() const { return m_busy; }

    void setDate();
    void _setLoadingFalse();

    DateRangeFilter* dateRow() const { return m_dates; }
    DataTable* table() const { return m_table; }
    QPushButton* exportButton() const { return m_export; }
    QLabel* summary() const { return m_summary; }
    // NOS, PAID and RTND with their values, as the summary shows them (in reading order).
    QList<SummaryCell> summaryCells() const;

protected:
    // The summary's heads and the table, as the side names them.
    struct Body {
        TextPair nos{};
        TextPair paid{};
        TextPair returned{};
        QAbstractItemModel* model = nullptr;
        std::function<void()> reloadModel{};
        const char* tableName = nullptr;  // none: the table keeps no name
        TextPair corner{};
        QList<int> columnWidths{};
        std::optional<TextPair> exportText{};  // none: the strip's own
    };

    // `partyKey` names the party's id in its map and in the request.
    AccountPaymentsPage(const char* objectName, QMap<QString, QString> party, const char* partyKey, QWidget* parent);
    // The rest of the page under the side's title; then the first load.
    void addBody(Body body);

    // The side's load of its payments (its named routine), run by the date row and Retry.
    virtual QCoro::Task<> load() = 0;
    // How many payments the side's list holds now.
    virtual qsizetype listSize() const = 0;
    // The side's statement, of the party or of all.
    virtual void exportStatement(bool oneParty) = 0;
    // What the side shows besides the table, at every rebuild.
    virtual void rebuildMore() {}

    // Loads the route's payments of the range into `list`; false when the screen went, a newer
    // load runs or the load failed (told on screen).
    template <class Payment>
    QCoro::Task<bool> fetchInto(QList<Payment>& list, QString route);

    template <class Payment>
    using Statement = PdfReport (*)(
        const QList<Payment>& payments, const QString& startDate, const QString& endDate, double debitTotal,
        double creditTotal, const std::optional<customer_documents::StatementParty>& party, const QDateTime& when,
        const QString& footer);
    // Exports the payments shown, with their range and totals as they are now, unless busy or
    // there are none.
    template <class Payment>
    void exportPayments(const QList<Payment>& payments, bool oneParty, std::type_identity_t<Statement<Payment>> make);

    const QMap<QString, QString>& party() const { return m_party; }
    bool oneParty() const;
    QVBoxLayout* column() const { return m_column; }
    void rebuild();

    QMap<QString, QString> m_party;
    DateRange m_shownRange;
    receipt_rules::Totals m_totals;
    bool m_firstLoad = true;
    bool m_busy = false;
    LoadSequence m_loads;
    LoadingState m_loading{this, [this] { rebuild(); }};

    QVBoxLayout* m_column = nullptr;
    QProgressBar* m_progress = nullptr;
    DateRangeFilter* m_dates = nullptr;
    Spinner* m_spinner = nullptr;
    DataTable* m_table = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_summary = nullptr;

private:
    struct Load {
        int ticket = 0;
        DateRange range;
        json::Json body;
    };
    Load startLoad();
    // Ends a load: false when its answer is not to be shown (told on screen when it failed).
    bool took(const ListStatus& status, int ticket);
    void shown(const DateRange& range);
    struct StatementInput {
        DateRange range;
        receipt_rules::Totals totals;
        std::optional<customer_documents::StatementParty> party;
        QString footer;
    };
    StatementInput statementInput(bool oneParty) const;
    void startReport(std::function<PdfReport()> make);

    const char* m_partyKey;
    Body m_body;
};

template <class Payment>
QCoro::Task<bool> AccountPaymentsPage::fetchInto(QList<Payment>& list, QString route)
{
    const Mounted mounted(this);
    const Load load = startLoad();
    QCoro::Task<ListAnswer<Payment>> fetching = fetchRecords<Payment>(load.body, std::move(route));
    ListAnswer<Payment> answer = co_await std::move(fetching);
    // What a load brings after the screen has gone is dropped: the list stays empty.
    if (!mounted || !took(answer, load.ticket))
        co_return false;
    m_totals = receipt_rules::totals(answer.records);
    list = std::move(answer.records);
    shown(load.range);
    co_return true;
}

template <class Payment>
void AccountPaymentsPage::exportPayments(
    const QList<Payment>& payments, bool oneParty, std::type_identity_t<Statement<Payment>> make)
{
    if (m_busy || payments.isEmpty())
        return;
    // What the statement shows is taken now: the payments on show and their range.
    startReport([payments, in = statementInput(oneParty), make] {
        return make(
            payments,
            in.range.ctrTxtStartDate,
            in.range.ctrTxtEndDate,
            in.totals.debit,
            in.totals.credit,
            in.party,
            QDateTime::currentDateTime(),
            in.footer);
    });
}

}  // namespace nv
