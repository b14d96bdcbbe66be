#pragma once

#include "platform/escpos/escpos_generator.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

class QImage;

namespace nv {

// What the printer test page shows.
struct TestPageContent {
    QString deviceName;
    QString productId;
    QString vendorId;
    QString kindName;   // "USB", "NETWORK" or "BLUETOOTH"
    QString paperText;  // as saved; "58mm" lays the page out for 58 mm, anything else for 80 mm
    QString appVersion;
    QString productWebsite;
    QString makerWebsite;
    QDateTime now;
    escpos::DotImage logo;
};

// The printer test page: logo, product lines, the printer's details and a QR code of the
// product's web address.
class TestPage {
public:
    static escpos::Paper paperOf(const QString& paperText);
    // The job without feed and cut.
    static QByteArray build(const TestPageContent& content);
    // A dot where the pixel's grey level is below 128; nothing for a null image.
    static std::optional<escpos::DotImage> dotsOf(const QImage& image);
};

}  // namespace nv
