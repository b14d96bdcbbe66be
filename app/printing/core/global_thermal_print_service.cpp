/*
 * Builds receipts, the test page and collection slips as byte jobs and hands them to the installed
 * sink. The prep and sales methods only choose a layout and a source and meet in printReceipt();
 * slips and the test page have their own builders. An empty byte array means that nothing could be
 * built and stops the job early. Jobs leave through printEscPos(), which adds the feed and the
 * cut, so a builder must not add its own. Without a sink nothing is printed and the result is
 * false.
 */
#include "printing/core/global_thermal_print_service.h"

#include "printing/core/global_printers.h"
#include "printing/core/india_gst_receipt.h"
#include "printing/core/non_tax_receipt.h"
#include "printing/core/test_page.h"
#include "printing/core/vat_receipt.h"
#include "shell/global/app_data.h"
#include "shell/global/program_settings.h"

#include <QImage>

namespace nv {

namespace {

// A path in the Qt resources built into the program; reading it also needs Qt's JPEG image plugin.
const QString kLogoAsset = QStringLiteral(":/assets/images/icon_black.jpg");

}  // namespace

GlobalThermalPrintService& GlobalThermalPrintService::instance()
{
    // Never deleted, so no destructor runs at exit while other static objects may still use the
    // service.
    static GlobalThermalPrintService* service = new GlobalThermalPrintService;  // lives until the program ends
    return *service;
}

QString GlobalThermalPrintService::paperSize() const
{
    // The fallback equals the default paper size in GlobalPrinters.
    return m_sink ? m_sink->paperSize() : QStringLiteral("58mm");
}

// The paper comes from the caller, while the settings take their size text from the sink, so the
// caller has to keep the two in step. The settings are read anew for each receipt, so a change
// applies from the next one.
QByteArray GlobalThermalPrintService::receiptBytes(ReceiptLayout layout, ReceiptSource source,
                                                   const QList<ReceiptLine>& lines, escpos::Paper paper,
                                                   const QString& paymentMode) const
{
    const ReceiptSettings settings = ReceiptSettings::fromAppData(paperSize());
    switch (layout) {
    case ReceiptLayout::Vat:
        // One class builds both this layout and the overseas GST one below, told apart by the Tax
        // argument, so a change in it reaches both.
        return VatReceipt(VatReceipt::Tax::Vat, source, settings).build(lines, paper, paymentMode);
    case ReceiptLayout::OverseasGst:
        return VatReceipt(VatReceipt::Tax::Gst, source, settings).build(lines, paper, paymentMode);
    case ReceiptLayout::IndiaGst:
        return IndiaGstReceipt(source, settings).build(lines, paper, paymentMode);
    case ReceiptLayout::NonTax:
        return NonTaxReceipt(source, settings).build(lines, paper, paymentMode);
    }
    // Reached only by a value without a case. As there is no default label, a compiler can warn
    // when a new layout is not handled.
    return {};
}

// The lines and texts are parameters by value, so they stay valid in the coroutine's frame while
// the job is being sent.
QCoro::Task<bool> GlobalThermalPrintService::printReceipt(ReceiptLayout layout, ReceiptSource source,
                                                          QList<ReceiptLine> lines, escpos::Paper paper,
                                                          QString paymentMode)
{
    QByteArray bytes = receiptBytes(layout, source, lines, paper, paymentMode);
    if (bytes.isEmpty()) {
        qWarning("A receipt without lines is not printed.");
        co_return false;
    }
    co_return co_await printEscPos(std::move(bytes));
}

// Not a coroutine itself: it returns the task of printReceipt(), which owns its converted lines,
// so nothing refers to this method's parameters after it returns. The same holds for the similar
// methods below.
QCoro::Task<bool> GlobalThermalPrintService::prepVatReceipt(QList<ReceiptPrintModel> lines, escpos::Paper paper, QString paymentMode)
{
    return printReceipt(ReceiptLayout::Vat, ReceiptSource::Counter, ReceiptLine::fromList(lines), paper, paymentMode);
}

QCoro::Task<bool> GlobalThermalPrintService::prepGlobalGstReceipt(QList<ReceiptPrintModel> lines, escpos::Paper paper, QString paymentMode)
{
    return printReceipt(ReceiptLayout::OverseasGst, ReceiptSource::Counter, ReceiptLine::fromList(lines), paper, paymentMode);
}

QCoro::Task<bool> GlobalThermalPrintService::prepIndiaGstReceipt(QList<ReceiptPrintModel> lines, escpos::Paper paper, QString paymentMode)
{
    return printReceipt(ReceiptLayout::IndiaGst, ReceiptSource::Counter, ReceiptLine::fromList(lines), paper, paymentMode);
}

QCoro::Task<bool> GlobalThermalPrintService::prepNonTaxReceipt(QList<ReceiptPrintModel> lines, escpos::Paper paper, QString paymentMode)
{
    return printReceipt(ReceiptLayout::NonTax, ReceiptSource::Counter, ReceiptLine::fromList(lines), paper, paymentMode);
}

// From here on the lines come from the sales list and the source is Reprint.
// ReceiptLine::fromList() brings both models to one line type, so counter sales and reprints share
// the same builders.
QCoro::Task<bool> GlobalThermalPrintService::salesVatReceipt(QList<SalesInvoiceListModel> lines, escpos::Paper paper, QString paymentMode)
{
    return printReceipt(ReceiptLayout::Vat, ReceiptSource::Reprint, ReceiptLine::fromList(lines), paper, paymentMode);
}

QCoro::Task<bool> GlobalThermalPrintService::salesGlobalGstReceipt(QList<SalesInvoiceListModel> lines, escpos::Paper paper, QString paymentMode)
{
    return printReceipt(ReceiptLayout::OverseasGst, ReceiptSource::Reprint, ReceiptLine::fromList(lines), paper, paymentMode);
}

QCoro::Task<bool> GlobalThermalPrintService::salesIndiaGstReceipt(QList<SalesInvoiceListModel> lines, escpos::Paper paper, QString paymentMode)
{
    return printReceipt(ReceiptLayout::IndiaGst, ReceiptSource::Reprint, ReceiptLine::fromList(lines), paper, paymentMode);
}

QCoro::Task<bool> GlobalThermalPrintService::salesNonTaxReceipt(QList<SalesInvoiceListModel> lines, escpos::Paper paper, QString paymentMode)
{
    return printReceipt(ReceiptLayout::NonTax, ReceiptSource::Reprint, ReceiptLine::fromList(lines), paper, paymentMode);
}

// Empty in two cases: no sink or selected printer, which is silent, and an unreadable logo, which
// is logged.
QByteArray GlobalThermalPrintService::testPageBytes() const
{
    const std::optional<ReceiptPrinter> printer = m_sink ? m_sink->selectedPrinter() : std::nullopt;
    if (!printer)
        return {};
    const std::optional<escpos::DotImage> logo = TestPage::dotsOf(QImage(kLogoAsset));
    if (!logo) {
        qWarning("The test page's logo %s cannot be read.", qPrintable(kLogoAsset));
        return {};
    }
    const ProgramSettings& program = ProgramSettings::instance();
    TestPageContent c;
    c.deviceName = printer->deviceName;
    c.productId = printer->productId;
    c.vendorId = printer->vendorId;
    c.kindName = printer->kind.toUpper();
    c.paperText = paperSize();
    c.appVersion = appData().globalAppVersion;
    c.productWebsite = program.website();
    // Passes the product website as the fallback, so that field has to be filled first.
    c.makerWebsite = program.value(QStringLiteral("links/maker_website"), c.productWebsite);
    // A clock set in m_clock replaces the system time, which makes the page's date repeatable.
    c.now = m_clock ? m_clock() : QDateTime::currentDateTime();
    c.logo = *logo;
    return TestPage::build(c);
}

QCoro::Task<bool> GlobalThermalPrintService::onTestPrint()
{
    QByteArray bytes = testPageBytes();
    // No message here, since testPageBytes() has already logged an unreadable logo.
    if (bytes.isEmpty())
        co_return false;
    co_return co_await printEscPos(std::move(bytes));
}

QCoro::Task<bool> GlobalThermalPrintService::printSlip(CollectionSlip::Kind kind, QHash<QString, QString> slip, escpos::Paper paper)
{
    QString error;
    QByteArray bytes = CollectionSlip::build(kind, slip, paper, &error);
    // An empty slip means a missing key, and build() has put its name in the error text.
    if (bytes.isEmpty()) {
        qWarning("%s", qPrintable(error));
        co_return false;
    }
    co_return co_await printEscPos(std::move(bytes));
}

QCoro::Task<bool> GlobalThermalPrintService::collectionSlipSummeryPrint(QHash<QString, QString> slip, escpos::Paper paper)
{
    return printSlip(CollectionSlip::Kind::Summary, std::move(slip), paper);
}

QCoro::Task<bool> GlobalThermalPrintService::collectionSlipSummeryPrintUserBased(QHash<QString, QString> slip, escpos::Paper paper)
{
    return printSlip(CollectionSlip::Kind::PerUser, std::move(slip), paper);
}

// For receipts and slips this is the first check for a printer: they are built in full even when
// none is selected, and are dropped here.
QCoro::Task<bool> GlobalThermalPrintService::printEscPos(QByteArray bytes)
{
    // The sink stays alive for the whole job even when another is installed meanwhile.
    const std::shared_ptr<ReceiptSink> sink = m_sink;
    if (!sink || !sink->selectedPrinter())
        co_return false;
    const GlobalPrinters& printers = GlobalPrinters::instance();
    // The feed goes before the cut because the cutter sits beyond the print head; cutting first
    // would go through the last lines. With a feed of 3 and the cut on, the job is the content,
    // the feed command for 3, then the cut. Both settings are read at sending, not when the job
    // was built.
    bytes += escpos::feedCommand(printers.globalThermalPaperFeed);
    if (printers.globalThermalPrintCut)
        bytes += escpos::cutCommand();
    co_return co_await sink->send(std::move(bytes));
}

}  // namespace nv
