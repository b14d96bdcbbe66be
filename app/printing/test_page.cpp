/*
 * Builds the test page as one byte string, from the title through printer details, website and
 * time to the feed and cut. Plain text and command bytes are appended in printing order, with
 * styles switched on before the text they affect. The selected printer, feed and cut come from the
 * shared GlobalPrinters at the time of the call; nothing is sent from here.
 */
#include "printing/test_page.h"

#include "printing/global_printers.h"
#include "shell/global/app_data.h"
#include "shell/global/program_settings.h"

#include <QDateTime>

#include <initializer_list>

namespace nv {
namespace {

// Latin-1 text; what it cannot hold prints as "?".
QByteArray latin1(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // Works on UTF-16 units, one byte for each: "é" (0xE9) is kept, the euro sign (0x20AC) becomes
    // "?", and a character outside the basic plane gives two "?".
    for (QChar c : text)
        bytes += c.unicode() < 0x100 ? static_cast<char>(c.unicode()) : '?';
    return bytes;
}

// Only the low eight bits of a value survive the cast, so callers keep computed values within 0 to
// 255.
QByteArray esc(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

}  // namespace

QByteArray testPageBytes(const QString& paper)
{
    const bool narrow = paper == QLatin1String("58mm");
    // The dashed line is as long as the layout is wide: 32 characters on narrow paper, 48
    // otherwise.
    const QByteArray rule(narrow ? 32 : 48, '-');
    const GlobalPrinters& printers = globalPrinters();
    QByteArray out = esc({0x1B, 0x40, 0x1B, 0x61, 0x01, 0x1B, 0x45, 0x01, 0x1D, 0x21, 0x11});
    out += "NORVADO CLOUD\n";
    out += esc({0x1B, 0x45, 0x00, 0x1D, 0x21, 0x00});
    out += "\nCLOUD BILLING PLATFORM\n\n";
    out += esc({0x1B, 0x40, 0x1B, 0x61, 0x01});
    if (printers.globalSelectedPrinter) {
        const BluetoothPrinter& printer = *printers.globalSelectedPrinter;
        out += "Printer Name: " + latin1(printer.deviceName) + "\n";
        if (printer.productId && !printer.productId->isEmpty())
            out += "Product ID: " + latin1(*printer.productId) + "\n";
        if (printer.vendorId && !printer.vendorId->isEmpty())
            out += "Vendor ID: " + latin1(*printer.vendorId) + "\n";
        out += "Printer type: " + latin1(printerKindName(printer.typePrinter).toUpper()) + "\n";
    }
    out += "Paper size: " + latin1(paper) + "\n";
    out += "App Version: " + latin1(appData().globalAppVersion) + "\n";
    const QByteArray site = latin1(ProgramSettings::instance().website());
    if (!site.isEmpty())
        out += "Visit " + site + "\n";
    out += rule + "\n";
    // The length sent below is the text plus 3 and has a single byte to fit in: 252 + 3 = 255 is
    // the most it holds. A longer address is still printed as text above.
    if (!site.isEmpty() && site.size() <= 252) {
        out += esc({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, 0x08});
        out += esc({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, 0x30});
        out += esc({0x1D, 0x28, 0x6B, static_cast<int>(site.size()) + 3, 0x00, 0x31, 0x50, 0x30}) + site;
        out += esc({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30});
        out += "\n" + rule + "\n";
    }
    out += latin1(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss AP"))) + "\n";
    // The feed is one byte, so a setting outside 0 to 255 is left out; the cut does not depend on
    // it.
    if (printers.globalThermalPaperFeed >= 0 && printers.globalThermalPaperFeed <= 255)
        out += esc({0x1B, 0x64, static_cast<int>(printers.globalThermalPaperFeed)});
    if (printers.globalThermalPrintCut)
        out += esc({0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x1D, 0x56, 0x30});
    return out;
}

}  // namespace nv
