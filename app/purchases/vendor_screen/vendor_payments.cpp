/*
 * Fills the payments page that AccountPaymentsPage lays out: this code supplies the title, the
 * columns and the list, while the base does the fetching and the exporting. The answer lands in
 * AppData.globalVendorPayments, which the table model, the row count and the statements then read.
 * A statement therefore covers what that list holds at the time, and the list is emptied when the
 * page goes.
 */
#include "purchases/vendor_screen/vendor_payments.h"

#include "customers_screen/payments_table_model.h"
#include "models/vendor_payments_model.h"
#include "purchases/core/supplier_documents.h"
#include "purchases/core/vendor_rules.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nv {

VendorPayments::VendorPayments(QMap<QString, QString> supplier, QWidget* parent)
    : AccountPaymentsPage("VendorPayments", std::move(supplier), "vendor_id", parent)
{
    auto* title = new QLabel(L10n::pick("Supplier Payments", "دفعات الموردين"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; padding-top: 8px;"));
    column()->addWidget(title);
    const QString name = party().value(QStringLiteral("name"));
    // With a map of empty texts no label is made and m_supplierLine stays null, so users of
    // supplierLine() have to check for that.
    if (!name.isEmpty()) {
        m_supplierLine = new QLabel(name, this);
        m_supplierLine->setObjectName(QStringLiteral("supplierName"));
        // QLabel would otherwise detect a name that holds markup as rich text and render it
        // instead of showing it as typed.
        m_supplierLine->setTextFormat(Qt::PlainText);
        m_supplierLine->setAlignment(Qt::AlignCenter);
        m_supplierLine->setStyleSheet(QStringLiteral("font-size: 13px; color: #546E7A;"));
        column()->addWidget(m_supplierLine);
    }

    // The model is given a pointer to the AppData member, not a copy of the payments. The five
    // headings here pair by position with the five column widths below.
    m_model = new PaymentsTableModel<VendorPaymentsModel>(
        &AppData::globalVendorPayments,
        &vendor_rules::paymentCell,
        {{"NAME", "الاسم"}, {"DATE", "تاريخ"}, {"PAID-BY", "تدفع بواسطة"}, {"DEBIT", "مدين"}, {"CREDIT", "ائتمان"}},
        this);
    addBody(
        {.nos = {"NOS", "الكمية"},
         .paid = {"PAID", "تم الدفع"},
         .returned = {"RTND", "تم الإرجاع"},
         .model = m_model,
         .reloadModel = [model = m_model] { model->reload(); },
         .tableName = "paymentsTable",
         .corner = {"SL#", "رقم متسلسل"},
         .columnWidths = {130, 120, 110, 100, 100},
         .exportText = TextPair{"Export", "التصدير"}});
}

// The list is global and outlives the page, so without this the next page would start with this
// one's payments.
VendorPayments::~VendorPayments()
{
    appData().globalVendorPayments.clear();
}

QCoro::Task<> VendorPayments::_paymentList()
{
    QCoro::Task<bool> loading = fetchInto(appData().globalVendorPayments, QStringLiteral("nv-get-vendor-payments"));
    co_await std::move(loading);
}

qsizetype VendorPayments::listSize() const
{
    return appData().globalVendorPayments.size();
}

void VendorPayments::_exportPdfVendorReceiptsForAll()
{
    exportStatement(false);
}

void VendorPayments::_exportPdfVendorReceipts()
{
    exportStatement(true);
}

void VendorPayments::exportStatement(bool oneSupplier)
{
    exportPayments(appData().globalVendorPayments, oneSupplier, &supplier_documents::statement);
}

}  // namespace nv

#include "moc_vendor_payments.cpp"
