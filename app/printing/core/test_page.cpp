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

QByteArray TestPage::build(const TestPageContent& c)
{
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
    out.text(QStringLiteral("With Norvado Cloud, you have the power to control your business anytime, anywhere."), line);
    out.text(QStringLiteral("Printer Name: ") + c.deviceName, line);
    if (!c.productId.isEmpty())
        out.text(QStringLiteral("Product ID: ") + c.productId, line);
    if (!c.vendorId.isEmpty())
        out.text(QStringLiteral("Vendor ID: ") + c.vendorId, line);
    out.text(QStringLiteral("Printer type: ") + c.kindName.toUpper(), line);
    out.text(QStringLiteral("Paper size: ") + c.paperText, line);
    out.text(QStringLiteral("App Version: ") + c.appVersion, line);
    out.text(QStringLiteral("Visit ") + c.productWebsite, line);
    out.text(QStringLiteral("Powered by ") + c.makerWebsite, line);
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
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    escpos::DotImage dots;
    dots.width = rgb.width();
    dots.height = rgb.height();
    dots.dots.resize(static_cast<std::size_t>(dots.width) * static_cast<std::size_t>(dots.height));
    for (int y = 0; y < dots.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < dots.width; ++x) {
            const QRgb p = row[x];
            const double grey = 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
            dots.dots[static_cast<std::size_t>(y) * static_cast<std::size_t>(dots.width) + static_cast<std::size_t>(x)] = grey < 128;
        }
    }
    return dots;
}

}  // namespace nv
