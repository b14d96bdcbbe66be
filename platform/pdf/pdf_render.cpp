/*
 * Lays out a document as PDF pages in two passes. The first flows the body blocks down the page,
 * with m_y as the cursor, and closes a page when the next piece does not fit; the second draws
 * headers and footers, once the page count is known, and hands the pages to the PdfFile. Blocks
 * are measured before they are drawn, and both steps share texts cached by the address of their
 * paragraph, so a cached text has to be released before its block goes away. Failures travel as
 * Abort exceptions, which run() turns into the result. Free functions at the end wrap the engine
 * and offer width helpers to callers.
 */
#include "platform/pdf/pdf_layout.h"

#include "platform/pdf/image_source.h"

#include <algorithm>
#include <limits>

namespace nv::pdf::layout {

// Matching is case-sensitive: a lower-case letter or an unknown one gives level M.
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

// `m_doc` is a reference, so the document must outlive the engine. Members are initialised in the
// order the class declares them: `m_faces` has to stay ahead of `m_file`, which keeps a reference
// to it.
Engine::Engine(const Document& document, const FontSet& fonts)
    : m_doc(document),
      m_faces(fonts),
      m_shaper(m_faces),
      m_file(m_faces),
      m_rtl(document.direction == Direction::RightToLeft)
{
    const PageFormat& f = document.format;
    m_sheetW = std::max(1.0, finite(f.width, kA4Width));
    // Zero is a valid height and means a page as high as its content; NaN or infinity falls back
    // to A4, a negative height becomes zero.
    m_sheetH = std::max(0.0, finite(f.height, kA4Height));
    m_margins = f.margins;
    // Landscape swaps the sides, so a 595 × 842 sheet gives a page 842 wide and 595 high. A sheet
    // without a height has nothing to swap and keeps its width.
    if (f.landscape && m_sheetH > 0) {
        m_pageW = m_sheetH;
        m_pageH = m_sheetW;
    } else {
        m_pageW = m_sheetW;
        m_pageH = m_sheetH;
    }
    m_left = finite(m_margins.left);
    // Margins wider than the page would leave a negative width; one point is the least the layout
    // works with.
    m_width = std::max(1.0, m_pageW - finite(m_margins.left) - finite(m_margins.right));
    m_cellSpans.resize(1);
}

// Each way out returns a result: an Abort from any depth of the layout, or memory running out,
// ends up in its error and message.
RenderResult Engine::run()
{
    RenderResult result;
    try {
        startPage();
        const Blocks& body = m_doc.body;
        for (std::size_t i = 0; i < body.size(); ++i) {
            // A table carries its last row over to the page of the closing blocks after it.
            double tail = 0;
            if (i + 1 < body.size() && std::holds_alternative<KeepWithLast>(body[i + 1].content)) {
                // Measured only for its height. The texts laid for it are dropped here and laid
                // again when the closing blocks are flowed themselves.
                tail = measureBlocks(std::get<KeepWithLast>(body[i + 1].content).blocks, m_width);
                releaseTexts();
            }
            flow(body[i], tail);
            releaseTexts();
        }
        finishPage();
        const int count = static_cast<int>(m_done.size());
        // Header and footer paragraphs go through draw() too, and `m_page` now stays at the last
        // page, so outline entries taken from them would point there.
        m_outlineOn = false;
        for (int i = 0; i < count; ++i) {
            const double height = m_done[static_cast<std::size_t>(i)].height;
            std::vector<int> contents{m_done[static_cast<std::size_t>(i)].body};
            m_content.clear();
            // A new stream for each page, since the object remembers the font, colours and line
            // width it last set, and those do not carry over into another content stream.
            m_stream = std::make_unique<ContentStream>(m_content, m_faces, m_file.uses());
            Blocks header;
            Blocks footer;
            blocksOf(m_doc.header, i + 1, count, header);
            const double footerHeight = blocksOf(m_doc.footer, i + 1, count, footer);
            // The body is first in `contents`, so header and footer are painted over it. The
            // footer is placed upwards from the bottom margin by its own height.
            drawBlocks(header, m_left, m_margins.top, m_width);
            drawBlocks(footer, m_left, height - m_margins.bottom - footerHeight, m_width);
            m_stream->flush();
            // Has to come before the next turn of the loop: the cache is keyed by addresses inside
            // `header` and `footer`, which new blocks could take over.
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

// `count` is what the callback is told, not necessarily the final total: the first pass calls it
// before that is known. The texts laid while measuring stay in the cache, so the caller must
// release them before `out` goes.
double Engine::blocksOf(const PageBlocks& make, int page, int count, Blocks& out)
{
    out.clear();
    if (make)
        out = make(PageContext{page, count});
    return measureBlocks(out, m_width);
}

// Opens a graphics state that the caller must close with "Q". For a height of 842 it gives "q 1 0
// 0 1 0 842 cm", which moves the origin to the top edge of the page; it only shifts and does not
// flip y.
QByteArray Engine::matrix(double pageHeight) const
{
    QByteArray m("q 1 0 0 1 0 ");
    appendNumber(m, pageHeight, 3);
    m.append(" cm\n");
    return m;
}

// Sets up the stream and the body area of the next page. After the first page, finishPage() has to
// run before it, as the content buffer is cleared here.
void Engine::startPage()
{
    ++m_page;
    const int limit = std::clamp(m_doc.maxPages, 1, kMaxPages);
    // `m_page` counts from 0, so with a limit of 3 the pages 0, 1 and 2 pass and the fourth call
    // aborts.
    if (m_page >= limit)
        throw Abort{
            RenderResult::Error::TooManyPages, QStringLiteral("the document needs more than %1 pages").arg(limit)};
    m_content.clear();
    m_stream = std::make_unique<ContentStream>(m_content, m_faces, m_file.uses());
    // A paragraph or table may be halfway through its flow here, still holding references to its
    // laid texts. Only what the header and footer add after this mark is released, so those
    // references stay good.
    const std::size_t mark = m_textUsed;
    Blocks headerBlocks;
    Blocks footerBlocks;
    // The total is unknown at this point, so the page's own number stands in for it. Only the
    // heights are used; run() builds the blocks again with the real count.
    const double header = blocksOf(m_doc.header, m_page + 1, m_page + 1, headerBlocks);
    const double footer = blocksOf(m_doc.footer, m_page + 1, m_page + 1, footerBlocks);
    releaseTextsSince(mark);
    m_bodyTop = finite(m_margins.top) + header;
    // With an infinite bottom no overflow test succeeds, so a page as high as its content is not
    // broken by what is put on it.
    m_bodyBottom = m_pageH > 0 ? m_pageH - finite(m_margins.bottom) - footer : std::numeric_limits<double>::infinity();
    m_y = m_bodyTop;
}

// Answers for a page that has not been started, by building its header and footer just to measure
// them. The cache is taken back to where it was, so it can be called in the middle of a block.
double Engine::bodyHeightOf(int page)
{
    if (m_pageH <= 0)
        return std::numeric_limits<double>::infinity();
    const std::size_t mark = m_textUsed;
    Blocks header;
    Blocks footer;
    const double frame = blocksOf(m_doc.header, page, page, header) + blocksOf(m_doc.footer, page, page, footer);
    releaseTextsSince(mark);
    return m_pageH - finite(m_margins.top) - finite(m_margins.bottom) - frame;
}

void Engine::finishPage()
{
    // Open text and queued lines reach `m_content` only with the flush, so it must come before the
    // content is copied below.
    m_stream->flush();
    double height = m_pageH;
    if (height <= 0) {
        const std::size_t mark = m_textUsed;
        Blocks footer;
        // Without a fixed height the page ends where the cursor stands, plus the footer and the
        // bottom margin.
        height = m_y + blocksOf(m_doc.footer, 1, 1, footer) + finite(m_margins.bottom);
        releaseTextsSince(mark);
    }
    QByteArray content = matrix(height);
    content.append(m_content);
    content.append("Q\n");
    m_done.push_back(Done{m_file.addContent(content), height});
    m_content.clear();
}

// Shapes and breaks a text once per key and returns the same layout to measuring and drawing. A
// hit compares width and line limit only, so one key must keep its spans and spacing until it is
// released. The reference survives further calls, as the pool holds pointers, but after a release
// the object may be filled with another text.
LaidText& Engine::layText(const void* key, const std::vector<Span>& spans, double width, int maxLines, double spacing)
{
    const auto found = m_textIndex.find(key);
    if (found != m_textIndex.end()) {
        LaidText& t = *m_textPool[found->second];
        if (std::abs(t.width - width) < 1e-6 && t.maxLines == maxLines)
            return t;
    }
    // The pool grows only when its objects are all in use; otherwise an earlier one is overwritten
    // and its buffers are reused.
    if (m_textUsed == m_textPool.size())
        m_textPool.push_back(std::make_unique<LaidText>());
    const std::size_t index = m_textUsed++;
    m_textIndex[key] = index;
    LaidText& t = *m_textPool[index];
    t.width = width;
    t.maxLines = maxLines;
    t.lineSpacing = finite(spacing);
    // Runs name their span by index, and drawLine() looks up the colour and underline here, so
    // there must be one style per span, in the same order.
    t.styles.clear();
    for (const Span& s : spans)
        t.styles.push_back(s.style);
    m_shaper.shape(spans, t.shaped);
    TextShaper::breakLines(t.shaped, static_cast<float>(width), maxLines, t.lines);
    double height = 0;
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
        m_shaper.lineMetrics(t.shaped, t.lines[i]);
        height += lineHeight(t, t.lines[i]);
        // Spacing goes between lines only: three lines of 12 points with a spacing of 2 make 40,
        // not 42.
        if (i)
            height += t.lineSpacing;
    }
    t.height = height;
    return t;
}

// Invalidates the references layText() has given out, though the objects stay in the pool. Call it
// between blocks, not while one is being drawn.
void Engine::releaseTexts()
{
    m_textIndex.clear();
    m_textUsed = 0;
}

// The mark is an earlier value of `m_textUsed`: texts with a pool index below it keep their place,
// later ones are forgotten and their slots are free again.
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
    // A line without metrics still takes up room: 1.2 times the size of the first span, so 12
    // points for a 10-point style.
    return t.styles.empty() ? 0 : t.styles.front().size * 1.2;
}

// Resolves start and end by the document's direction. Justify counts as start, which is where
// lines that are not stretched belong.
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

// With x = 50, a width of 200 and content 80 wide, right gives 170 and centre gives 110.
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

// Draws one line by walking its bidi pieces, then the runs in each piece, then their glyphs, in
// the order they are seen. The pen therefore moves from left to right whatever the direction of
// the text.
void Engine::drawLine(const LaidText& t, const TextLine& line, double x, double width, double top, Align align)
{
    const ShapedText& s = t.shaped;
    // Blanks at the end are not drawn and, more importantly, not counted when justifying, where
    // they would take a share of the extra space.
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
    // A stretched line fills the whole width, so it starts at the left edge; placeX() would have
    // moved it right by the space that now goes into the blanks.
    if (justify && m_rtl)
        pen = x;
    const double baseline = top + line.ascent;

    // The buffers of the line are the engine's, kept from line to line.
    std::vector<bidi::Piece>& pieces = m_linePieces;
    pieces.clear();
    if (s.bidi) {
        std::vector<quint8>& levels = m_lineLevels;
        // A copy, because the levels are adjusted for the end of this line while `s.levels` serves
        // the other lines of the text.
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
        // An odd level reads right to left, so the run that comes last in the text is seen first.
        if (piece.level % 2)
            std::reverse(runs.begin(), runs.end());
        for (const TextRun* run : runs) {
            // A run can reach over a line break or the edge of a piece; only the characters from
            // `from` up to `to` belong here.
            const int from = std::max(run->start, piece.start);
            const int to = std::min(run->end, piece.end);
            placed.clear();
            double width = 0;
            if (run->shaped) {
                for (const ShapedGlyph& sg : run->glyphs) {
                    if (sg.cluster < from || sg.cluster >= to)
                        continue;
                    float advance = sg.advance;
                    // A blank's glyph without an advance of its own gets no extra, so the space is
                    // not added to marks that merely share the cluster.
                    if (extraPerBlank > 0 && s.text.at(sg.cluster) == u' ' && sg.advance > 0)
                        advance += static_cast<float>(extraPerBlank);
                    placed.push_back(PlacedGlyph{sg.glyph, advance, sg.xOffset, sg.yOffset, sg.cluster, sg.textLength});
                    width += advance;
                }
            } else {
                // Runs that were not shaped have one glyph and one advance per character index,
                // with 0xffff where there is nothing to draw. For a surrogate pair the glyph sits
                // at the high half and is noted as standing for 2 units, which is why the loops
                // below skip the low half.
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
                // These glyphs are stored in text order, so a right-to-left run is walked from its
                // end to come out in the order seen.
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
            // Moves on even when nothing was drawn, so that the next run keeps its place. `width`
            // includes the extra given to blanks.
            pen += width;
        }
    }
}

// Called with the top of the paragraph's first line, while `m_page` is the page it is drawn on.
// The title joins the spans and folds line breaks and repeated blanks into single spaces.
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

// Gives the height draw() will fill at the same width, so the two must change together. The case
// numbers are positions in the block's variant: reordering its types makes std::get throw an
// exception that run() does not catch. Kinds without a case take no height.
double Engine::measure(const Block& b, double width)
{
    // The same floor as in draw(), so that both ask layText() for the same width and the second
    // call finds the text.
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
        // The padding comes off the width before the content is laid and is added to its height:
        // with 10 points on each side, a box 200 wide lays its content at 180, and 40 points of
        // content make it 60 high.
        return measureBlocks(box.blocks, w - box.padding.horizontal()) + box.padding.vertical();
    }
    case 7:
        return measureTable(std::get<Table>(b.content), width);
    case 9:
        return measureBlocks(std::get<KeepWithLast>(b.content).blocks, width);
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
        // Measuring first also lays the texts, which draw() then takes from the cache.
        const double h = measure(b, width);
        draw(b, x, y, width);
        y += h;
    }
}

// Columns with a width take it, those with neither width nor share take their natural width, and
// shares divide what is left. For a width of 300, a spacing of 10 and columns of 80, share 1 and
// share 2, 200 is left and the shares get about 66.7 and 133.3.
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
    // When the fixed columns already fill the row, shares get zero; the fixed ones are not shrunk.
    const double rest = std::max(0.0, width - fixed);
    for (std::size_t i = 0; i < r.columns.size(); ++i) {
        const RowColumn& c = r.columns[i];
        if (!(c.width > 0) && c.share > 0)
            widths[i] = shares > 0 ? rest * c.share / shares : 0.0;
    }
    return widths;
}

// Draws a block in place and starts no page for the kinds handled here; page breaks are up to
// flow(). A page-break block inside a row or box falls to the default and has no effect.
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
        // Fits the picture into its box without distortion. A 200 × 200 picture in a box of 100 ×
        // 50 would be 100 high at full width, so it becomes 50 × 50 and is centred, 25 points in
        // from the box's left edge.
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
            // Right to left, the columns are mirrored: in a row 300 wide at x = 0 with columns of
            // 100 and 190 and a spacing of 10, the first goes to 200 and the second to 0.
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
        // The fill has to come before the content, or it would cover it.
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
    case 9:
        drawBlocks(std::get<KeepWithLast>(b.content).blocks, x, y, width);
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

// The width a block would take if nothing limited it. Rules and spacers give 0, as they adapt to
// whatever width they are handed.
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
        // A very large width lets the columns come out unconstrained. A stretching table would
        // take all of it, so it claims none of its own.
        const Columns c = tableColumns(t, 1e6, 0);
        return t.style.stretch ? 0 : c.total;
    }
    case 9:
        return naturalWidth(std::get<KeepWithLast>(b.content).blocks);
    default:
        return 0;
    }
}

// Images are looked up by their bytes, so a logo used on many pages is read and written once. The
// pixel size is kept beside the index because draw() needs it for the proportions on later uses as
// well.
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
    // A code of 21 modules drawn 84 points wide has modules of 4 points.
    const double module = q.size / m->size;
    // One rectangle per run of dark modules in a row.
    for (int row = 0; row < m->size; ++row) {
        for (int col = 0; col < m->size;) {
            if (!m->dark(col, row)) {
                ++col;
                continue;
            }
            // With modules of 4 points, three dark ones from column 2 become one rectangle at x +
            // 8, 12 wide. That keeps the stream short and leaves no seams between neighbours.
            int end = col;
            while (end < m->size && m->dark(end, row))
                ++end;
            m_stream->fillRect(x + col * module, y + row * module, (end - col) * module, module, q.color);
            col = end;
        }
    }
}

// Places a block of the body at the cursor, starting pages as needed. Paragraphs break between
// lines and tables have their own flow; rows, boxes, images, codes and rules stay whole. `tail`
// matters to tables only.
void Engine::flow(const Block& b, double tail)
{
    switch (b.content.index()) {
    case 0:
        flowParagraph(std::get<Paragraph>(b.content));
        return;
    case 1: {
        m_y += std::max(0.0, finite(std::get<Spacer>(b.content).height));
        // A spacer that runs over the bottom is used up by the break: with 20 points left, one of
        // 30 starts a page and the other 10 are not carried over.
        if (m_y > m_bodyBottom) {
            finishPage();
            startPage();
        }
        return;
    }
    case 7:
        flowTable(std::get<Table>(b.content), tail);
        return;
    case 8: {
        finishPage();
        startPage();
        return;
    }
    case 9: {
        // Whole on one page where one can hold them.
        const Blocks& blocks = std::get<KeepWithLast>(b.content).blocks;
        const double h = measureBlocks(blocks, m_width);
        // Moves on only if that helps: not from the top of a page, and not when the next page
        // could not hold the blocks either. In that case they flow from here and break where they
        // must. Page numbers count from 1 and `m_page` from 0, so `m_page + 2` is the next page.
        if (m_y + h > m_bodyBottom + kEpsilon && m_y > m_bodyTop + kEpsilon
            && h <= bodyHeightOf(m_page + 2) + kEpsilon) {
            finishPage();
            startPage();
        }
        for (const Block& inner : blocks) {
            flow(inner);
            releaseTexts();
        }
        return;
    }
    default: {
        const double h = measure(b, m_width);
        // The second test lets a block higher than the page be drawn at the top of one; without
        // it, such a block would leave an empty page behind. `kEpsilon` absorbs rounding in the
        // summed heights.
        if (m_y + h > m_bodyBottom + kEpsilon && m_y > m_bodyTop + kEpsilon) {
            finishPage();
            startPage();
        }
        draw(b, m_left, m_y, m_width);
        m_y += h;
    }
    }
}

// `t` is held across page starts, which works because startPage() releases only the texts it laid
// itself.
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
        // The spacing is added before the next line's fit is tested, so at a page break it is
        // dropped and the new page starts right at the body's top.
        if (i + 1 < t.lines.size())
            m_y += t.lineSpacing;
    }
}

}  // namespace nv::pdf::layout

namespace nv::pdf {

using layout::Engine;

// Only the two regular faces are required here.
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

// The width of the text set on a single line in the standard fonts. If those cannot be had it
// returns 0, the same as for a text without width.
double textWidth(const QString& text, const TextStyle& style)
{
    const std::optional<FontSet> fonts = FontSet::standard(nullptr);
    if (!fonts)
        return 0;
    FaceTable faces(*fonts);
    TextShaper shaper(faces);
    return shaper.naturalWidth({Span{text, style}});
}

// Narrows the widest entries to a common cap until the sum fits, leaving the narrower ones and the
// order as they are. Widths of 50, 100 and 200 for a total of 240: a third is 80, so 50 stays
// whole; half of the remaining 190 is 95, which 100 exceeds, so the result is 50, 95 and 95.
std::vector<double> narrowedWidths(std::vector<double> widths, double total)
{
    double sum = 0;
    for (double w : widths)
        sum += w;
    if (sum <= total || widths.empty())
        return widths;
    std::vector<double> sorted = widths;
    std::sort(sorted.begin(), sorted.end());
    // The cap: the narrower widths whole, the rest sharing what is left.
    double below = 0;
    double cap = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const double rest = sorted.size() - i;
        cap = (std::max(0.0, total) - below) / rest;
        // Reached by the last entry at the latest, because the sum is known to exceed the total.
        if (cap <= sorted[i])
            break;
        below += sorted[i];
    }
    for (double& w : widths)
        w = std::min(w, cap);
    return widths;
}

// Uses the standard fonts, and passes on their loading error as the message when they are not
// available.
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
