#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace nv::escpos {

enum class Paper : std::uint8_t { Mm58, Mm80 };
enum class Align : std::uint8_t { Left, Center, Right };
enum class Font : std::uint8_t { A, B };

// The style of one text line. A line whose font is not set prints in the font last set.
struct Style {
    Align align = Align::Left;
    bool bold = false;
    int height = 1;  // 1 or 2
    int width = 1;   // 1 or 2
    std::optional<Font> font;

    bool operator==(const Style&) const = default;
};

// Characters per line of a paper in a font.
int charsPerLine(Paper paper, Font font);

// The text as the printer gets it: printable ASCII, ’ ´ » • as ' ' " . and every other
// character as "?". A printer's code page decides what the bytes above 0x7F print as (code
// page 437, the default of most, prints 0xE9 as "Θ"), so no text relies on it.
QByteArray encodeText(const QString& text);
void appendText(QByteArray& out, const QString& text);
// Every character outside 7-bit ASCII as "?".
QString asciiOnly(const QString& text);
// True when the printer's own text prints every character the same on any code page: printable
// ASCII (after the substitutions above). Anything else (an accented letter, Arabic, an emoji)
// prints as a raster line.
bool printableAsText(const QString& text);

// ESC d n; empty for a count outside 0 to 255.
QByteArray feedCommand(qint64 lines);
// Five line feeds and GS V 0 (full cut).
QByteArray cutCommand();

// A picture as printer dots, row by row from the top; true is a printed dot.
struct DotImage {
    int width = 0;
    int height = 0;
    std::vector<bool> dots;

    bool dot(int x, int y) const { return dots[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

// The printer's dot width: 384 on 58 mm paper, 576 on 80 mm.
int paperDots(Paper paper);

// Draws a text line that the printer's Latin-1 text cannot print as dots, as wide as the
// paper and as tall as the line, in the style it would print in.
class LineRaster {
public:
    virtual ~LineRaster() = default;
    // An empty image (width 0) when it cannot draw.
    virtual DotImage draw(const QString& text, const Style& style, Paper paper) const = 0;
};

// Builds one print job as ESC/POS bytes for a paper size. It keeps the style in force and
// sends only the style commands a line changes. With a raster, a text line that is not all
// printable ASCII prints as a raster image (GS v 0); without one such characters print as "?".
class Generator {
public:
    explicit Generator(Paper paper, const LineRaster* raster = nullptr);

    Paper paper() const { return m_paper; }
    const Style& style() const { return m_style; }
    // Characters per line in the font in force (font A while none was set).
    int charsPerLine() const;

    // ESC @; the style in force goes back to the default, font not set.
    void reset();
    // The style commands that differ from the style in force, then the text and one line
    // feed, or its raster line.
    void text(const QString& text, const Style& style = {});
    // A plain line of `ch` as wide as the font in force.
    void rule(char ch = '-');
    // One line feed byte.
    void lineFeed();
    // ESC d n; a count outside 0 to 255 adds nothing.
    void feed(qint64 lines);
    // Five line feeds and a full cut.
    void cut();
    // A centred QR code of `data` (module size, error correction level L). Data of more than
    // 65532 bytes cannot be stored and adds nothing; the answer says whether it was added.
    bool qrCode(QByteArrayView data, int moduleSize = 4);
    // A centred bit image in bands of 24 dot rows (ESC *, 24-dot double density), line
    // spacing 0 while it prints.
    void image(const DotImage& image);
    // A raster image (GS v 0, normal density) at the left margin; a width that is not a
    // multiple of 8 is filled out with blank dots.
    void rasterImage(const DotImage& image);
    // Bytes added as they are.
    void raw(QByteArrayView bytes) { m_bytes.append(bytes); }

    const QByteArray& bytes() const { return m_bytes; }
    QByteArray takeBytes() { return std::move(m_bytes); }

private:
    void applyStyle(const Style& style);

    Paper m_paper;
    const LineRaster* m_raster;
    Style m_style;
    QByteArray m_bytes;
};

}  // namespace nv::escpos
