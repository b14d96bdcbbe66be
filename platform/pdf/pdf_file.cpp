/*
 * Builds a PDF document in memory. ContentStream turns drawing calls into page operators in a
 * caller's buffer and notes which glyphs of each face were shown; PdfFile appends numbered objects
 * to one buffer and records where each begins. A content stream must be flushed before its bytes
 * are handed to addContent, and contents, images and pages must be added before finish. Finish
 * then embeds the used glyphs of each face, writes the shared resources, page tree, outline and
 * catalog, and closes with the table of offsets. It moves the buffer out, so it ends the life of
 * the PdfFile.
 */
#include "platform/pdf/pdf_file.h"

#include <zlib.h>

#include <algorithm>

#include <cmath>
#include <cstdio>

namespace nv::pdf {

namespace {

// Powers of ten indexed by the number of decimal places, so appendNumber takes 0 to 4 places.
constexpr long long kScale[] = {1, 10, 100, 1000, 10000};

void appendInt(QByteArray& out, long long v)
{
    char buf[24];
    int len = 0;
    const bool negative = v < 0;
    // The sign is turned in unsigned arithmetic, where even the lowest long long has a magnitude.
    // Digits come out lowest first and are then appended in reverse; the do loop makes zero give
    // one digit.
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        buf[len++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative)
        out.append('-');
    while (len)
        out.append(buf[--len]);
}

void appendHex16(QByteArray& out, quint16 v)
{
    static const char digits[] = "0123456789ABCDEF";
    out.append(digits[v >> 12 & 15]);
    out.append(digits[v >> 8 & 15]);
    out.append(digits[v >> 4 & 15]);
    out.append(digits[v & 15]);
}

// A PDF text string: UTF-16 big-endian with its byte order mark, in hex.
QByteArray textString(const QString& text)
{
    QByteArray out("<FEFF");
    // A character beyond the 16-bit range is two QChars, which are already the surrogate pair
    // UTF-16 wants.
    for (QChar c : text)
        appendHex16(out, c.unicode());
    out.append('>');
    return out;
}

void appendColor(QByteArray& out, Color c, const char* grey, const char* rgb)
{
    // Equal components need only the one-number grey operator: 128, 128, 128 becomes "0.502 g".
    // The caller passes the operator names, as fill and stroke colours have different ones.
    if (c.r == c.g && c.g == c.b) {
        appendNumber(out, c.r / 255.0, 3);
        out.append(' ');
        out.append(grey);
    } else {
        appendNumber(out, c.r / 255.0, 3);
        out.append(' ');
        appendNumber(out, c.g / 255.0, 3);
        out.append(' ');
        appendNumber(out, c.b / 255.0, 3);
        out.append(' ');
        out.append(rgb);
    }
    out.append('\n');
}

// The two bytes of a glyph in a string, escaped where a string needs it: at most four bytes
// from `at` on; the end of what was written.
char* putGlyph(char* at, quint16 glyph)
{
    for (const char b : {static_cast<char>(glyph >> 8), static_cast<char>(glyph & 0xff)}) {
        // A bare carriage return in a PDF string is read as a line feed, which would turn the
        // glyph into another one; brackets and backslashes would upset where the string ends.
        // Glyph 0x0028 is thus written as the three bytes 00 5C 28.
        if (b == '(' || b == ')' || b == '\\') {
            *at++ = '\\';
            *at++ = b;
        } else if (b == '\r') {
            *at++ = '\\';
            *at++ = 'r';
        } else {
            *at++ = b;
        }
    }
    return at;
}

void appendGlyph(QByteArray& out, quint16 glyph)
{
    char bytes[4];
    out.append(bytes, putGlyph(bytes, glyph) - bytes);
}

}  // namespace

void appendNumber(QByteArray& out, double v, int places)
{
    // PDF has no notation for infinity or NaN, and llround has no defined result for them.
    if (!std::isfinite(v))
        v = 0;
    const long long scale = kScale[places];
    // Rounding comes before the split into whole part and fraction, so a carry reaches the whole
    // part: 1.999 at two places gives 200 and is written "2". A small negative value that rounds
    // to zero gets no minus sign.
    long long n = std::llround(v * static_cast<double>(scale));
    if (n < 0) {
        out.append('-');
        n = -n;
    }
    appendInt(out, n / scale);
    long long fraction = n % scale;
    if (!fraction)
        return;
    // Trailing zeros are dropped but leading ones kept: 1.5 at two places has the fraction 50, cut
    // to 5 with one digit, while 3.05 has the fraction 5 with two digits, giving "05".
    int digits = places;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    out.append('.');
    char buf[8];
    for (int i = digits - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    out.append(buf, digits);
}

// At the fastest level, and with a window and a hash table no larger than the text needs: pages
// of short texts and lines pack nearly as small as at the default level (a tenth larger) in
// much less time, and a page's few kilobytes do not pay for setting up tables of 32 K.
QByteArray deflate(const QByteArray& data)
{
    // The smallest window that holds the data, from 512 bytes to 32 K: 3000 bytes give 12 bits and
    // memory level 5.
    int bits = 9;
    while (bits < 15 && (qsizetype(1) << bits) < data.size())
        ++bits;
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, bits, std::clamp(bits - 7, 1, 8), Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // With deflateBound's room for the output, a single call with Z_FINISH can complete the
    // stream. A failure gives an empty array, which PdfFile::stream takes as a sign to store the
    // data unpacked.
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const bool done = ::deflate(&z, Z_FINISH) == Z_STREAM_END;
    out.truncate(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return done ? out : QByteArray();
}

// Records that a glyph was shown and the text it stands for. The first text noted for a glyph
// stays; later ones are ignored, since a glyph has a single entry in the font's map back to text.
// Both vectors grow together, with some slack to spare frequent resizing.
void FaceUse::note(quint16 glyph, QStringView text)
{
    if (glyph >= m_used.size()) {
        m_used.resize(glyph + 64u, false);
        m_text.resize(glyph + 64u);
    }
    if (m_used[glyph])
        return;
    m_used[glyph] = true;
    m_text[glyph] = text.toString();
    ++m_count;
}

// The used glyphs in rising order without duplicates. The width runs in writeFont rely on that
// order.
std::vector<quint16> FaceUse::glyphs() const
{
    std::vector<quint16> out;
    out.reserve(static_cast<std::size_t>(m_count));
    for (std::size_t g = 0; g < m_used.size(); ++g)
        if (m_used[g])
            out.push_back(static_cast<quint16>(g));
    return out;
}

ContentStream::ContentStream(QByteArray& out, const FaceTable& faces, std::vector<FaceUse>& uses)
    : m_out(out)
    , m_faces(faces)
    , m_uses(uses)
{
}

void ContentStream::setFill(Color c)
{
    // The colour last written stays in force in the stream, so it is repeated only when it
    // changes. This holds as long as each fill colour goes through here.
    if (m_fill && *m_fill == c)
        return;
    m_fill = c;
    appendColor(m_out, c, "g", "rg");
}

void ContentStream::endText()
{
    // Paths and images may not stand inside a text object, so the methods that draw them call this
    // first.
    if (m_inText) {
        m_out.append("ET\n");
        m_inText = false;
    }
}

// Writes a run of glyphs of one face at a baseline. When the layout's advances agree with the
// face's own widths the run is one plain string; otherwise it becomes an array with adjustments.
// Either way each glyph is noted together with its slice of `text`. `faceSlot` must be a valid
// slot of the face table.
void ContentStream::glyphs(int faceSlot, float size, Color color, float x, float baseline, const PlacedGlyph* glyphs,
                           int count, const QString& text)
{
    if (count <= 0)
        return;
    // Resized before the reference below is taken, as growing the vector later would leave that
    // reference dangling.
    if (m_uses.size() < static_cast<std::size_t>(m_faces.size()))
        m_uses.resize(static_cast<std::size_t>(m_faces.size()));
    const FontFace* face = m_faces.face(faceSlot);
    FaceUse& use = m_uses[static_cast<std::size_t>(faceSlot)];
    if (!m_inText) {
        m_out.append("BT\n");
        m_inText = true;
        // BT puts the line origin back to zero, so the tracked position follows. Font, size and
        // colour outlive a text object and are not reset.
        m_lineX = 0;
        m_lineY = 0;
    }
    if (faceSlot != m_font || size != m_size) {
        m_font = faceSlot;
        m_size = size;
        m_out.append("/F");
        appendInt(m_out, faceSlot);
        m_out.append(' ');
        appendNumber(m_out, size, 2);
        m_out.append(" Tf\n");
    }
    setFill(color);
    // Td moves relative to the last line origin. The tracked origin adds up the rounded moves, not
    // the exact positions, so rounding errors do not build up: for x at 10.004 and then 20.008 the
    // moves are 10 and 10.01, not 10 twice.
    const double dx = std::round((x - m_lineX) * 100.0) / 100.0;
    // Here y grows downwards and in PDF upwards, hence the minus sign; rectangles, lines and
    // images turn it likewise.
    const double dy = std::round((-baseline - m_lineY) * 100.0) / 100.0;
    m_lineX += dx;
    m_lineY += dy;
    appendNumber(m_out, dx);
    m_out.append(' ');
    appendNumber(m_out, dy);
    m_out.append(" Td\n");

    // Face widths are in thousandths of the em: at size 12 a width of 500 is 6 points. Placed
    // advances are already in points.
    const float toPoints = size / 1000.f;
    bool plain = true;
    for (int i = 0; i < count && plain; ++i) {
        const PlacedGlyph& g = glyphs[i];
        plain = g.xOffset == 0 && g.yOffset == 0 && std::abs(g.advance - face->advance(g.glyph) * toPoints) < 0.0005f;
    }
    if (plain) {
        // Written in place, with room for every glyph escaped.
        const qsizetype start = m_out.size();
        m_out.resize(start + 1 + 4 * qsizetype(count));
        char* at = m_out.data() + start;
        *at++ = '(';
        for (int i = 0; i < count; ++i) {
            at = putGlyph(at, glyphs[i].glyph);
            use.note(glyphs[i].glyph, QStringView(text).mid(glyphs[i].textStart, glyphs[i].textLength));
        }
        m_out.truncate(at - m_out.constData());
        m_out.append(") Tj\n");
        return;
    }
    // Positions the widths alone do not give: adjustments between the glyphs, and a rise for
    // glyphs set above or below the baseline.
    double pen = 0;
    double origin = 0;
    float rise = 0;
    bool open = false;
    auto openArray = [&] {
        if (!open) {
            m_out.append('[');
            open = true;
        }
    };
    bool inString = false;
    for (int i = 0; i < count; ++i) {
        const PlacedGlyph& g = glyphs[i];
        // Ts is an operator of its own and cannot stand within an array, so the open string and
        // array are closed first. Pen and origin carry on across the break.
        if (g.yOffset != rise) {
            if (inString)
                m_out.append(')');
            inString = false;
            if (open)
                m_out.append("] TJ\n");
            open = false;
            rise = g.yOffset;
            appendNumber(m_out, rise);
            m_out.append(" Ts\n");
        }
        openArray();
        const double target = origin + g.xOffset;
        const double delta = target - pen;
        if (std::abs(delta) > 0.0005) {
            if (inString)
                m_out.append(')');
            inString = false;
            // Numbers in a TJ array are thousandths of the font size and are subtracted from the
            // position. Moving 0.5 points to the right at size 10 is therefore written as -50.
            appendNumber(m_out, -delta * 1000.0 / size, 1);
            pen = target;
        }
        if (!inString) {
            m_out.append('(');
            inString = true;
        }
        appendGlyph(m_out, g.glyph);
        use.note(g.glyph, QStringView(text).mid(g.textStart, g.textLength));
        pen += face->advance(g.glyph) * toPoints;
        origin += g.advance;
    }
    if (inString)
        m_out.append(')');
    if (open)
        m_out.append("] TJ\n");
    // The rise would otherwise stay in force and shift later runs, which assume it to be zero.
    if (rise != 0)
        m_out.append("0 Ts\n");
}

void ContentStream::fillRect(double x, double y, double w, double h, Color color)
{
    endText();
    setFill(color);
    appendNumber(m_out, x);
    m_out.append(' ');
    // PDF takes the lower left corner: a rectangle with top 10 and height 5 starts at -15 and
    // reaches up to -10.
    appendNumber(m_out, -(y + h));
    m_out.append(' ');
    appendNumber(m_out, w);
    m_out.append(' ');
    appendNumber(m_out, h);
    m_out.append(" re f\n");
}

// Queues a line instead of drawing it, so that neighbours of the same width and colour share one
// stroke and do not break up text. Queued lines are painted over whatever was drawn since, as they
// reach the stream only when the style changes or at flush.
void ContentStream::line(double x1, double y1, double x2, double y2, double width, Color color)
{
    if (!m_path.isEmpty() && (width != m_pathWidth || !(color == m_pathColor)))
        strokeQueued();
    m_pathWidth = width;
    m_pathColor = color;
    appendNumber(m_path, x1);
    m_path.append(' ');
    appendNumber(m_path, -y1);
    m_path.append(" m ");
    appendNumber(m_path, x2);
    m_path.append(' ');
    appendNumber(m_path, -y2);
    m_path.append(" l\n");
}

void ContentStream::strokeQueued()
{
    if (m_path.isEmpty())
        return;
    endText();
    // Stroke colour and width are remembered apart from the fill colour, because PDF keeps them as
    // separate state.
    if (!m_stroke || !(*m_stroke == m_pathColor)) {
        m_stroke = m_pathColor;
        appendColor(m_out, m_pathColor, "G", "RG");
    }
    if (m_lineWidth != m_pathWidth) {
        m_lineWidth = m_pathWidth;
        appendNumber(m_out, m_pathWidth, 3);
        m_out.append(" w\n");
    }
    m_out.append(m_path);
    m_out.append("S\n");
    m_path.clear();
}

void ContentStream::image(int index, double x, double y, double w, double h)
{
    endText();
    // An image fills the unit square, which the matrix stretches to w by h and moves to its lower
    // left corner. The q and Q around it confine the matrix to this image. `index` is what
    // addImage returned and names the resource.
    m_out.append("q ");
    appendNumber(m_out, w, 3);
    m_out.append(" 0 0 ");
    appendNumber(m_out, h, 3);
    m_out.append(' ');
    appendNumber(m_out, x, 3);
    m_out.append(' ');
    appendNumber(m_out, -(y + h), 3);
    m_out.append(" cm /Im");
    appendInt(m_out, index);
    m_out.append(" Do Q\n");
}

void ContentStream::flush()
{
    // The lines still queued go out first, and any text object still open is closed, so the
    // content is complete on its own.
    strokeQueued();
    endText();
}

PdfFile::PdfFile(const FaceTable& faces)
    : m_faces(faces)
{
    m_out.reserve(1 << 16);
    // The second line is a comment with bytes above 127, which tells programs that the file is
    // binary.
    m_out.append("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    // Object number 0 is the head of the free list in the offset table, so real objects start at 1
    // and 0 can mean "none" elsewhere.
    m_offsets.push_back(0);
    // Pages name their parent, so its number is needed before the object itself can be written in
    // finish.
    m_pagesObject = reserve();
}

// Hands out the next object number without writing anything, so objects can refer to ones that
// come later. The offset stays -1 until begin is called for that number.
int PdfFile::reserve()
{
    m_offsets.push_back(-1);
    return static_cast<int>(m_offsets.size() - 1);
}

void PdfFile::begin(int object)
{
    m_offsets[static_cast<std::size_t>(object)] = m_out.size();
    appendInt(m_out, object);
    m_out.append(" 0 obj\n");
}

void PdfFile::end()
{
    m_out.append("endobj\n");
}

// Writes a whole stream object; `dictionary` holds further entries without the enclosing brackets.
// The length counts the body as stored, after packing, and leaves out the line break before
// "endstream".
void PdfFile::stream(int object, const QByteArray& dictionary, const QByteArray& data, bool compress)
{
    const QByteArray packed = compress ? deflate(data) : QByteArray();
    const bool packedSmaller = compress && !packed.isEmpty();
    const QByteArray& body = packedSmaller ? packed : data;
    begin(object);
    m_out.append("<<");
    m_out.append(dictionary);
    if (packedSmaller)
        m_out.append("/Filter/FlateDecode");
    m_out.append("/Length ");
    appendInt(m_out, body.size());
    m_out.append(">>\nstream\n");
    m_out.append(body);
    m_out.append("\nendstream\n");
    end();
}

int PdfFile::addImage(const ImageData& image)
{
    // The alpha plane becomes a grey image of the same size, written before the image that refers
    // to it.
    int mask = 0;
    if (!image.alpha.isEmpty()) {
        mask = reserve();
        QByteArray d("/Type/XObject/Subtype/Image/ColorSpace/DeviceGray/BitsPerComponent 8/Width ");
        appendInt(d, image.width);
        d.append("/Height ");
        appendInt(d, image.height);
        stream(mask, d, image.alpha, true);
    }
    const int object = reserve();
    QByteArray d("/Type/XObject/Subtype/Image/BitsPerComponent 8/Width ");
    appendInt(d, image.width);
    d.append("/Height ");
    appendInt(d, image.height);
    d.append(image.components == 1 ? "/ColorSpace/DeviceGray" : "/ColorSpace/DeviceRGB");
    if (mask) {
        d.append("/SMask ");
        appendInt(d, mask);
        d.append(" 0 R");
    }
    // A JPEG goes in unchanged and its own filter is named; packing it again would gain little.
    if (image.jpeg) {
        d.append("/Filter/DCTDecode");
        stream(object, d, image.samples, false);
    } else {
        stream(object, d, image.samples, true);
    }
    m_images.push_back(object);
    // The result is an index into the image list, not an object number; finish lists the same
    // index as /Im in the resources.
    return static_cast<int>(m_images.size() - 1);
}

int PdfFile::addContent(const QByteArray& content)
{
    const int object = reserve();
    stream(object, QByteArray(), content, true);
    return object;
}

void PdfFile::addPage(double width, double height, std::vector<int> contents)
{
    m_pages.push_back(Page{width, height, std::move(contents)});
}

// Writes the font of one slot as a chain of objects: the subset file, its descriptor, the glyph
// widths, the map to text and last the font itself under the number reserved by the caller. Glyph
// numbers are kept in the subset, so the two-byte codes in the page strings are the glyph numbers
// themselves.
bool PdfFile::writeFont(int slot, int fontObject, QString* error)
{
    const FontFace* face = m_faces.face(slot);
    const FaceUse& use = m_uses[static_cast<std::size_t>(slot)];
    std::vector<quint16> glyphs = use.glyphs();
    const std::optional<QByteArray> subset = face->subset(glyphs);
    if (!subset) {
        if (error)
            *error = QStringLiteral("the font %1 could not be embedded").arg(QString::fromLatin1(face->postScriptName()));
        return false;
    }
    // A subset is named by six capitals that follow from its glyphs.
    quint32 hash = 2166136261u;
    for (quint16 g : glyphs)
        hash = (hash ^ g) * 16777619u;
    // Mixing in the slot gives two faces with the same glyph numbers different starting values for
    // their letters.
    hash ^= static_cast<quint32>(slot);
    QByteArray name;
    for (int i = 0; i < 6; ++i) {
        name.append(static_cast<char>('A' + hash % 26));
        hash /= 26;
        hash = hash * 2654435761u + 12345u;
    }
    name.append('+');
    name.append(face->postScriptName());

    const int fileObject = reserve();
    // Length1 is the size of the font file before packing; stream adds the packed size as Length.
    QByteArray d("/Length1 ");
    appendInt(d, subset->size());
    stream(fileObject, d, *subset, true);

    const FontFace::Metrics& m = face->metrics();
    const int descriptor = reserve();
    begin(descriptor);
    m_out.append("<</Type/FontDescriptor/FontName/");
    m_out.append(name);
    m_out.append("/Flags ");
    // The value 4 marks the font as symbolic, with glyphs outside the standard Latin set, and 1 as
    // fixed pitch.
    appendInt(m_out, 4 | (m.fixedPitch ? 1 : 0));
    m_out.append("/FontBBox[");
    for (int i = 0; i < 4; ++i) {
        if (i)
            m_out.append(' ');
        appendNumber(m_out, m.box[static_cast<std::size_t>(i)], 0);
    }
    m_out.append("]/ItalicAngle ");
    appendNumber(m_out, m.italicAngle);
    m_out.append("/Ascent ");
    appendNumber(m_out, m.ascent, 0);
    m_out.append("/Descent ");
    // Metrics keeps the descent positive, while PDF wants it negative below the baseline.
    appendNumber(m_out, -m.descent, 0);
    m_out.append("/CapHeight ");
    appendNumber(m_out, m.capHeight, 0);
    m_out.append("/StemV 80/FontFile2 ");
    appendInt(m_out, fileObject);
    m_out.append(" 0 R>>\n");
    end();

    const int cidFont = reserve();
    begin(cidFont);
    m_out.append("<</Type/Font/Subtype/CIDFontType2/BaseFont/");
    m_out.append(name);
    m_out.append("/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor ");
    appendInt(m_out, descriptor);
    m_out.append(" 0 R/CIDToGIDMap/Identity/W[");
    // Consecutive glyphs share one list of widths: glyphs 3, 4, 5 and 9 give 3[a b c]9[d]. These
    // are the widths that ContentStream::glyphs assumes when it tracks the pen, so both must come
    // from the same advances.
    for (std::size_t i = 0; i < glyphs.size();) {
        std::size_t j = i + 1;
        while (j < glyphs.size() && glyphs[j] == glyphs[j - 1] + 1)
            ++j;
        appendInt(m_out, glyphs[i]);
        m_out.append('[');
        for (std::size_t k = i; k < j; ++k) {
            if (k > i)
                m_out.append(' ');
            appendNumber(m_out, face->advance(glyphs[k]));
        }
        m_out.append(']');
        i = j;
    }
    m_out.append("]>>\n");
    end();

    QByteArray cmap(
        "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
        "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n");
    // The map lets a viewer copy and search text. Glyphs noted without text have nothing to map to
    // and are left out.
    std::vector<quint16> mapped;
    for (quint16 g : glyphs)
        if (!use.text(g).isEmpty())
            mapped.push_back(g);
    // A bfchar block may hold at most 100 entries, so 250 glyphs become blocks of 100, 100 and 50.
    for (std::size_t i = 0; i < mapped.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, mapped.size() - i);
        appendInt(cmap, static_cast<long long>(n));
        cmap.append(" beginbfchar\n");
        for (std::size_t k = i; k < i + n; ++k) {
            cmap.append('<');
            appendHex16(cmap, mapped[k]);
            cmap.append("><");
            // One glyph can stand for several characters, such as a ligature, so its whole text is
            // written.
            for (QChar c : use.text(mapped[k]))
                appendHex16(cmap, c.unicode());
            cmap.append(">\n");
        }
        cmap.append("endbfchar\n");
    }
    cmap.append("endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n");
    const int toUnicode = reserve();
    stream(toUnicode, QByteArray(), cmap, true);

    begin(fontObject);
    m_out.append("<</Type/Font/Subtype/Type0/BaseFont/");
    m_out.append(name);
    m_out.append("/Encoding/Identity-H/DescendantFonts[");
    appendInt(m_out, cidFont);
    m_out.append(" 0 R]/ToUnicode ");
    appendInt(m_out, toUnicode);
    m_out.append(" 0 R>>\n");
    end();
    return true;
}

// Writes what depends on the whole document and returns the finished bytes, or nothing when a font
// cannot be embedded.
std::optional<QByteArray> PdfFile::finish(const QString& title, const std::vector<OutlineEntry>& outline, QString* error)
{
    m_uses.resize(std::max(m_uses.size(), static_cast<std::size_t>(m_faces.size())));
    QByteArray fonts;
    for (int slot = 0; slot < m_faces.size(); ++slot) {
        // Faces without a noted glyph are not embedded. The names of the others keep their slot
        // number, as the page contents already use it.
        if (m_uses[static_cast<std::size_t>(slot)].empty())
            continue;
        const int object = reserve();
        if (!writeFont(slot, object, error))
            return std::nullopt;
        fonts.append("/F");
        appendInt(fonts, slot);
        fonts.append(' ');
        appendInt(fonts, object);
        fonts.append(" 0 R");
    }
    // All pages share this one dictionary, so font slots and image indexes mean the same on each
    // page.
    const int resources = reserve();
    begin(resources);
    m_out.append("<<");
    if (!fonts.isEmpty()) {
        m_out.append("/Font<<");
        m_out.append(fonts);
        m_out.append(">>");
    }
    if (!m_images.empty()) {
        m_out.append("/XObject<<");
        for (std::size_t i = 0; i < m_images.size(); ++i) {
            m_out.append("/Im");
            appendInt(m_out, static_cast<long long>(i));
            m_out.append(' ');
            appendInt(m_out, m_images[i]);
            m_out.append(" 0 R");
        }
        m_out.append(">>");
    }
    m_out.append(">>\n");
    end();

    std::vector<int> pageObjects;
    pageObjects.reserve(m_pages.size());
    for (const Page& p : m_pages) {
        const int object = reserve();
        pageObjects.push_back(object);
        begin(object);
        m_out.append("<</Type/Page/Parent ");
        appendInt(m_out, m_pagesObject);
        m_out.append(" 0 R/MediaBox[0 0 ");
        appendNumber(m_out, p.width);
        m_out.append(' ');
        appendNumber(m_out, p.height);
        m_out.append("]/Resources ");
        appendInt(m_out, resources);
        m_out.append(" 0 R/Contents[");
        for (std::size_t i = 0; i < p.contents.size(); ++i) {
            if (i)
                m_out.append(' ');
            appendInt(m_out, p.contents[i]);
            m_out.append(" 0 R");
        }
        m_out.append("]>>\n");
        end();
    }
    begin(m_pagesObject);
    m_out.append("<</Type/Pages/Count ");
    appendInt(m_out, static_cast<long long>(m_pages.size()));
    m_out.append("/Kids[");
    for (std::size_t i = 0; i < pageObjects.size(); ++i) {
        if (i)
            m_out.append(' ');
        appendInt(m_out, pageObjects[i]);
        m_out.append(" 0 R");
    }
    m_out.append("]>>\n");
    end();

    // The outline: each entry under the nearest entry before it of a lower level.
    int outlineRoot = 0;
    if (!outline.empty()) {
        outlineRoot = reserve();
        const std::size_t n = outline.size();
        std::vector<int> objects(n);
        std::vector<int> parent(n, -1);
        for (std::size_t i = 0; i < n; ++i)
            objects[i] = reserve();
        // The stack holds the chain of entries still open for children. Levels 1, 2, 2, 1 give the
        // parents -1, 0, 0, -1; a jump from 1 to 3 simply makes the deeper entry a child of the
        // first.
        std::vector<int> stack;
        for (std::size_t i = 0; i < n; ++i) {
            while (!stack.empty() && outline[static_cast<std::size_t>(stack.back())].level >= outline[i].level)
                stack.pop_back();
            parent[i] = stack.empty() ? -1 : stack.back();
            stack.push_back(static_cast<int>(i));
        }
        auto children = [&](int p) {
            std::vector<int> out;
            for (std::size_t i = 0; i < n; ++i)
                if (parent[i] == p)
                    out.push_back(static_cast<int>(i));
            return out;
        };
        std::vector<int> descendants(n, 0);
        // A parent always comes before its children, so going backwards each count is complete
        // before it is added to the parent's.
        for (std::size_t i = n; i-- > 0;)
            if (parent[i] >= 0)
                descendants[static_cast<std::size_t>(parent[i])] += 1 + descendants[i];
        auto ref = [&](int object) {
            appendInt(m_out, object);
            m_out.append(" 0 R");
        };
        for (std::size_t i = 0; i < n; ++i) {
            const OutlineEntry& e = outline[i];
            const std::vector<int> siblings = children(parent[i]);
            const auto at = std::find(siblings.begin(), siblings.end(), static_cast<int>(i)) - siblings.begin();
            const std::vector<int> kids = children(static_cast<int>(i));
            begin(objects[i]);
            m_out.append("<</Title");
            m_out.append(textString(e.title));
            m_out.append("/Parent ");
            ref(parent[i] < 0 ? outlineRoot : objects[static_cast<std::size_t>(parent[i])]);
            if (at > 0) {
                m_out.append("/Prev ");
                ref(objects[static_cast<std::size_t>(siblings[static_cast<std::size_t>(at - 1)])]);
            }
            if (at + 1 < static_cast<std::ptrdiff_t>(siblings.size())) {
                m_out.append("/Next ");
                ref(objects[static_cast<std::size_t>(siblings[static_cast<std::size_t>(at + 1)])]);
            }
            if (!kids.empty()) {
                m_out.append("/First ");
                ref(objects[static_cast<std::size_t>(kids.front())]);
                m_out.append("/Last ");
                ref(objects[static_cast<std::size_t>(kids.back())]);
                m_out.append("/Count ");
                // A positive count shows the entry opened and covers all its descendants, not just
                // its children. With everything open, the root's count below is the number of
                // entries.
                appendInt(m_out, descendants[i]);
            }
            m_out.append("/Dest[");
            // A page number out of range leads to the nearest page, which presumes that the
            // document has at least one.
            ref(pageObjects[static_cast<std::size_t>(std::clamp<int>(e.page, 0, static_cast<int>(pageObjects.size()) - 1))]);
            m_out.append("/XYZ ");
            appendNumber(m_out, e.x);
            m_out.append(' ');
            // Unlike the drawing calls, a destination is in page coordinates with y upwards, so it
            // is written without a change of sign. The closing 0 leaves the viewer's zoom as it
            // is.
            appendNumber(m_out, e.y);
            m_out.append(" 0]>>\n");
            end();
        }
        // Never empty, because the first entry has nothing before it to be its parent.
        const std::vector<int> top = children(-1);
        begin(outlineRoot);
        m_out.append("<</Type/Outlines/First ");
        ref(objects[static_cast<std::size_t>(top.front())]);
        m_out.append("/Last ");
        ref(objects[static_cast<std::size_t>(top.back())]);
        m_out.append("/Count ");
        appendInt(m_out, static_cast<long long>(n));
        m_out.append(">>\n");
        end();
    }

    const int catalog = reserve();
    begin(catalog);
    m_out.append("<</Type/Catalog/Pages ");
    appendInt(m_out, m_pagesObject);
    m_out.append(" 0 R");
    if (outlineRoot) {
        m_out.append("/Outlines ");
        appendInt(m_out, outlineRoot);
        m_out.append(" 0 R");
    }
    m_out.append(">>\n");
    end();
    const int info = reserve();
    begin(info);
    m_out.append("<</Producer(Norvado)");
    if (!title.isEmpty()) {
        m_out.append("/Title");
        m_out.append(textString(title));
    }
    m_out.append(">>\n");
    end();

    // Taken before the table is written, since startxref must point at the word "xref" itself.
    const qint64 xref = m_out.size();
    m_out.append("xref\n0 ");
    appendInt(m_out, static_cast<long long>(m_offsets.size()));
    m_out.append("\n0000000000 65535 f \n");
    char entry[32];
    for (std::size_t i = 1; i < m_offsets.size(); ++i) {
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(std::max<qint64>(m_offsets[i], 0)));
        // Each entry must be exactly 20 bytes, as readers find an object's entry by multiplying:
        // ten digits, a space, five digits, a space, the letter, a space and a line break.
        m_out.append(entry, 20);
    }
    m_out.append("trailer\n<</Size ");
    appendInt(m_out, static_cast<long long>(m_offsets.size()));
    m_out.append("/Root ");
    appendInt(m_out, catalog);
    m_out.append(" 0 R/Info ");
    appendInt(m_out, info);
    m_out.append(" 0 R>>\nstartxref\n");
    appendInt(m_out, xref);
    m_out.append("\n%%EOF\n");
    return std::move(m_out);
}

}  // namespace nv::pdf
