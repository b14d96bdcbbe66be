#pragma once

#include "models/receipt_print_model.h"
#include "models/sales_invoice_list_model.h"
#include "platform/escpos/escpos_generator.h"
#include "printing/core/collection_slip.h"
#include "printing/core/receipt_layout.h"
#include "printing/core/receipt_line.h"
#include "printing/core/receipt_sink.h"
#include "printing/core/receipt_writer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace nv {

// Builds every thermal print job (the receipts of the four layouts, for the sale just made and
// for a reprint, the test page and the collection slips) and sends it to the selected printer
// through the sink the printer side installs. It keeps nothing between jobs and reads the
// program's state when a job is made.
//
// Every job completes once its bytes are built and sent: callers that must not wait for the
// printer drop the task, which runs on by itself. Each answers whether the job reached the
// printer; false also when no printer is selected, when there are no lines, or when a slip
// lacks a key (nothing is sent then).
class GlobalThermalPrintService {
public:
    static GlobalThermalPrintService& instance();

    void setSink(std::shared_ptr<ReceiptSink> sink) { m_sink = std::move(sink); }
    const std::shared_ptr<ReceiptSink>& sink() const { return m_sink; }
    // The clock of the test page (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // The paper text of the selected printer; "58mm" without a sink.
    QString paperSize() const;

    QCoro::Task<bool> prepVatReceipt(QList<ReceiptPrintModel> lines, escpos::Paper paper, QString paymentMode);
    QCoro::Task<bool> prepGlobalGstReceipt(QList<ReceiptPrintModel> lines, escpos::Paper paper, QString paymentMode);
    QCoro::Task<bool> prepIndiaGstReceipt(QList<ReceiptPrintModel> lines, escpos::Paper paper, QString paymentMode);
    QCoro::Task<bool> prepNonTaxReceipt(QList<ReceiptPrintModel> lines, escpos::Paper paper, QString paymentMode);
    // `paymentMode` is the first line's payment method in upper case.
    QCoro::Task<bool> salesVatReceipt(QList<SalesInvoiceListModel> lines, escpos::Paper paper, QString paymentMode);
    QCoro::Task<bool> salesGlobalGstReceipt(QList<SalesInvoiceListModel> lines, escpos::Paper paper, QString paymentMode);
    QCoro::Task<bool> salesIndiaGstReceipt(QList<SalesInvoiceListModel> lines, escpos::Paper paper, QString paymentMode);
    QCoro::Task<bool> salesNonTaxReceipt(QList<SalesInvoiceListModel> lines, escpos::Paper paper, QString paymentMode);

    // Not built at all while no printer is selected, nor when the logo cannot be read.
    QCoro::Task<bool> onTestPrint();
    QCoro::Task<bool> collectionSlipSummeryPrint(QHash<QString, QString> slip, escpos::Paper paper);
    QCoro::Task<bool> collectionSlipSummeryPrintUserBased(QHash<QString, QString> slip, escpos::Paper paper);

    // The bytes of a receipt as the program's state stands, without feed and cut; empty
    // without lines.
    QByteArray receiptBytes(ReceiptLayout layout, ReceiptSource source, const QList<ReceiptLine>& lines,
                            escpos::Paper paper, const QString& paymentMode) const;
    // The test page's bytes, without feed and cut; empty without a selected printer or logo.
    QByteArray testPageBytes() const;

    // Appends the feed and, when set, the cut of the printer settings and sends the job to the
    // selected printer; a job without a selected printer is dropped.
    QCoro::Task<bool> printEscPos(QByteArray bytes);

private:
    GlobalThermalPrintService() = default;
    QCoro::Task<bool> printReceipt(ReceiptLayout layout, ReceiptSource source, QList<ReceiptLine> lines,
                                   escpos::Paper paper, QString paymentMode);
    QCoro::Task<bool> printSlip(CollectionSlip::Kind kind, QHash<QString, QString> slip, escpos::Paper paper);

    std::shared_ptr<ReceiptSink> m_sink;
    std::function<QDateTime()> m_clock;
};

inline GlobalThermalPrintService& globalThermalPrint() { return GlobalThermalPrintService::instance(); }

}  // namespace nv
