/*
 * Builds the page of payments received and ties it to the shared list in AppData. The constructor
 * puts a title row, which differs by user role, above a body handed to the base page. Loading
 * fills AppData::globalCustomerPayments, and the table model, the list size and both exports read
 * that same list, so nothing is copied into the page. The model sees new rows only after its
 * reload function, passed to addBody, has run. The destructor empties the list again.
 */
#include "customers_screen/customer_receipts.h"

#include "customers_screen/core/customer_documents.h"
#include "customers_screen/customer_list.h"
#include "customers_screen/payments_table_model.h"
#include "models/customer_payments_model.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

CustomerReceipts::CustomerReceipts(QMap<QString, QString> customer, QWidget* parent)
    : AccountPaymentsPage("CustomerReceipts", std::move(customer), "customer_id", parent)
{
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 8, 16, 8);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(L10n::pick("Payments Received", "المدفوعات المستلمة"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    titles->addWidget(title);
    const QString name = party().value(QStringLiteral("name"));
    if (!name.isEmpty()) {
        auto* sub = new QLabel(name, this);
        sub->setObjectName(QStringLiteral("customerName"));
        sub->setTextFormat(Qt::PlainText);
        titles->addWidget(sub);
    }
    // The comparison is exact and case-sensitive: "admin" would get the centred title without the
    // button. In that case m_addReceipt stays null.
    const bool admin = appData().globalUserRole == QLatin1String("Admin");
    if (admin) {
        titleRow->addLayout(titles);
        titleRow->addStretch();
        m_addReceipt = new QPushButton(QStringLiteral("ADD NEW RECEIPT"), this);
        m_addReceipt->setObjectName(QStringLiteral("addReceipt"));
        connect(m_addReceipt, &QPushButton::clicked, this, [this] {
            if (Navigator* nav = Navigator::of(this))
                nav->push(EnterExitRoute(new CustomerList));
        });
        titleRow->addWidget(m_addReceipt);
    } else {
        titleRow->addStretch();
        titleRow->addLayout(titles);
        titleRow->addStretch();
    }
    column()->addLayout(titleRow);

    // The model takes a pointer to the AppData member, not the list itself, so it looks the rows
    // up afresh on each call. The order of these headings fixes the column numbers that
    // receipt_rules::cell receives: DATE is column 2, CREDIT column 5.
    m_model = new CustomerPaymentsTableModel(
        &AppData::globalCustomerPayments,
        &receipt_rules::cell,
        {{"NAME", "الاسم"},
         {"PHONE", "الهاتف"},
         {"DATE", "التاريخ"},
         {"RCVD-BY", "المستلم"},
         {"DEBIT", "مدين"},
         {"CREDIT", "دائن"}},
        this);
    addBody(
        {.nos = {"NOS", "العدد"},
         .paid = {"PAID", "المدفوع"},
         .returned = {"RTND", "المرتجع"},
         .model = m_model,
         .reloadModel = [model = m_model] { model->reload(); },
         .corner = {"SL#", "رقم"},
         .columnWidths = {130, 120, 110}});
}

CustomerReceipts::~CustomerReceipts()
{
    // The list belongs to AppData and outlives the page; without this its rows would still be
    // there after the page is gone.
    appData().globalCustomerPayments.clear();
}

QCoro::Task<> CustomerReceipts::_receiptList()
{
    QCoro::Task<bool> loading =
        fetchInto(appData().globalCustomerPayments, QStringLiteral("nv-get-customer-payments"));
    co_await std::move(loading);
}

qsizetype CustomerReceipts::listSize() const
{
    return appData().globalCustomerPayments.size();
}

void CustomerReceipts::_exportPdfCustomerPayments()
{
    exportStatement(true);
}

void CustomerReceipts::_exportPdfCustomerReceiptsForAll()
{
    exportStatement(false);
}

void CustomerReceipts::exportStatement(bool oneCustomer)
{
    // Both exports pass the same loaded list; only the flag tells a one-customer statement from
    // one for all.
    exportPayments(appData().globalCustomerPayments, oneCustomer, &customer_documents::statement);
}

void CustomerReceipts::rebuildMore()
{
    // The pointer is null for users who are not admins.
    if (m_addReceipt)
        m_addReceipt->setEnabled(!m_busy);
}

}  // namespace nv

#include "moc_customer_receipts.cpp"
