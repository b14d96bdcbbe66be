#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

// A small document model for PDF files: blocks that flow down the pages of one section,
// with a header and a footer built for each page. `render` (pdf_render.h) lays it out and
// writes the file. Lengths are in points (1/72 inch).
namespace nv::pdf {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double mm(double v)
{
    return v * kPointsPerMm;
}
constexpr double cm(double v)
{
    return v * 10.0 * kPointsPerMm;
}

constexpr double kA4Width = mm(210.0);
constexpr double kA4Height = mm(297.0);
constexpr int kMaxPages = 5000;

struct Color {
    quint8 r = 0;
    quint8 g = 0;
    quint8 b = 0;

    // 0xRRGGBB.
    static constexpr Color rgb(quint32 v)
    {
        return {static_cast<quint8>(v >> 16 & 0xff), static_cast<quint8>(v >> 8 & 0xff), static_cast<quint8>(v & 0xff)};
    }
    friend bool operator==(const Color&, const Color&) = default;
};

constexpr Color kBlack{};
constexpr Color kWhite{255, 255, 255};

struct TextStyle {
    double size = 12.0;
    bool bold = false;
    Color color;
    bool underline = false;

    constexpr TextStyle(double size = 12.0, bool bold = false, Color color = {}, bool underline = false)
        : size(size),
          bold(bold),
          color(color),
          underline(underline)
    {}
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Start and End follow the document's direction; Left and Right are literal.
enum class Align : quint8 { Start, Center, End, Left, Right, Justify };
enum class Direction : quint8 { LeftToRight, RightToLeft };

struct Edges {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    static constexpr Edges all(double v) { return {v, v, v, v}; }
    double horizontal() const { return left + right; }
    double vertical() const { return top + bottom; }
};

struct Block;
using Blocks = std::vector<Block>;

struct Span {
    QString text;
    TextStyle style;
};

// Wrapped text. Lines break at blanks (a word wider than the line after a separator of its
// own, as "/" or "-", else into lines of even width); "\n" starts a new line.
struct Paragraph {
    std::vector<Span> spans;
    Align align = Align::Start;
    // Extra space between lines.
    double lineSpacing = 0;
    // At most this many lines; 0 for any number.
    int maxLines = 0;
    // Above 0: the text is also an entry of the document outline at this level (1 the top).
    int outlineLevel = 0;

    Paragraph() = default;
    Paragraph(QString text, TextStyle style, Align align = Align::Start)
        : spans{Span{std::move(text), style}},
          align(align)
    {}
};

struct Spacer {
    double height = 0;
};

// A line across the width, `thickness` thick in the middle of `height`.
struct Rule {
    double thickness = 0.5;
    Color color;
    double height = 0.5;

    Rule(double thickness = 0.5, Color color = {}, double height = 0.5)
        : thickness(thickness),
          color(color),
          height(height)
    {}
};

// An image from file bytes (JPEG, PNG or any format Qt reads), fitted into `width` by
// `height` with its proportions kept.
struct Image {
    QByteArray bytes;
    double width = 0;
    double height = 0;
    Align align = Align::Center;

    Image(QByteArray bytes, double width, double height, Align align = Align::Center)
        : bytes(std::move(bytes)),
          width(width),
          height(height),
          align(align)
    {}
};

struct QrCode {
    QByteArray data;
    double size = 80;
    Color color;
    Align align = Align::Center;
    // Error correction: 'L', 'M', 'Q' or 'H'.
    char level = 'M';

    QrCode(QByteArray data, double size, Color color = {}, Align align = Align::Center, char level = 'M')
        : data(std::move(data)),
          size(size),
          color(color),
          align(align),
          level(level)
    {}
};

// Columns side by side, each a flow of blocks from the top; in a right-to-left document the
// first column stands at the right.
struct RowColumn {
    // A fixed width, or else a share of what the fixed columns leave; with neither, the width
    // of its content.
    double width = 0;
    double share = 1;
    Blocks blocks;
};

struct Row {
    std::vector<RowColumn> columns;
    double spacing = 0;
};

// A frame around blocks. `width` 0 spans the width; a narrower box stands by `align`.
struct Box {
    Blocks blocks;
    Edges padding;
    double border = 0;
    Color borderColor;
    std::optional<Color> fill;
    double width = 0;
    Align align = Align::Start;
};

struct TableColumn {
    // A fixed width; else a share of what the fixed columns leave when `share` is above 0;
    // else the width of the column's widest content.
    double width = 0;
    double share = 0;
    // For the column's cells; without it header cells are centred, body cells at the start.
    std::optional<Align> align;
    // Its texts stay on one line (figures, counts, short headings): a stretched table too
    // narrow for its content takes the room from the other columns first (down to their widest
    // words, kept fixed widths too), then from the widest one-line columns; a text still wider
    // than its cell is set smaller until it fits, on the line of its row's other texts.
    bool oneLine = false;

    static TableColumn fixed(double width, std::optional<Align> align = {}, bool oneLine = false)
    {
        return {width, 0, align, oneLine};
    }
    static TableColumn part(double share, std::optional<Align> align = {}, bool oneLine = false)
    {
        return {0, share, align, oneLine};
    }
    static TableColumn content(std::optional<Align> align = {}, bool oneLine = false) { return {0, 0, align, oneLine}; }
};

struct TableCell {
    QString text;
    std::optional<TextStyle> style;
    std::optional<Align> align;
    // In place of the text when not empty.
    Blocks blocks;

    TableCell() = default;
    TableCell(QString t)
        : text(std::move(t))
    {}
    TableCell(const char* t)
        : text(QString::fromUtf8(t))
    {}
};

struct TableRow {
    std::vector<TableCell> cells;
    std::optional<TextStyle> style;
    std::optional<Color> fill;
    // No lines around or inside the row.
    bool borderless = false;

    TableRow() = default;
    TableRow(std::vector<TableCell> c)
        : cells(std::move(c))
    {}
};

// Which lines a table draws; start and end follow the document's direction.
struct TableLines {
    bool top = true;
    bool bottom = true;
    bool start = true;
    bool end = true;
    bool betweenRows = true;
    bool betweenColumns = true;
    static TableLines none() { return {false, false, false, false, false, false}; }
};

struct TableStyle {
    double borderWidth = 1;
    Color borderColor;
    TableLines lines;
    double padding = 5;
    TextStyle header{9.6, true};
    TextStyle body{9.6, false};
    std::optional<Color> headerFill;
    // Scaled by one factor to span the width; else as wide as the columns, placed by `align`.
    bool stretch = true;
    // When stretching, fixed widths stay and only the other columns are scaled.
    bool keepFixed = false;
    Align align = Align::Start;
};

// A table that breaks between rows; its first `headerRows` rows come again at the top of
// every page it continues on.
struct Table {
    std::vector<TableColumn> columns;
    std::vector<TableRow> rows;
    int headerRows = 1;
    TableStyle style;
};

// The end of a page: what follows starts a new one. On a page as high as its content, each
// page takes the height of its own blocks.
struct PageBreak {};

// Blocks that close what stands before them (totals, a declaration, a signature): they stay on
// one page, and a table just before them carries its last row over to that page rather than
// leave them on a page of their own. Of the document's body only.
struct KeepWithLast {
    Blocks blocks;
};

struct Block {
    std::variant<Paragraph, Spacer, Rule, Image, QrCode, Row, Box, Table, PageBreak, KeepWithLast> content;

    Block(Paragraph v)
        : content(std::move(v))
    {}
    Block(Spacer v)
        : content(v)
    {}
    Block(Rule v)
        : content(v)
    {}
    Block(Image v)
        : content(std::move(v))
    {}
    Block(QrCode v)
        : content(std::move(v))
    {}
    Block(Row v)
        : content(std::move(v))
    {}
    Block(Box v)
        : content(std::move(v))
    {}
    Block(Table v)
        : content(std::move(v))
    {}
    Block(PageBreak v)
        : content(v)
    {}
    Block(KeepWithLast v)
        : content(std::move(v))
    {}
};

struct PageFormat {
    double width = kA4Width;
    // 0: one page as high as its content.
    double height = kA4Height;
    Edges margins;
    // The page is turned: width and height swapped (an A4 page 842 pt wide and 595 pt high),
    // the margins taken on the turned page, so every viewer shows it upright.
    bool landscape = false;
};

struct PageContext {
    int pageNumber = 1;  // from 1
    int pageCount = 1;
};

using PageBlocks = std::function<Blocks(const PageContext&)>;

struct Document {
    PageFormat format;
    Direction direction = Direction::LeftToRight;
    Blocks body;
    // At the top and the bottom of each page's content area.
    PageBlocks header;
    PageBlocks footer;
    QString title;
    int maxPages = kMaxPages;
};

}  // namespace nv::pdf
