#pragma once

#include "platform/escpos/escpos_generator.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

namespace nv::escpos {

// One thing a print job asks of the printer, as the decoder reads it back.
struct DecodedItem {
    enum class Kind : std::uint8_t {
        Command,  // a style or mode change: `text` names it ("bold on", "align center")
        Line,     // printed text ended by a line feed (unless `endsLine` is false), in `style`
        Feed,     // ESC d: `count` lines
        Cut,      // `text` "full" or "partial"
        QrCode,   // stored data in `text` (Latin-1), printed with module size `count`
        Image,    // one band of a bit image in `image`
        Raster,   // a raster image (GS v 0) in `image`: a text line drawn as dots
        Unknown,  // bytes the decoder does not know, in hexadecimal in `text`
    };
    Kind kind = Kind::Command;
    QString text;
    Style style;
    int count = 0;
    bool endsLine = true;
    DotImage image;
};

// What a printer prints for the bytes 0x80 to 0xFF of its text: Latin-1, or code page 437,
// the default of most receipt printers (0xE9 prints as "Θ").
enum class CodePage : std::uint8_t { Latin1, Cp437 };

// Reads a print job back. It never fails: bytes it does not know, or a command cut short,
// come back as Unknown.
std::vector<DecodedItem> decode(QByteArrayView bytes, CodePage codePage = CodePage::Latin1);

// The job as text, one entry a line: commands in brackets ("[reset] [align center] [bold on]"),
// each printed line as its character count and the text between bars ("  7|MY SHOP|"), feeds,
// cuts and QR data named, image bands drawn with "#" for a dot, and a raster line as its size
// and the dots its ink spans ("[raster 384x32 ink 120..263]").
QString decodeToText(QByteArrayView bytes, CodePage codePage = CodePage::Latin1);

}  // namespace nv::escpos
