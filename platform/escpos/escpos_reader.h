#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace nv {

// What ESC/POS bytes put on paper, in order: text lines with their style, feeds, cuts,
// QR codes and bit images. Commands it does not know are kept as `Unknown` with their bytes.
struct EscPosStyle {
    enum class Align { Left, Centre, Right };
    Align align = Align::Left;
    bool bold = false;
    int width = 1;
    int height = 1;
    bool fontB = false;

    bool operator==(const EscPosStyle&) const = default;
};

struct EscPosElement {
    enum class Kind { Text, Feed, Cut, Qr, Image, Reset, Unknown };
    Kind kind = Kind::Text;
    EscPosStyle style;
    QString text;        // Text: the line, Latin-1; Qr: the payload
    int count = 0;       // Feed: lines; Qr: module size; Cut: 0 full, 1 partial
    char qrLevel = 'L';  // Qr
    int imageWidth = 0;  // Image: dots; rows of `imageWidth` bits, one byte per dot
    QByteArray dots;
    QByteArray raw;      // Unknown: the bytes
};

QList<EscPosElement> readEscPos(const QByteArray& bytes);

}  // namespace nv
