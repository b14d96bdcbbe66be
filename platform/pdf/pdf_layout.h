#pragma once

// The layout engine behind render(), shared by its source files.

#include "platform/pdf/pdf_render.h"

#include "platform/pdf/bidi.h"
#include "platform/pdf/pdf_file.h"
#include "platform/pdf/text_shaper.h"
#include "platform/qr_code/qr_matrix.h"

#include <QHash>

#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace nv::pdf::layout {

inline constexpr double kEpsilon = 0.01;

struct Abort {
    RenderResult::Error error;
    QString message;
};

struct LaidText {
    ShapedText shaped;
    std::vector<TextLine> lines;
    std::vector<TextStyle> styles;
    double width = 0;
    double height = 0;
    double lineSpacing = 0;
    int maxLines = 0;
};

inline double finite(double v, double fallback = 0)
{
    return std::isfinite(v) ? v : fallback;
}

qr::Level qrLevel(char c);

class Engine {
public:
    Engine(const Document& document, const FontSet& fonts);
    RenderResult run();

private:
    struct Columns {
        std::vector<double> x;
        std::vector<double> w;
        double left = 0;
        double total = 0;
    };
    struct RowBox {
        double top;
        double bottom;
        bool bordered;
    };

    // Pages.
    void startPage();
    void finishPage();
    QByteArray matrix(double pageHeight) const;
    double blocksOf(const PageBlocks& make, int page, int count, Blocks& out);

    // Text.
    LaidText& layText(const void* key, const std::vector<Span>& spans, double width, int maxLines, double spacing);
    static double lineHeight(const LaidText& t, const TextLine& line);
    void drawLine(const LaidText& t, const TextLine& line, double x, double width, double top, Align align);
    void noteOutline(const Paragraph& p, const LaidText& t, double x, double y);
    Align literal(Align a) const;

    // Blocks.
    double measure(const Block& b, double width);
    void draw(const Block& b, double x, double y, double width);
    double measureBlocks(const Blocks& blocks, double width);
    void drawBlocks(const Blocks& blocks, double x, double y, double width);
    double naturalWidth(const Block& b);
    double naturalWidth(const Blocks& blocks);
    // `tail`: the height of what must stay on the page of the block's last row.
    void flow(const Block& b, double tail = 0);
    void flowParagraph(const Paragraph& p);
    // The height between header and footer of a page, from 1.
    double bodyHeightOf(int page);
    std::vector<double> rowWidths(const Row& r, double width);
    double placeX(Align a, double x, double width, double w) const;

    // Images and codes.
    int imageIndex(const Image& image);
    void drawQr(const QrCode& q, double x, double y);

    // Tables.
    Columns tableColumns(const Table& t, double width, double x);
    // Narrows the columns of a table wider than `width` that keeps texts on one line: the
    // other columns give up to their widest word first. False when it cannot.
    bool narrowToFit(const Table& t, std::vector<double>& w, double width);
    double widestWord(const Table& t, std::size_t column);
    TextStyle cellStyle(const Table& t, std::size_t row, const TableCell& cell) const;
    // The style a cell's text is set in within `inner`: smaller where its column keeps texts
    // on one line and it is wider than that; `scale` says by how much.
    TextStyle cellTextStyle(
        const Table& t, std::size_t row, std::size_t column, const TableCell& cell, double inner,
        double* scale = nullptr);
    Align cellAlign(const Table& t, std::size_t row, std::size_t column, const TableCell& cell) const;
    double rowHeight(const Table& t, const Columns& c, std::size_t row);
    void drawRow(const Table& t, const Columns& c, std::size_t row, double y, double h);
    void drawTableLines(const Table& t, const Columns& c, const std::vector<RowBox>& rows);
    double measureTable(const Table& t, double width);
    void drawTable(const Table& t, double x, double y, double width);
    void flowTable(const Table& t, double tail);
    void releaseTexts();
    // Forgets the texts laid since `mark`, whose blocks are about to go.
    void releaseTextsSince(std::size_t mark);

    const Document& m_doc;
    FaceTable m_faces;
    TextShaper m_shaper;
    PdfFile m_file;
    bool m_rtl;
    double m_pageW;
    double m_pageH;  // 0: as high as the content
    double m_sheetW;
    double m_sheetH;
    Edges m_margins;
    double m_left;
    double m_width;

    QByteArray m_content;
    std::unique_ptr<ContentStream> m_stream;
    int m_page = -1;
    double m_y = 0;
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
    struct Done {
        int body;
        double height;
    };
    std::vector<Done> m_done;
    std::vector<OutlineEntry> m_outline;
    bool m_outlineOn = true;

    // Laid text of the block being drawn, by the paragraph or cell it belongs to; the objects
    // are kept for the next block so their buffers are reused.
    std::unordered_map<const void*, std::size_t> m_textIndex;
    std::vector<std::unique_ptr<LaidText>> m_textPool;
    std::size_t m_textUsed = 0;
    std::vector<Span> m_cellSpans;

    std::vector<bidi::Piece> m_linePieces;
    std::vector<quint8> m_lineLevels;
    std::vector<PlacedGlyph> m_linePlaced;
    std::vector<const TextRun*> m_lineRuns;

    QHash<QByteArray, int> m_images;
    std::vector<std::pair<int, int>> m_imageSizes;
};

}  // namespace nv::pdf::layout
