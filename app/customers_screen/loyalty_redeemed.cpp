/*
 * Shows one customer's redeemed points as a three-column table with a summary line beneath. The
 * page takes the customer record by value, works out the total once, and hands the same redemption
 * list to the table model, which keeps its own copy. Nothing is loaded or changed later, so the
 * model has no reset and the page no refresh. The available points are passed in by the caller and
 * are not derived from the list.
 */
#include "customers_screen/loyalty_redeemed.h"

#include "customers_screen/core/customer_rules.h"
#include "platform/decimal/number_format.h"
#include "shell/global/app_data.h"
#include "shell/global/controls/data_table.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/app_bar_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nv {

RedeemedPointsModel::RedeemedPointsModel(QList<CustomerLoyaltyRedeemedList> list, QObject* parent)
    : QAbstractTableModel(parent)
    , m_list(std::move(list))
{
}

int RedeemedPointsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a question about the children of a cell. A flat table has none, and Qt
    // expects 0 there.
    return parent.isValid() ? 0 : int(m_list.size());
}

int RedeemedPointsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

// Static, so a cell's text can be had without a model. Points go through customer_rules rather
// than being read from the entry directly, and a column outside 0 to 2 gives an empty text.
QString RedeemedPointsModel::getDataCell(const CustomerLoyaltyRedeemedList& e, int column)
{
    switch (column) {
    case 0:
        return e.date;
    case 1:
        return e.invoiceNumber;
    case 2:
        return NumberFormat::money(customer_rules::redeemedPoints(e));
    default:
        return {};
    }
}

QVariant RedeemedPointsModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the list because an index is only a pair of numbers and may point
    // past the end.
    if (!index.isValid() || index.row() >= m_list.size())
        return {};
    if (role == Qt::DisplayRole)
        return getDataCell(m_list[index.row()], index.column());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

QVariant RedeemedPointsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Sections count from 0 and the numbers shown from 1, so the first row is headed "1".
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    static const TextPair heads[] = {{"DATE", "التاريخ"}, {"INVOICE#", "رقم الفاتورة"}, {"REDEEMED", "المستبدلة"}};
    // The heading is picked from its pair on each call, and a section outside 0 to 2 gives an
    // empty text instead of reading past the array.
    return section >= 0 && section < 3 ? heads[section].text() : QString();
}

LoyaltyRedeemed::LoyaltyRedeemed(double availablePoints, QString name, CustomerListModel customer, QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("LoyaltyRedeemed"));
    QVBoxLayout* layout = pageColumn(this);
    layout->addWidget(pageAppBar(this, appData().globalAppName));
    auto* title = new QLabel(QStringLiteral("Redeemed Loyalty Points"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; padding-top: 8px;"));
    layout->addWidget(title);
    auto* who = new QLabel(name, this);
    who->setObjectName(QStringLiteral("customerName"));
    // QLabel otherwise guesses the format, and a name holding something like <b> would be drawn as
    // markup.
    who->setTextFormat(Qt::PlainText);
    who->setAlignment(Qt::AlignCenter);
    layout->addWidget(who);

    // Uses the same list as the table below, so the total and the rows agree.
    m_total = customer_rules::redeemedTotal(customer.redeemedLoyaltyPoints);
    m_table = new DataTable(this);
    m_table->setCornerText(L10n::pick(QStringLiteral("SL#"), QStringLiteral("رقم")));
    m_table->setDefaultColumnWidth(105);
    m_table->setRowHeight(40);
    m_table->setHeaderHeight(40);
    m_table->setRowHeaderWidth(80);
    // The page is the model's parent and deletes it.
    m_table->setModel(new RedeemedPointsModel(customer.redeemedLoyaltyPoints, this));
    layout->addWidget(m_table, 1);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setTextFormat(Qt::RichText);
    m_summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The four texts go into one arg() call, which replaces all places in a single pass; a percent
    // sign inside one text cannot be taken for a later place. %1 and %2 are the headings, %3 and
    // %4 the amounts under them.
    m_summary->setText(QStringLiteral("<table><tr><th align='right' style='padding: 0 10px'>%1</th>"
                                      "<th align='right' style='padding: 0 10px'>%2</th></tr>"
                                      "<tr><td align='right' style='padding: 0 10px'>%3</td>"
                                      "<td align='right' style='padding: 0 10px'>%4</td></tr></table>")
                           .arg(L10n::pick(QStringLiteral("AVAILABLE POINTS"), QStringLiteral("النقاط المتاحة")),
                                L10n::pick(QStringLiteral("TOTAL REDEEMED POINTS"), QStringLiteral("إجمالي النقاط المستبدلة")),
                                NumberFormat::money(availablePoints), NumberFormat::money(m_total)));
    layout->addWidget(m_summary);
}

bool LoyaltyRedeemed::onBackPressed()
{
    // Answers false while the app-wide loading flag is set.
    return !appData().globalIsLoading;
}

}  // namespace nv

#include "moc_loyalty_redeemed.cpp"
