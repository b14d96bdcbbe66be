/*
 * Turns the printer's details into the ESC/POS bytes of a test page, and turns a QImage into black
 * and white dots of the kind the page takes as its logo. The page is written from top to bottom
 * into one generator, whose paper decides how many characters fit on a line. Longer texts are
 * broken to that width before they reach the generator, and details that may be missing are left
 * out when empty.
 */
#include "printing/core/test_page.h"

#include "platform/escpos/font_line_raster.h"

#include <QImage>
#include <QLocale>

namespace nv {

using escpos::Align;
using escpos::Paper;
using escpos::Style;

escpos::Paper TestPage::paperOf(const QString& paperText)
{
    return paperText == QLatin1String("58mm") ? Paper::Mm58 : Paper::Mm80;
}

namespace {

// The text in lines of at most `width` characters, broken between words; a word longer than
// the line is cut where it must.
QStringList wordWrapped(const QString& text, int width)
{
    // With a width of 10, "abcdefghijklm no" first gives "abcdefghij"; the rest, "klm", starts a
    // new line and "no" joins it, as 3 + 1 + 2 is within 10. The width must be at least 1, or
    // cutting would not shorten the word.
    QStringList lines;
    QString line;
    for (QString word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        while (word.size() > width) {
            // The line begun so far goes out before the pieces of a long word, which keeps the
            // words in order.
            if (!line.isEmpty()) {
                lines << line;
                line.clear();
            }
            lines << word.left(width);
            word = word.mid(width);
        }
        if (line.isEmpty())
            line = word;
        else if (line.size() + 1 + word.size() <= width)
            line += QLatin1Char(' ') + word;
        else {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

}  // namespace

QByteArray TestPage::build(const TestPageContent& c)
{
    // The C locale keeps digits and AM/PM the same whatever language the app runs in; 15:04:05
    // prints as 03:04:05 PM.
    const QString stamp = QLocale::c().toString(c.now, QStringLiteral("yyyy/MM/dd hh:mm:ss AP"));
    Style line;
    line.align = Align::Center;

    escpos::Generator out(paperOf(c.paperText), &escpos::FontLineRaster::instance());
    out.reset();
    out.image(c.logo);
    Style title = line;
    title.bold = true;
    title.height = 2;
    title.width = 2;
    out.text(QStringLiteral("NORVADO CLOUD"), title);
    out.lineFeed();
    out.text(QStringLiteral("CLOUD BILLING PLATFORM"), line);
    out.lineFeed();
    out.reset();
    // Broken between words at the paper's width, not by the printer inside a word.
    auto wrapped = [&](const QString& text) {
        for (const QString& part : wordWrapped(text, out.charsPerLine()))
            out.text(part, line);
    };
    wrapped(QStringLiteral("With Norvado Cloud, you have the power to control your business anytime, anywhere."));
    wrapped(QStringLiteral("Printer Name: ") + c.deviceName);
    if (!c.productId.isEmpty())
        wrapped(QStringLiteral("Product ID: ") + c.productId);
    if (!c.vendorId.isEmpty())
        wrapped(QStringLiteral("Vendor ID: ") + c.vendorId);
    wrapped(QStringLiteral("Printer type: ") + c.kindName.toUpper());
    wrapped(QStringLiteral("Paper size: ") + c.paperText);
    wrapped(QStringLiteral("App Version: ") + c.appVersion);
    if (!c.productWebsite.isEmpty())
        wrapped(QStringLiteral("Visit ") + c.productWebsite);
    if (!c.makerWebsite.isEmpty())
        wrapped(QStringLiteral("Powered by ") + c.makerWebsite);
    out.rule();
    if (!c.productWebsite.isEmpty())
        out.qrCode(escpos::encodeText(c.productWebsite), 8);
    out.rule();
    out.text(stamp, line);
    return out.takeBytes();
}

std::optional<escpos::DotImage> TestPage::dotsOf(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    // RGB32 stores a pixel as one 32-bit QRgb, which the cast of the scan line below relies on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    escpos::DotImage dots;
    dots.width = rgb.width();
    dots.height = rgb.height();
    // Widened before multiplying, so a large picture does not overflow int. The dots lie row by
    // row, at y * width + x.
    dots.dots.resize(static_cast<std::size_t>(dots.width) * static_cast<std::size_t>(dots.height));
    for (int y = 0; y < dots.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < dots.width; ++x) {
            const QRgb p = row[x];
            // The weights add up to 1, so grey stays within 0 to 255. Pure red gives about 76 and
            // becomes a dot; pure green gives about 150 and stays white.
            const double grey = 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
            dots.dots[static_cast<std::size_t>(y) * static_cast<std::size_t>(dots.width) + static_cast<std::size_t>(x)] = grey < 128;
        }
    }
    return dots;
}

}  // namespace nv
