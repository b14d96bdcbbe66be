#include "platform/pdf/pdf_render.h"

#include "platform/pdf/bidi.h"
#include "platform/pdf/image_source.h"
#include "platform/pdf/pdf_file.h"
#include "platform/pdf/text_shaper.h"
#include "platform/qr_code/qr_matrix.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

namespace nv::pdf {

namespace {

constexpr double kEpsilon = 0.01;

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

double finite(double v, double fallback = 0)
{
    return std::isfinite(v) ? v : fallback;
}

qr::Level qrLevel(char c)
{
    switch (c) {
    case 'L':
        return qr::Level::L;
    case 'Q':
        return qr::Level::Q;
    case 'H':
        return qr::Level::H;
    default:
        return qr::Level::M;
    }
}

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
    void flow(const Block& b);
    void flowParagraph(const Paragraph& p);
    std::vector<double> rowWidths(const Row& r, double width);
    double placeX(Align a, double x, double width, double w) const;

    // Images and codes.
    int imageIndex(const Image& image);
    void drawQr(const QrCode& q, double x, double y);

    // Tables.
    Columns tableColumns(const Table& t, double width, double x);
    TextStyle cellStyle(const Table& t, std::size_t row, const TableCell& cell) const;
    Align cellAlign(const Table& t, std::size_t row, std::size_t column, const TableCell& cell) const;
    double rowHeight(const Table& t, const Columns& c, std::size_t row);
    void drawRow(const Table& t, const Columns& c, std::size_t row, double y, double h);
    void drawTableLines(const Table& t, const Columns& c, const std::vector<RowBox>& rows);
    double measureTable(const Table& t, double width);
    void drawTable(const Table& t, double x, double y, double width);
    void flowTable(const Table& t);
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

Engine::Engine(const Document& document, const FontSet& fonts)
    : m_doc(document),
      m_faces(fonts),
      m_shaper(m_faces),
      m_file(m_faces),
      m_rtl(document.direction == Direction::RightToLeft)
{
    const PageFormat& f = document.format;
    m_sheetW = std::max(1.0, finite(f.width, kA4Width));
    m_sheetH = std::max(0.0, finite(f.height, kA4Height));
    m_margins = f.margins;
    if (f.landscape && m_sheetH > 0) {
        m_pageW = m_sheetH;
        m_pageH = m_sheetW;
    } else {
        m_pageW = m_sheetW;
        m_pageH = m_sheetH;
    }
    m_left = finite(m_margins.left);
    m_width = std::max(1.0, m_pageW - finite(m_margins.left) - finite(m_margins.right));
    m_cellSpans.resize(1);
}

RenderResult Engine::run()
{
    RenderResult result;
    try {
        startPage();
        for (const Block& b : m_doc.body) {
            flow(b);
            releaseTexts();
        }
        finishPage();
        const int count = static_cast<int>(m_done.size());
        m_outlineOn = false;
        for (int i = 0; i < count; ++i) {
            const double height = m_done[static_cast<std::size_t>(i)].height;
            std::vector<int> contents{m_done[static_cast<std::size_t>(i)].body};
            m_content.clear();
            m_stream = std::make_unique<ContentStream>(m_content, m_faces, m_file.uses());
            Blocks header;
            Blocks footer;
            blocksOf(m_doc.header, i + 1, count, header);
            const double footerHeight = blocksOf(m_doc.footer, i + 1, count, footer);
            drawBlocks(header, m_left, m_margins.top, m_width);
            drawBlocks(footer, m_left, height - m_margins.bottom - footerHeight, m_width);
            m_stream->flush();
            releaseTexts();
            if (!m_content.isEmpty())
                contents.push_back(m_file.addContent(matrix(height) + m_content + "Q\n"));
            m_file.addPage(m_pageW, height, std::move(contents));
        }
        QString error;
        std::optional<QByteArray> bytes = m_file.finish(m_doc.title, m_outline, &error);
        if (!bytes)
            throw Abort{RenderResult::Error::Fonts, error};
        result.bytes = std::move(*bytes);
        result.pageCount = count;
    } catch (const Abort& a) {
        result.error = a.error;
        result.message = a.message;
    } catch (const std::bad_alloc&) {
        result.error = RenderResult::Error::Writer;
        result.message = QStringLiteral("the document is too large");
    }
    return result;
}

double Engine::blocksOf(const PageBlocks& make, int page, int count, Blocks& out)
{
    out.clear();
    if (make)
        out = make(PageContext{page, count});
    return measureBlocks(out, m_width);
}

QByteArray Engine::matrix(double pageHeight) const
{
    QByteArray m("q 1 0 0 1 0 ");
    appendNumber(m, pageHeight, 3);
    m.append(" cm\n");
    return m;
}

void Engine::startPage()
{
    ++m_page;
    const int limit = std::clamp(m_doc.maxPages, 1, kMaxPages);
    if (m_page >= limit)
        throw Abort{
            RenderResult::Error::TooManyPages, QStringLiteral("the document needs more than %1 pages").arg(limit)};
    m_content.clear();
    m_stream = std::make_unique<ContentStream>(m_content, m_faces, m_file.uses());
    const std::size_t mark = m_textUsed;
    Blocks headerBlocks;
    Blocks footerBlocks;
    const double header = blocksOf(m_doc.header, m_page + 1, m_page + 1, headerBlocks);
    const double footer = blocksOf(m_doc.footer, m_page + 1, m_page + 1, footerBlocks);
    releaseTextsSince(mark);
    m_bodyTop = finite(m_margins.top) + header;
    m_bodyBottom = m_pageH > 0 ? m_pageH - finite(m_margins.bottom) - footer : std::numeric_limits<double>::infinity();
    m_y = m_bodyTop;
}

void Engine::finishPage()
{
    m_stream->flush();
    double height = m_pageH;
    if (height <= 0) {
        const std::size_t mark = m_textUsed;
        Blocks footer;
        height = m_y + blocksOf(m_doc.footer, 1, 1, footer) + finite(m_margins.bottom);
        releaseTextsSince(mark);
    }
    QByteArray content = matrix(height);
    content.append(m_content);
    content.append("Q\n");
    m_done.push_back(Done{m_file.addContent(content), height});
    m_content.clear();
}

LaidText& Engine::layText(const void* key, const std::vector<Span>& spans, double width, int maxLines, double spacing)
{
    const auto found = m_textIndex.find(key);
    if (found != m_textIndex.end()) {
        LaidText& t = *m_textPool[found->second];
        if (std::abs(t.width - width) < 1e-6 && t.maxLines == maxLines)
            return t;
    }
    if (m_textUsed == m_textPool.size())
        m_textPool.push_back(std::make_unique<LaidText>());
    const std::size_t index = m_textUsed++;
    m_textIndex[key] = index;
    LaidText& t = *m_textPool[index];
    t.width = width;
    t.maxLines = maxLines;
    t.lineSpacing = finite(spacing);
    t.styles.clear();
    for (const Span& s : spans)
        t.styles.push_back(s.style);
    m_shaper.shape(spans, t.shaped);
    TextShaper::breakLines(t.shaped, static_cast<float>(width), maxLines, t.lines);
    double height = 0;
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
        m_shaper.lineMetrics(t.shaped, t.lines[i]);
        height += lineHeight(t, t.lines[i]);
        if (i)
            height += t.lineSpacing;
    }
    t.height = height;
    return t;
}

void Engine::releaseTexts()
{
    m_textIndex.clear();
    m_textUsed = 0;
}

void Engine::releaseTextsSince(std::size_t mark)
{
    for (auto i = m_textIndex.begin(); i != m_textIndex.end();) {
        if (i->second >= mark)
            i = m_textIndex.erase(i);
        else
            ++i;
    }
    m_textUsed = std::min(m_textUsed, mark);
}

double Engine::lineHeight(const LaidText& t, const TextLine& line)
{
    const double h = line.ascent + line.descent;
    if (h > 0)
        return h;
    return t.styles.empty() ? 0 : t.styles.front().size * 1.2;
}

Align Engine::literal(Align a) const
{
    switch (a) {
    case Align::Start:
    case Align::Justify:
        return m_rtl ? Align::Right : Align::Left;
    case Align::End:
        return m_rtl ? Align::Left : Align::Right;
    default:
        return a;
    }
}

double Engine::placeX(Align a, double x, double width, double w) const
{
    switch (literal(a)) {
    case Align::Right:
        return x + width - w;
    case Align::Center:
        return x + (width - w) / 2;
    default:
        return x;
    }
}

void Engine::drawLine(const LaidText& t, const TextLine& line, double x, double width, double top, Align align)
{
    const ShapedText& s = t.shaped;
    int end = line.end;
    while (end > line.start
           && (s.text.at(end - 1) == u' ' || s.text.at(end - 1) == u'\t' || s.text.at(end - 1) == u'\u3000'))
        --end;
    if (end <= line.start)
        return;
    const bool justify = align == Align::Justify && !line.last;
    double extraPerBlank = 0;
    if (justify) {
        int blanks = 0;
        for (int i = line.start; i < end; ++i)
            if (s.text.at(i) == u' ')
                ++blanks;
        if (blanks)
            extraPerBlank = std::max(0.0, (width - line.width) / blanks);
    }
    double pen = justify ? placeX(Align::Start, x, width, line.width) : placeX(align, x, width, line.width);
    if (justify && m_rtl)
        pen = x;
    const double baseline = top + line.ascent;

    // The buffers of the line are the engine's, kept from line to line.
    std::vector<bidi::Piece>& pieces = m_linePieces;
    pieces.clear();
    if (s.bidi) {
        std::vector<quint8>& levels = m_lineLevels;
        levels = s.levels;
        bidi::resetTrailing(s.text, line.start, end, s.baseLevel, levels);
        bidi::visualOrder(levels, line.start, end, pieces);
    } else {
        pieces.push_back({line.start, end, 0});
    }
    std::vector<PlacedGlyph>& placed = m_linePlaced;
    std::vector<const TextRun*>& runs = m_lineRuns;
    for (const bidi::Piece& piece : pieces) {
        // The runs of the piece, in the order they are seen.
        runs.clear();
        for (const TextRun& run : s.runs)
            if (run.end > piece.start && run.start < piece.end)
                runs.push_back(&run);
        if (piece.level % 2)
            std::reverse(runs.begin(), runs.end());
        for (const TextRun* run : runs) {
            const int from = std::max(run->start, piece.start);
            const int to = std::min(run->end, piece.end);
            placed.clear();
            double width = 0;
            if (run->shaped) {
                for (const ShapedGlyph& sg : run->glyphs) {
                    if (sg.cluster < from || sg.cluster >= to)
                        continue;
                    float advance = sg.advance;
                    if (extraPerBlank > 0 && s.text.at(sg.cluster) == u' ' && sg.advance > 0)
                        advance += static_cast<float>(extraPerBlank);
                    placed.push_back(PlacedGlyph{sg.glyph, advance, sg.xOffset, sg.yOffset, sg.cluster, sg.textLength});
                    width += advance;
                }
            } else {
                auto add = [&](int i) {
                    const quint16 g = s.glyphs[static_cast<std::size_t>(i)];
                    if (g == 0xffff)
                        return;
                    const int units = s.text.at(i).isHighSurrogate() && i + 1 < to ? 2 : 1;
                    float advance = s.advances[static_cast<std::size_t>(i)];
                    if (extraPerBlank > 0 && s.text.at(i) == u' ')
                        advance += static_cast<float>(extraPerBlank);
                    placed.push_back(PlacedGlyph{g, advance, 0, 0, i, units});
                    width += advance;
                };
                if (run->level % 2) {
                    for (int i = to - 1; i >= from; --i)
                        if (!s.text.at(i).isLowSurrogate())
                            add(i);
                } else {
                    for (int i = from; i < to; ++i)
                        if (!s.text.at(i).isLowSurrogate())
                            add(i);
                }
            }
            const TextStyle& style = t.styles[static_cast<std::size_t>(run->span)];
            if (style.size > 0 && !placed.empty()) {
                m_stream->glyphs(
                    run->face,
                    run->size,
                    style.color,
                    static_cast<float>(pen),
                    static_cast<float>(baseline),
                    placed.data(),
                    static_cast<int>(placed.size()),
                    s.text);
                if (style.underline) {
                    const FontFace::Metrics& m = m_faces.face(run->face)->metrics();
                    const double y = baseline - m.underlinePosition * style.size / 1000.0;
                    m_stream->line(
                        pen, y, pen + width, y, std::max(0.1, m.underlineThickness * style.size / 1000.0), style.color);
                }
            }
            pen += width;
        }
    }
}

void Engine::noteOutline(const Paragraph& p, const LaidText& t, double x, double y)
{
    if (!m_outlineOn || p.outlineLevel <= 0 || t.lines.empty())
        return;
    QString title;
    for (const Span& s : p.spans)
        title += s.text;
    title = title.simplified();
    OutlineEntry e;
    e.level = p.outlineLevel;
    e.title = title;
    e.page = m_page;
    e.x = x;
    e.y = (m_pageH > 0 ? m_pageH : 0) - y;
    m_outline.push_back(e);
}

double Engine::measure(const Block& b, double width)
{
    width = std::max(1.0, width);
    switch (b.content.index()) {
    case 0: {
        const Paragraph& p = std::get<Paragraph>(b.content);
        return layText(&p, p.spans, width, p.maxLines, p.lineSpacing).height;
    }
    case 1:
        return std::max(0.0, finite(std::get<Spacer>(b.content).height));
    case 2:
        return std::max(0.0, finite(std::get<Rule>(b.content).height));
    case 3:
        return std::max(0.0, finite(std::get<Image>(b.content).height));
    case 4:
        return std::max(0.0, finite(std::get<QrCode>(b.content).size));
    case 5: {
        const Row& r = std::get<Row>(b.content);
        const std::vector<double> widths = rowWidths(r, width);
        double h = 0;
        for (std::size_t i = 0; i < r.columns.size(); ++i)
            h = std::max(h, measureBlocks(r.columns[i].blocks, widths[i]));
        return h;
    }
    case 6: {
        const Box& box = std::get<Box>(b.content);
        const double w = box.width > 0 ? std::min(box.width, width) : width;
        return measureBlocks(box.blocks, w - box.padding.horizontal()) + box.padding.vertical();
    }
    case 7:
        return measureTable(std::get<Table>(b.content), width);
    default:
        return 0;
    }
}

double Engine::measureBlocks(const Blocks& blocks, double width)
{
    double h = 0;
    for (const Block& b : blocks)
        h += measure(b, width);
    return h;
}

void Engine::drawBlocks(const Blocks& blocks, double x, double y, double width)
{
    for (const Block& b : blocks) {
        const double h = measure(b, width);
        draw(b, x, y, width);
        y += h;
    }
}

std::vector<double> Engine::rowWidths(const Row& r, double width)
{
    std::vector<double> widths(r.columns.size(), 0.0);
    if (r.columns.empty())
        return widths;
    double fixed = std::max(0.0, r.spacing) * static_cast<double>(r.columns.size() - 1);
    double shares = 0;
    for (std::size_t i = 0; i < r.columns.size(); ++i) {
        const RowColumn& c = r.columns[i];
        if (c.width > 0)
            widths[i] = c.width;
        else if (c.share > 0)
            shares += c.share;
        else
            widths[i] = std::min(width, naturalWidth(c.blocks) + 0.01);
        fixed += widths[i];
    }
    const double rest = std::max(0.0, width - fixed);
    for (std::size_t i = 0; i < r.columns.size(); ++i) {
        const RowColumn& c = r.columns[i];
        if (!(c.width > 0) && c.share > 0)
            widths[i] = shares > 0 ? rest * c.share / shares : 0.0;
    }
    return widths;
}

void Engine::draw(const Block& b, double x, double y, double width)
{
    width = std::max(1.0, width);
    switch (b.content.index()) {
    case 0: {
        const Paragraph& p = std::get<Paragraph>(b.content);
        const LaidText& t = layText(&p, p.spans, width, p.maxLines, p.lineSpacing);
        noteOutline(p, t, x, y);
        for (std::size_t i = 0; i < t.lines.size(); ++i) {
            drawLine(t, t.lines[i], x, width, y, p.align);
            y += lineHeight(t, t.lines[i]) + t.lineSpacing;
        }
        return;
    }
    case 1:
        return;
    case 2: {
        const Rule& r = std::get<Rule>(b.content);
        if (r.thickness > 0) {
            const double mid = y + std::max(0.0, finite(r.height)) / 2;
            m_stream->line(x, mid, x + width, mid, r.thickness, r.color);
        }
        return;
    }
    case 3: {
        const Image& image = std::get<Image>(b.content);
        if (!(image.width > 0) || !(image.height > 0))
            return;
        const int index = imageIndex(image);
        const auto [pw, ph] = std::pair<double, double>{
            m_imageSizes[static_cast<std::size_t>(index)].first, m_imageSizes[static_cast<std::size_t>(index)].second};
        double w = image.width;
        double h = image.width * ph / pw;
        if (h > image.height) {
            h = image.height;
            w = image.height * pw / ph;
        }
        const double boxX = placeX(image.align, x, width, image.width);
        m_stream->image(index, boxX + (image.width - w) / 2, y + (image.height - h) / 2, w, h);
        return;
    }
    case 4: {
        const QrCode& q = std::get<QrCode>(b.content);
        drawQr(q, placeX(q.align, x, width, q.size), y);
        return;
    }
    case 5: {
        const Row& r = std::get<Row>(b.content);
        const std::vector<double> widths = rowWidths(r, width);
        double cx = x;
        const double spacing = std::max(0.0, r.spacing);
        for (std::size_t i = 0; i < r.columns.size(); ++i) {
            const double columnX = m_rtl ? x + width - (cx - x) - widths[i] : cx;
            drawBlocks(r.columns[i].blocks, columnX, y, widths[i]);
            cx += widths[i] + spacing;
        }
        return;
    }
    case 6: {
        const Box& box = std::get<Box>(b.content);
        const double w = box.width > 0 ? std::min(box.width, width) : width;
        const double bx = placeX(box.align, x, width, w);
        const double h = measure(b, width);
        if (box.fill)
            m_stream->fillRect(bx, y, w, h, *box.fill);
        drawBlocks(box.blocks, bx + box.padding.left, y + box.padding.top, w - box.padding.horizontal());
        if (box.border > 0) {
            m_stream->line(bx, y, bx + w, y, box.border, box.borderColor);
            m_stream->line(bx + w, y, bx + w, y + h, box.border, box.borderColor);
            m_stream->line(bx + w, y + h, bx, y + h, box.border, box.borderColor);
            m_stream->line(bx, y + h, bx, y, box.border, box.borderColor);
        }
        return;
    }
    case 7:
        drawTable(std::get<Table>(b.content), x, y, width);
        return;
    default:
        return;
    }
}

double Engine::naturalWidth(const Blocks& blocks)
{
    double w = 0;
    for (const Block& b : blocks)
        w = std::max(w, naturalWidth(b));
    return w;
}

double Engine::naturalWidth(const Block& b)
{
    switch (b.content.index()) {
    case 0: {
        const Paragraph& p = std::get<Paragraph>(b.content);
        return m_shaper.naturalWidth(p.spans);
    }
    case 3:
        return std::max(0.0, finite(std::get<Image>(b.content).width));
    case 4:
        return std::max(0.0, finite(std::get<QrCode>(b.content).size));
    case 5: {
        const Row& r = std::get<Row>(b.content);
        double w = std::max(0.0, r.spacing) * static_cast<double>(r.columns.size() ? r.columns.size() - 1 : 0);
        for (const RowColumn& c : r.columns)
            w += c.width > 0 ? c.width : naturalWidth(c.blocks);
        return w;
    }
    case 6: {
        const Box& box = std::get<Box>(b.content);
        return box.width > 0 ? box.width : naturalWidth(box.blocks) + box.padding.horizontal();
    }
    case 7: {
        const Table& t = std::get<Table>(b.content);
        const Columns c = tableColumns(t, 1e6, 0);
        return t.style.stretch ? 0 : c.total;
    }
    default:
        return 0;
    }
}

int Engine::imageIndex(const Image& image)
{
    const auto found = m_images.constFind(image.bytes);
    if (found != m_images.constEnd())
        return found.value();
    const std::optional<ImageData> data = readImage(image.bytes, image.width, image.height);
    if (!data)
        throw Abort{RenderResult::Error::Image, QStringLiteral("an image could not be read")};
    const int index = m_file.addImage(*data);
    m_images.insert(image.bytes, index);
    if (m_imageSizes.size() <= static_cast<std::size_t>(index))
        m_imageSizes.resize(static_cast<std::size_t>(index) + 1);
    m_imageSizes[static_cast<std::size_t>(index)] = {data->width, data->height};
    return index;
}

void Engine::drawQr(const QrCode& q, double x, double y)
{
    if (!(q.size > 0))
        return;
    const std::optional<qr::Matrix> m = qr::encode(q.data, qrLevel(q.level));
    if (!m || m->size <= 0)
        throw Abort{RenderResult::Error::QrCode, QStringLiteral("the QR code holds too much data")};
    const double module = q.size / m->size;
    // One rectangle per run of dark modules in a row.
    for (int row = 0; row < m->size; ++row) {
        for (int col = 0; col < m->size;) {
            if (!m->dark(col, row)) {
                ++col;
                continue;
            }
            int end = col;
            while (end < m->size && m->dark(end, row))
                ++end;
            m_stream->fillRect(x + col * module, y + row * module, (end - col) * module, module, q.color);
            col = end;
        }
    }
}

void Engine::flow(const Block& b)
{
    switch (b.content.index()) {
    case 0:
        flowParagraph(std::get<Paragraph>(b.content));
        return;
    case 1: {
        m_y += std::max(0.0, finite(std::get<Spacer>(b.content).height));
        if (m_y > m_bodyBottom) {
            finishPage();
            startPage();
        }
        return;
    }
    case 7:
        flowTable(std::get<Table>(b.content));
        return;
    case 8: {
        finishPage();
        startPage();
        return;
    }
    default: {
        const double h = measure(b, m_width);
        if (m_y + h > m_bodyBottom + kEpsilon && m_y > m_bodyTop + kEpsilon) {
            finishPage();
            startPage();
        }
        draw(b, m_left, m_y, m_width);
        m_y += h;
    }
    }
}

void Engine::flowParagraph(const Paragraph& p)
{
    const LaidText& t = layText(&p, p.spans, m_width, p.maxLines, p.lineSpacing);
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
        const double h = lineHeight(t, t.lines[i]);
        if (m_y + h > m_bodyBottom + kEpsilon && m_y > m_bodyTop + kEpsilon) {
            finishPage();
            startPage();
        }
        if (i == 0)
            noteOutline(p, t, m_left, m_y);
        drawLine(t, t.lines[i], m_left, m_width, m_y, p.align);
        m_y += h;
        if (i + 1 < t.lines.size())
            m_y += t.lineSpacing;
    }
}

Engine::Columns Engine::tableColumns(const Table& t, double width, double x)
{
    std::size_t n = t.columns.size();
    for (const TableRow& r : t.rows)
        n = std::max(n, r.cells.size());
    Columns c;
    c.w.assign(n, 0.0);
    c.x.assign(n, 0.0);
    const double padding = std::max(0.0, finite(t.style.padding)) * 2;
    double fixed = 0;
    double shares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TableColumn column = i < t.columns.size() ? t.columns[i] : TableColumn{};
        if (column.width > 0) {
            c.w[i] = column.width;
            fixed += column.width;
        } else if (column.share > 0) {
            shares += column.share;
        } else {
            double natural = 0;
            for (std::size_t r = 0; r < t.rows.size(); ++r) {
                if (i >= t.rows[r].cells.size())
                    continue;
                const TableCell& cell = t.rows[r].cells[i];
                if (!cell.blocks.empty()) {
                    natural = std::max(natural, naturalWidth(cell.blocks));
                } else if (!cell.text.isEmpty()) {
                    m_cellSpans[0].text = cell.text;
                    m_cellSpans[0].style = cellStyle(t, r, cell);
                    natural = std::max(natural, static_cast<double>(m_shaper.naturalWidth(m_cellSpans)));
                }
            }
            c.w[i] = natural + padding + 0.01;
            fixed += c.w[i];
        }
    }
    if (shares > 0) {
        const double rest = std::max(0.0, width - fixed);
        for (std::size_t i = 0; i < n; ++i) {
            const TableColumn column = i < t.columns.size() ? t.columns[i] : TableColumn{};
            if (!(column.width > 0) && column.share > 0)
                c.w[i] = rest * column.share / shares;
        }
    }
    double total = 0;
    for (double w : c.w)
        total += w;
    if (t.style.stretch && total > 0) {
        double kept = 0;
        if (t.style.keepFixed)
            for (std::size_t i = 0; i < n; ++i)
                if (i < t.columns.size() && t.columns[i].width > 0)
                    kept += c.w[i];
        const bool keep = kept > 0 && total - kept > 0 && kept < width;
        const double scale = keep ? (width - kept) / (total - kept) : width / total;
        for (std::size_t i = 0; i < n; ++i)
            if (!keep || !(i < t.columns.size() && t.columns[i].width > 0))
                c.w[i] *= scale;
        total = width;
    }
    c.total = total;
    c.left = t.style.stretch ? x : placeX(t.style.align, x, width, total);
    double cx = 0;
    for (std::size_t i = 0; i < n; ++i) {
        c.x[i] = m_rtl ? c.left + total - cx - c.w[i] : c.left + cx;
        cx += c.w[i];
    }
    return c;
}

TextStyle Engine::cellStyle(const Table& t, std::size_t row, const TableCell& cell) const
{
    if (cell.style)
        return *cell.style;
    if (t.rows[row].style)
        return *t.rows[row].style;
    return static_cast<int>(row) < t.headerRows ? t.style.header : t.style.body;
}

Align Engine::cellAlign(const Table& t, std::size_t row, std::size_t column, const TableCell& cell) const
{
    if (cell.align)
        return *cell.align;
    if (column < t.columns.size() && t.columns[column].align)
        return *t.columns[column].align;
    return static_cast<int>(row) < t.headerRows ? Align::Center : Align::Start;
}

double Engine::rowHeight(const Table& t, const Columns& c, std::size_t row)
{
    const TableRow& r = t.rows[row];
    const double padding = std::max(0.0, finite(t.style.padding));
    double h = 0;
    for (std::size_t i = 0; i < r.cells.size() && i < c.w.size(); ++i) {
        const TableCell& cell = r.cells[i];
        const double inner = std::max(1.0, c.w[i] - 2 * padding);
        if (!cell.blocks.empty()) {
            h = std::max(h, measureBlocks(cell.blocks, inner));
        } else if (!cell.text.isEmpty()) {
            m_cellSpans[0].text = cell.text;
            m_cellSpans[0].style = cellStyle(t, row, cell);
            h = std::max(h, layText(&cell, m_cellSpans, inner, 0, 0).height);
        }
    }
    return h + 2 * padding;
}

void Engine::drawRow(const Table& t, const Columns& c, std::size_t row, double y, double h)
{
    const TableRow& r = t.rows[row];
    const double padding = std::max(0.0, finite(t.style.padding));
    std::optional<Color> fill = r.fill;
    if (!fill && static_cast<int>(row) < t.headerRows)
        fill = t.style.headerFill;
    if (fill)
        m_stream->fillRect(c.left, y, c.total, h, *fill);
    for (std::size_t i = 0; i < r.cells.size() && i < c.w.size(); ++i) {
        const TableCell& cell = r.cells[i];
        const double inner = std::max(1.0, c.w[i] - 2 * padding);
        const double x = c.x[i] + padding;
        if (!cell.blocks.empty()) {
            drawBlocks(cell.blocks, x, y + padding, inner);
        } else if (!cell.text.isEmpty()) {
            m_cellSpans[0].text = cell.text;
            m_cellSpans[0].style = cellStyle(t, row, cell);
            const LaidText& laid = layText(&cell, m_cellSpans, inner, 0, 0);
            const Align align = cellAlign(t, row, i, cell);
            double ly = y + padding;
            for (const TextLine& line : laid.lines) {
                drawLine(laid, line, x, inner, ly, align);
                ly += lineHeight(laid, line);
            }
        }
    }
}

void Engine::drawTableLines(const Table& t, const Columns& c, const std::vector<RowBox>& rows)
{
    const TableStyle& s = t.style;
    if (!(s.borderWidth > 0) || rows.empty())
        return;
    const double left = c.left;
    const double right = c.left + c.total;
    // The literal sides of the start and the end.
    const bool leftLine = m_rtl ? s.lines.end : s.lines.start;
    const bool rightLine = m_rtl ? s.lines.start : s.lines.end;
    for (std::size_t i = 0; i < rows.size();) {
        if (!rows[i].bordered) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1].bordered)
            ++j;
        const double top = rows[i].top;
        const double bottom = rows[j].bottom;
        for (std::size_t k = i; k <= j; ++k) {
            const bool first = k == i;
            if (first ? (i == 0 ? s.lines.top : s.lines.betweenRows) : s.lines.betweenRows)
                m_stream->line(left, rows[k].top, right, rows[k].top, s.borderWidth, s.borderColor);
        }
        if (j + 1 == rows.size() ? s.lines.bottom : s.lines.betweenRows)
            m_stream->line(left, bottom, right, bottom, s.borderWidth, s.borderColor);
        if (leftLine)
            m_stream->line(left, top, left, bottom, s.borderWidth, s.borderColor);
        if (s.lines.betweenColumns) {
            for (std::size_t col = 0; col + 1 < c.w.size(); ++col) {
                const double edge = m_rtl ? c.x[col] : c.x[col] + c.w[col];
                m_stream->line(edge, top, edge, bottom, s.borderWidth, s.borderColor);
            }
        }
        if (rightLine)
            m_stream->line(right, top, right, bottom, s.borderWidth, s.borderColor);
        i = j + 1;
    }
}

double Engine::measureTable(const Table& t, double width)
{
    const Columns c = tableColumns(t, width, 0);
    double h = 0;
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        h += rowHeight(t, c, r);
    return h;
}

void Engine::drawTable(const Table& t, double x, double y, double width)
{
    const Columns c = tableColumns(t, width, x);
    std::vector<RowBox> boxes;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        const double h = rowHeight(t, c, r);
        drawRow(t, c, r, y, h);
        boxes.push_back({y, y + h, !t.rows[r].borderless});
        y += h;
    }
    drawTableLines(t, c, boxes);
}

void Engine::flowTable(const Table& t)
{
    const Columns c = tableColumns(t, m_width, m_left);
    const std::size_t headers =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(0, t.headerRows)), t.rows.size());
    std::vector<double> headerHeights;
    double headerTotal = 0;
    for (std::size_t r = 0; r < headers; ++r) {
        headerHeights.push_back(rowHeight(t, c, r));
        headerTotal += headerHeights.back();
    }
    std::vector<RowBox> boxes;
    auto drawHeaders = [&] {
        for (std::size_t r = 0; r < headers; ++r) {
            drawRow(t, c, r, m_y, headerHeights[r]);
            boxes.push_back({m_y, m_y + headerHeights[r], !t.rows[r].borderless});
            m_y += headerHeights[r];
        }
    };
    auto breakPage = [&] {
        drawTableLines(t, c, boxes);
        boxes.clear();
        m_stream->flush();
        finishPage();
        startPage();
    };
    // The header rows go with the first row under them.
    const double firstRow = headers < t.rows.size() ? rowHeight(t, c, headers) : 0;
    if (m_y + headerTotal + firstRow > m_bodyBottom + kEpsilon && m_y > m_bodyTop + kEpsilon)
        breakPage();
    drawHeaders();
    for (std::size_t r = headers; r < t.rows.size(); ++r) {
        const double h = rowHeight(t, c, r);
        if (m_y + h > m_bodyBottom + kEpsilon && m_y > m_bodyTop + headerTotal + kEpsilon) {
            breakPage();
            drawHeaders();
        }
        drawRow(t, c, r, m_y, h);
        boxes.push_back({m_y, m_y + h, !t.rows[r].borderless});
        m_y += h;
        releaseTexts();
    }
    drawTableLines(t, c, boxes);
}

}  // namespace

RenderResult render(const Document& document, const FontSet& fonts)
{
    if (!fonts.latin.regular || !fonts.arabic.regular) {
        RenderResult r;
        r.error = RenderResult::Error::Fonts;
        r.message = QStringLiteral("no font was given");
        return r;
    }
    Engine engine(document, fonts);
    return engine.run();
}

RenderResult render(const Document& document)
{
    QString error;
    const std::optional<FontSet> fonts = FontSet::standard(&error);
    if (!fonts) {
        RenderResult r;
        r.error = RenderResult::Error::Fonts;
        r.message = error;
        return r;
    }
    return render(document, *fonts);
}

}  // namespace nv::pdf
