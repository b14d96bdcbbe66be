/*
 * Turns styled spans into positioned glyphs and breaks the result into lines. The spans are joined
 * into one text and cut into runs of one span, face and direction; simple runs take their glyphs
 * straight from the face's map, the others go through HarfBuzz. Both ways fill the same arrays of
 * advances and cluster starts, indexed by UTF-16 unit of the joined text, and line breaking reads
 * only those and the text. A text must therefore be shaped before it is broken, and broken before
 * its lines get their ascent and descent.
 */
#include "platform/pdf/text_shaper.h"

#include "platform/pdf/bidi.h"

#include <QChar>

#include <hb.h>

#include <algorithm>
#include <cmath>

namespace nv::pdf {

namespace {

// Marks a unit without a glyph of its own in `glyphs`: an invisible character, the second half of
// a surrogate pair, or any unit of a shaped run, whose glyphs are in the run.
constexpr quint16 kNoGlyph = 0xffff;

// A no-break space is not among them, so a line neither breaks after it nor drops it at its end.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

// Where a word wider than its line may break, after the mark: the separators of invoice
// numbers, dates, times and codes.
bool isSeparator(QChar c)
{
    return c == u'/' || c == u'-' || c == u'_' || c == u'.' || c == u':' || c == u',' || c == u'@';
}

// The separators between the parts of a word ("00865/ON//2026-27", a path, an address), which
// win over those inside a part (the year "2026-27", a time, an amount).
bool isPartSeparator(QChar c)
{
    return c == u'/' || c == u'@';
}

// These scripts try the Arabic face first. Hebrew is not here: it tries the Latin face and falls
// back to the Arabic one.
bool isArabicScript(QChar::Script s)
{
    return s == QChar::Script_Arabic || s == QChar::Script_Syriac || s == QChar::Script_Thaana;
}

// Characters that cannot be set one glyph per character from the face's map.
bool needsShaping(char32_t c)
{
    if (c < 0x0300)
        return false;
    if (c >= 0x10000)
        return true;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        break;
    }
    switch (QChar::script(c)) {
    case QChar::Script_Common:
    case QChar::Script_Inherited:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Armenian:
    case QChar::Script_Georgian:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return false;
    default:
        return true;
    }
}

// Drawn as nothing where the face's map is used directly: format marks and controls.
bool isInvisible(char32_t c)
{
    if (c < 0x20 || (c >= 0x7f && c < 0xa0))
        return true;
    return QChar::category(c) == QChar::Other_Format;
}

}  // namespace

FaceTable::FaceTable(const FontSet& fonts)
    : m_fonts(fonts)
{}

// Slots are given in order of first use and new faces go to the end, so the index kept in a
// TextRun stays valid.
int FaceTable::slot(const FontFace* face)
{
    for (std::size_t i = 0; i < m_faces.size(); ++i)
        if (m_faces[i] == face)
            return static_cast<int>(i);
    m_faces.push_back(face);
    return static_cast<int>(m_faces.size() - 1);
}

// The one buffer lives as long as the shaper; each shapeRun clears and refills it.
TextShaper::TextShaper(FaceTable& faces)
    : m_faces(faces),
      m_buffer(hb_buffer_create())
{}

TextShaper::~TextShaper()
{
    hb_buffer_destroy(m_buffer);
}

// Digits, spaces and signs stay in the face before them where it can show them, so a number after
// an Arabic word does not start a new run. Otherwise the script picks the face, and the other
// steps in only if it has the glyph and the first has not.
const FontFace* TextShaper::faceFor(char32_t c, bool bold, const FontFace* previous) const
{
    const FontSet& fonts = m_faces.fonts();
    const QChar::Script script = QChar::script(c);
    if ((script == QChar::Script_Common || script == QChar::Script_Inherited) && previous
        && (previous->glyph(c) || isInvisible(c)))
        return previous;
    const FontFace* latin = fonts.latin.face(bold).get();
    const FontFace* arabic = fonts.arabic.face(bold).get();
    const FontFace* primary = isArabicScript(script) ? arabic : latin;
    const FontFace* other = primary == latin ? arabic : latin;
    if (primary->glyph(c) || !other->glyph(c))
        return primary;
    return other;
}

// `out` may be reused, as its old content is replaced. An empty span gets a start, the same as the
// next one's, but no run.
void TextShaper::shape(const std::vector<Span>& spans, ShapedText& out)
{
    out.text.clear();
    out.spanStart.clear();
    out.runs.clear();
    for (const Span& s : spans) {
        out.spanStart.push_back(static_cast<int>(out.text.size()));
        out.text += s.text;
    }
    const int n = static_cast<int>(out.text.size());
    const std::size_t un = static_cast<std::size_t>(n);
    out.advances.assign(un, 0.f);
    out.glyphs.assign(un, kNoGlyph);
    out.clusterStart.assign(un, true);
    // The text's own direction, from its first letter of a strong direction (Arabic runs right
    // to left, an English label left to right); numbers and signs alone (a phone number, an
    // amount) left to right in either document.
    out.baseLevel = bidi::paragraphLevel(out.text);
    out.bidi = out.baseLevel == 1 || bidi::hasRightToLeft(out.text);
    if (out.bidi)
        bidi::resolveLevels(out.text, out.baseLevel, out.levels);
    else
        out.levels.assign(un, 0);

    const QString& text = out.text;
    for (std::size_t s = 0; s < spans.size(); ++s) {
        const TextStyle& style = spans[s].style;
        const float size = static_cast<float>(style.size);
        const int end = s + 1 < spans.size() ? out.spanStart[s + 1] : n;
        // A face is not carried over from the span before, whose weight may differ.
        const FontFace* previous = nullptr;
        TextRun* run = nullptr;
        for (int i = out.spanStart[s]; i < end;) {
            int units = 1;
            const char32_t c = codePointAt(text, i, &units);
            const FontFace* face = faceFor(c == u'\t' ? U' ' : c, style.bold, previous);
            previous = face;
            const int slot = m_faces.slot(face);
            const quint8 level = out.levels[static_cast<std::size_t>(i)];
            if (!run || run->face != slot || run->level != level) {
                out.runs.push_back(TextRun{});
                run = &out.runs.back();
                run->start = i;
                run->span = static_cast<int>(s);
                run->face = slot;
                run->level = level;
                run->size = size;
            }
            run->end = i + units;
            // One such character sends the whole run to HarfBuzz: an "e" followed by U+0301 takes
            // the letters around it along.
            if (needsShaping(c))
                run->shaped = true;
            const std::size_t u = static_cast<std::size_t>(i);
            if (!isInvisible(c) || c == u'\t') {
                char32_t shown = c == u'\t' ? U' ' : c;
                // In a right-to-left run an opening bracket has to show as a closing one. Shaped
                // runs get this from HarfBuzz, which is given the unmirrored text.
                if (level % 2)
                    shown = QChar::mirroredChar(shown);
                const quint16 g = face->glyph(shown);
                out.glyphs[u] = g;
                // Advances are in thousandths of the size: 500 at size 12 gives 6.
                out.advances[u] = face->advance(g) * size / 1000.f;
            }
            for (int k = 1; k < units; ++k)
                out.clusterStart[u + static_cast<std::size_t>(k)] = false;
            i += units;
        }
    }
    for (TextRun& run : out.runs)
        if (run.shaped)
            shapeRun(out, run);
}

// Replaces what shape() took from the map for this run. Glyphs go to run.glyphs in the order
// HarfBuzz gives them, while their widths are booked on the text units they came from, so
// breakLines can treat shaped and plain runs alike.
void TextShaper::shapeRun(ShapedText& text, TextRun& run)
{
    ShapedText& out = text;
    const FontFace* face = m_faces.face(run.face);
    hb_buffer_clear_contents(m_buffer);
    // The whole text goes in, with the run as a part of it, so that letters at the run's edges
    // join with their neighbours and the clusters come back as indices into the whole text.
    hb_buffer_add_utf16(
        m_buffer,
        reinterpret_cast<const uint16_t*>(text.text.utf16()),
        static_cast<int>(text.text.size()),
        static_cast<unsigned int>(run.start),
        run.end - run.start);
    hb_buffer_set_direction(m_buffer, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // Every character keeps its own cluster, so each glyph maps back to its own letters.
    hb_buffer_set_cluster_level(m_buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    // Fills in only what is still unset, the script and language; the direction set above stays.
    hb_buffer_guess_segment_properties(m_buffer);
    // Optional ligatures stay off: a glyph for several letters of a right-to-left word does not
    // read back in order from the text layer, and the plain runs have none either.
    static const hb_feature_t noLigatures{HB_TAG('l', 'i', 'g', 'a'), 0, 0, static_cast<unsigned int>(-1)};
    hb_shape(face->hbFont(), m_buffer, &noLigatures, 1);
    unsigned int count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(m_buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(m_buffer, nullptr);
    const float scale = run.size / static_cast<float>(face->unitsPerEm());
    // The advances are added up below, so the ones from the map must go first or they would count
    // twice.
    for (int i = run.start; i < run.end; ++i) {
        out.advances[static_cast<std::size_t>(i)] = 0.f;
        out.clusterStart[static_cast<std::size_t>(i)] = false;
        out.glyphs[static_cast<std::size_t>(i)] = kNoGlyph;
    }
    run.glyphs.clear();
    run.glyphs.reserve(count);
    std::vector<int> clusters;
    clusters.reserve(count);
    for (unsigned int g = 0; g < count; ++g) {
        const int cluster = static_cast<int>(info[g].cluster);
        ShapedGlyph glyph{
            static_cast<quint16>(info[g].codepoint),
            pos[g].x_advance * scale,
            pos[g].x_offset * scale,
            pos[g].y_offset * scale,
            cluster,
            0};
        if (text.text.at(cluster) == u'\t')
            glyph.glyph = face->glyph(U' ');
        run.glyphs.push_back(glyph);
        clusters.push_back(cluster);
        // Several glyphs of one cluster add up here. A letter merged into its neighbour's glyph,
        // as in lam-alef, keeps width 0 and starts no cluster, so no line breaks inside the pair.
        out.advances[static_cast<std::size_t>(cluster)] += glyph.advance;
        out.clusterStart[static_cast<std::size_t>(cluster)] = true;
    }
    // A glyph stands for the letters up to the next cluster; where a cluster has several
    // glyphs, its widest one does.
    std::sort(clusters.begin(), clusters.end());
    clusters.erase(std::unique(clusters.begin(), clusters.end()), clusters.end());
    for (std::size_t g = 0; g < run.glyphs.size(); ++g) {
        ShapedGlyph& glyph = run.glyphs[g];
        // Of equally wide glyphs the first wins, so exactly one glyph per cluster stands for its
        // letters and the others keep length 0. Clusters 4 and 6 in a run that ends at 7 get
        // lengths 2 and 1.
        bool widest = true;
        for (std::size_t o = 0; o < run.glyphs.size() && widest; ++o) {
            const ShapedGlyph& other = run.glyphs[o];
            if (o != g && other.cluster == glyph.cluster
                && (other.advance > glyph.advance || (other.advance == glyph.advance && o < g)))
                widest = false;
        }
        if (!widest)
            continue;
        const auto next = std::upper_bound(clusters.begin(), clusters.end(), glyph.cluster);
        glyph.textLength = (next == clusters.end() ? run.end : *next) - glyph.cluster;
    }
    // A line does not break between a letter and its marks.
    for (int i = run.start; i < run.end; ++i) {
        switch (text.text.at(i).category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            out.clusterStart[static_cast<std::size_t>(i)] = false;
            break;
        default:
            break;
        }
    }
}

// The width of the widest line when only newlines break the text. Blanks at a line's end do not
// count in either branch, so "ab " is as wide as "ab".
float TextShaper::naturalWidth(const std::vector<Span>& spans)
{
    // Plain text of one direction is measured from the faces' maps without shaping.
    bool plain = true;
    for (const Span& s : spans) {
        for (QChar c : s.text) {
            if (c.unicode() >= 0x0300 || c == u'\n') {
                plain = false;
                break;
            }
        }
        if (!plain)
            break;
    }
    if (plain) {
        const FontSet& fonts = m_faces.fonts();
        float width = 0;
        // The width of the blanks since the last other character, carried over from span to span.
        float trailing = 0;
        for (const Span& s : spans) {
            const FontFace* face = fonts.latin.face(s.style.bold).get();
            const float scale = static_cast<float>(s.style.size) / 1000.f;
            for (QChar c : s.text) {
                const char16_t u = c.unicode();
                if (u < 0x20 && u != u'\t')
                    continue;
                const float a = face->advance(face->glyph(u == u'\t' ? u' ' : u)) * scale;
                width += a;
                trailing = isBlank(c) ? trailing + a : 0;
            }
        }
        return width - trailing;
    }
    ShapedText shaped;
    shape(spans, shaped);
    std::vector<TextLine> lines;
    breakLines(shaped, 1e9f, 0, lines);
    float width = 0;
    for (const TextLine& l : lines)
        width = std::max(width, l.width);
    return width;
}

namespace {

// A word without blanks or separators wider than the line, from `pos`: broken into lines of
// even width (a 32-character id over two lines of 16, not 27 and 5). The end of the first.
int evenBreak(const ShapedText& text, int pos, float limit)
{
    const QString& s = text.text;
    const int n = static_cast<int>(s.size());
    float wordWidth = 0;
    int wordEnd = pos;
    while (wordEnd < n && s.at(wordEnd) != u'\n' && !isBlank(s.at(wordEnd)))
        wordWidth += text.advances[static_cast<std::size_t>(wordEnd++)];
    const float lines = std::ceil(wordWidth / std::max(limit, 0.001f));
    // 32 characters of 6 are 192 wide; a limit of 162 needs 2 lines, so the target is 96 and the
    // first takes 16.
    const float target = std::min(limit, wordWidth / std::max(lines, 1.f) + 0.001f);
    float w = 0;
    int i = pos;
    while (i < wordEnd) {
        int j = i + 1;
        float cw = text.advances[static_cast<std::size_t>(i)];
        while (j < n && !text.clusterStart[static_cast<std::size_t>(j)]) {
            cw += text.advances[static_cast<std::size_t>(j)];
            ++j;
        }
        // The first cluster is taken even if it is too wide, so the caller moves on with every
        // line.
        if (w + cw > target && i > pos)
            return i;
        w += cw;
        i = j;
    }
    return i;
}

}  // namespace

// A maxLines of 0 sets no limit; otherwise the text beyond it gets no line. Each line starts where
// the one before stopped, past its newline. An empty text gives no lines, "a\n" gives one, and
// "a\n\nb" gives three, the middle one empty.
void TextShaper::breakLines(const ShapedText& text, float width, int maxLines, std::vector<TextLine>& lines)
{
    lines.clear();
    const QString& s = text.text;
    const int n = static_cast<int>(s.size());
    const float limit = width + 0.001f;
    int pos = 0;
    while (pos < n) {
        if (maxLines > 0 && static_cast<int>(lines.size()) >= maxLines)
            break;
        float w = 0;
        int breakAt = -1;
        int separatorAt = -1;
        int partAt = -1;
        int end = n;
        int next = n;
        bool last = true;
        int i = pos;
        while (i < n) {
            const QChar c = s.at(i);
            if (c == u'\n') {
                end = i;
                next = i + 1;
                break;
            }
            // A blank never overflows a line: it may hang past the limit, and the next word then
            // breaks after it.
            if (isBlank(c)) {
                w += text.advances[static_cast<std::size_t>(i)];
                ++i;
                breakAt = i;
                continue;
            }
            int j = i + 1;
            float cw = text.advances[static_cast<std::size_t>(i)];
            while (j < n && !text.clusterStart[static_cast<std::size_t>(j)]) {
                cw += text.advances[static_cast<std::size_t>(j)];
                ++j;
            }
            if (w + cw > limit && i > pos) {
                // In order of preference: after a blank, after a part separator, after any
                // separator, inside the word. The "+ 1" refuses a break that would leave a lone
                // separator on the line.
                if (breakAt > pos)
                    end = next = breakAt;
                else if (partAt > pos + 1)
                    end = next = partAt;  // "00865/ON//" over "2026-27"
                else if (separatorAt > pos + 1)
                    end = next = separatorAt;
                else
                    end = next = evenBreak(text, pos, limit);
                last = false;
                break;
            }
            w += cw;
            i = j;
            if (isSeparator(c) && i < n && !isBlank(s.at(i))) {
                separatorAt = i;
                if (isPartSeparator(c))
                    partAt = i;
            }
        }
        if (i >= n) {
            end = next = n;
        }
        TextLine line;
        line.start = pos;
        line.end = end;
        // True where a newline or the end of the text closed the line, false where the width did.
        line.last = last;
        // Blanks at the end stay within start and end but not in the width, so they do not shift
        // an aligned line.
        int trimmed = end;
        while (trimmed > pos && isBlank(s.at(trimmed - 1)))
            --trimmed;
        float lw = 0;
        for (int k = pos; k < trimmed; ++k)
            lw += text.advances[static_cast<std::size_t>(k)];
        line.width = lw;
        lines.push_back(line);
        pos = next;
    }
}

// Takes the largest ascent and descent of the runs that share a unit with the line. An empty line
// has no units, so it takes the run that holds its newline and still gets a height.
void TextShaper::lineMetrics(const ShapedText& text, TextLine& line) const
{
    float ascent = 0;
    float descent = 0;
    for (const TextRun& run : text.runs) {
        if (run.end <= line.start && !(run.start == line.start && line.start == line.end))
            continue;
        if (run.start >= line.end && !(line.start == line.end && run.start == line.start))
            continue;
        const FontFace::Metrics& m = m_faces.face(run.face)->metrics();
        ascent = std::max(ascent, static_cast<float>(m.ascent) * run.size / 1000.f);
        descent = std::max(descent, static_cast<float>(m.descent) * run.size / 1000.f);
    }
    line.ascent = ascent;
    line.descent = descent;
}

}  // namespace nv::pdf
