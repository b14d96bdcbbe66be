/*
 * Builds the frame of a payments page and runs the steps around each load and export. The
 * constructor lays out only the app bar and the progress strip; a side then calls addBody(), which
 * makes the other widgets and starts load(). A load goes through startLoad(), the fetch in
 * fetchInto(), took() and, for an answer to be shown, shown(). Widgets are not changed piecemeal:
 * rebuild() derives their state from the flags, the totals and the side's list.
 */
#include "customers_screen/account_payments_page.h"

#include "customers_screen/screen_parts.h"
#include "documents/pdf_report_export.h"
#include "platform/decimal/number_format.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/global/controls/spinners.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

// The pointer `partyKey` is kept, not its text, so it must outlive the page, as a literal does. No
// load starts here because load() is pure virtual until the side's constructor runs; the date row,
// table and summary stay null until addBody().
AccountPaymentsPage::AccountPaymentsPage(
    const char* objectName, QMap<QString, QString> party, const char* partyKey, QWidget* parent)
    : Page(parent),
      m_party(std::move(party)),
      m_partyKey(partyKey)
{
    setObjectName(QString::fromLatin1(objectName));
    m_column = pageColumn(this);
    m_column->addWidget(pageAppBar(this, appData().globalAppName));
    QWidget* strip = nullptr;
    m_progress = busyBar(this, &strip);
    m_column->addWidget(strip);
}

void AccountPaymentsPage::addBody(Body body)
{
    // Stored first, since the table, the Export text, shown() and summaryCells() read it from
    // here.
    m_body = std::move(body);
    QPointer<AccountPaymentsPage> self = this;
    m_dates = new DateRangeFilter(
        {receipt_rules::firstDate(oneParty()),
         [self] {
             if (self)
                 self->load();
         },
         nullptr},
        this);
    m_column->addWidget(m_dates);

    m_spinner = new Spinner(Spinner::Kind::FadingCircle, 50, this);
    m_column->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_table = new DataTable(this);
    if (m_body.tableName)
        m_table->setObjectName(QString::fromLatin1(m_body.tableName));
    m_table->setCornerText(m_body.corner.text());
    m_table->setDefaultColumnWidth(100);
    m_table->setRowHeight(40);
    m_table->setHeaderHeight(40);
    m_table->setRowHeaderWidth(80);
    m_table->setModel(m_body.model);
    m_table->setColumnWidths(m_body.columnWidths);
    m_column->addWidget(m_table, 1);

    m_column->addWidget(customer_screen::bottomStrip(this, &m_export, &m_summary));
    if (m_body.exportText)
        m_export->setText(m_body.exportText->text());
    connect(m_export, &QPushButton::clicked, this, [this] { exportStatement(oneParty()); });

    // The order matters: startLoad() reads the range that setDate() sets, and rebuild() needs
    // every widget above to exist.
    setDate();
    rebuild();
    load();
}

bool AccountPaymentsPage::onBackPressed()
{
    return !appData().globalIsLoading;
}

bool AccountPaymentsPage::oneParty() const
{
    // A map without the key and one with an empty id both mean all parties.
    return !m_party.value(QString::fromLatin1(m_partyKey)).isEmpty();
}

void AccountPaymentsPage::setDate()
{
    m_dates->setDate();
    m_shownRange = m_dates->range();
}

void AccountPaymentsPage::_setLoadingFalse()
{
    // Cleared before the call below, as m_loading holds rebuild() as its callback and rebuild()
    // reads this flag. It is cleared after a failed first load too, so the spinner gives way to an
    // empty table.
    m_firstLoad = false;
    m_loading.setLoadingFalse({&m_busy});
}

AccountPaymentsPage::Load AccountPaymentsPage::startLoad()
{
    Load load;
    load.ticket = m_loads.begin();
    m_loading.setLoading({&m_busy});
    // The range is copied into the load, so a date changed during the fetch cannot put a wrong
    // range on the answer.
    load.range = m_dates->range();
    load.body = receipt_rules::body(
        appData(), load.range, m_party.value(QString::fromLatin1(m_partyKey)), m_partyKey);
    return load;
}

bool AccountPaymentsPage::took(const ListStatus& status, int ticket)
{
    // An outdated load must end its ticket too, or the busy flag would stay on. If loads 1 and 2
    // overlap and 1 answers first, its rows are dropped and the page stays busy until 2 answers.
    const bool newest = m_loads.end(ticket);
    if (!m_loads.running())
        _setLoadingFalse();
    if (!newest)
        return false;
    if (status.loaded())
        return true;
    QPointer<AccountPaymentsPage> self = this;
    tellListStatus(
        this, status, L10n::pick(QStringLiteral("list of payments"), QStringLiteral("قائمة المدفوعات")), [self] {
            if (self)
                self->load();
        });
    return false;
}

void AccountPaymentsPage::shown(const DateRange& range)
{
    // fetchInto() has replaced the totals and the list by now. The model is reloaded before
    // rebuild(), which reads the new count and totals.
    m_shownRange = range;
    m_body.reloadModel();
    rebuild();
}

AccountPaymentsPage::StatementInput AccountPaymentsPage::statementInput(bool one) const
{
    StatementInput in{m_shownRange, m_totals, std::nullopt, PdfReportExport::standardFooter()};
    if (one)
        in.party = customer_documents::StatementParty{
            m_party.value(QStringLiteral("name")),
            m_party.value(QStringLiteral("address")),
            m_party.value(QStringLiteral("contact_no"))};
    return in;
}

void AccountPaymentsPage::startReport(std::function<PdfReport()> make)
{
    PdfReportExport::start(customer_screen::busyHost(this, &m_loading, &m_busy), std::move(make));
}

void AccountPaymentsPage::rebuild()
{
    m_progress->setVisible(m_firstLoad || m_busy);
    m_spinner->setVisible(m_firstLoad);
    m_table->setVisible(!m_firstLoad);
    // The same condition as the guard in exportPayments(): not busy and at least one payment.
    m_export->setEnabled(!m_busy && listSize() > 0);
    m_summary->setText(summaryHtml(summaryCells()));
    rebuildMore();
}

QList<SummaryCell> AccountPaymentsPage::summaryCells() const
{
    return {
        {m_body.nos.text(), QString::number(listSize())},
        {m_body.paid.text(), NumberFormat::money(m_totals.debit)},
        {m_body.returned.text(), receipt_rules::unsigned2(m_totals.credit)}};
}

}  // namespace nv

#include "moc_account_payments_page.cpp"
