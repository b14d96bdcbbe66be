/*
 * Reads TrueType fonts through HarfBuzz, measures them in thousandths of the em and cuts them down
 * to chosen glyphs. fromBytes first rejects unfit data, then sets up the HarfBuzz font, and only
 * then fills the metrics, advances and character table that depend on it; callers receive the
 * finished face as const. FontSet::standard takes the four shipped faces from the program's
 * resources through the same path, once per process, and returns copies of the set that share
 * those faces.
 */
#include "platform/pdf/font_face.h"

#include <QResource>

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <cmath>

namespace nv::pdf {

namespace {

// Font tables are big-endian. The casts to quint8 keep a negative char from spreading its sign
// into the other byte: FF 38 gives -200.
qint16 int16At(const char* p) { return static_cast<qint16>((static_cast<quint8>(p[0]) << 8) | static_cast<quint8>(p[1])); }
quint32 uint32At(const char* p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8) | quint8(p[3]);
}

// A table of the face, empty when it has none.
QByteArray table(hb_face_t* face, hb_tag_t tag)
{
    // The reference taken here must be given back, so the bytes are copied out before the blob is
    // released.
    hb_blob_t* blob = hb_face_reference_table(face, tag);
    unsigned int length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    QByteArray out(data, static_cast<qsizetype>(length));
    hb_blob_destroy(blob);
    return out;
}

}  // namespace

FontFace::~FontFace()
{
    // This body runs before the members are destroyed, so the bytes that the blob points into are
    // still there.
    hb_font_destroy(m_font);
    hb_face_destroy(m_face);
    hb_blob_destroy(m_blob);
}

std::shared_ptr<const FontFace> FontFace::fromBytes(const QByteArray& bytes, QString* error)
{
    std::shared_ptr<FontFace> f(new FontFace);
    f->m_bytes = bytes;
    // HarfBuzz reads the bytes in place, without a copy, so m_bytes must stay unchanged as long as
    // the blob lives.
    f->m_blob = hb_blob_create(f->m_bytes.constData(), static_cast<unsigned int>(f->m_bytes.size()),
                               HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    f->m_face = hb_face_create(f->m_blob, 0);
    const unsigned int upem = hb_face_get_upem(f->m_face);
    const unsigned int glyphs = hb_face_get_glyph_count(f->m_face);
    const QByteArray head = table(f->m_face, HB_TAG('h', 'e', 'a', 'd'));
    // The length check also covers the reads from `head` further down. Fonts with CFF outlines
    // have no glyf table and are turned away here.
    if (glyphs == 0 || upem == 0 || head.size() < 54 || table(f->m_face, HB_TAG('g', 'l', 'y', 'f')).isEmpty()) {
        if (error)
            *error = QStringLiteral("not a TrueType font");
        return nullptr;
    }
    f->m_upem = static_cast<int>(upem);
    f->m_font = hb_font_create(f->m_face);
    // With the scale equal to the units per em, HarfBuzz answers in the font's own units. At 2048
    // units per em, an advance of 1024 becomes 500 thousandths.
    hb_font_set_scale(f->m_font, static_cast<int>(upem), static_cast<int>(upem));
    hb_ot_font_set_funcs(f->m_font);

    const double toThousandths = 1000.0 / upem;
    auto position = [&](hb_ot_metrics_tag_t tag, double fallback) {
        hb_position_t v = 0;
        return hb_ot_metrics_get_position(f->m_font, tag, &v) ? v * toThousandths : fallback;
    };
    Metrics& m = f->m_metrics;
    m.ascent = position(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, 800);
    // Fonts give the descender as a negative height; the sign is turned so that descent is a
    // positive depth, 200 when the font has no value.
    m.descent = -position(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, -200);
    m.capHeight = position(HB_OT_METRICS_TAG_CAP_HEIGHT, m.ascent * 0.9);
    m.underlinePosition = position(HB_OT_METRICS_TAG_UNDERLINE_OFFSET, -100);
    m.underlineThickness = position(HB_OT_METRICS_TAG_UNDERLINE_SIZE, 50);
    // The four corners xMin, yMin, xMax and yMax, two bytes each from offset 36.
    for (int i = 0; i < 4; ++i)
        m.box[static_cast<std::size_t>(i)] = int16At(head.constData() + 36 + 2 * i) * toThousandths;
    const QByteArray post = table(f->m_face, HB_TAG('p', 'o', 's', 't'));
    if (post.size() >= 16) {
        // A signed 16.16 fixed-point number: FFF40000 stands for -12 degrees. The size check above
        // covers this field and the pitch flag at offset 12.
        m.italicAngle = static_cast<qint32>(uint32At(post.constData() + 4)) / 65536.0;
        m.fixedPitch = uint32At(post.constData() + 12) != 0;
    }

    char name[128];
    unsigned int nameLength = sizeof name;
    hb_ot_name_get_utf8(f->m_face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &nameLength, name);
    // Only characters that need no escaping in a PDF name are kept: "Noto Sans-Bold" becomes
    // "NotoSans-Bold".
    for (unsigned int i = 0; i < nameLength; ++i) {
        const char c = name[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')
            f->m_postScriptName.append(c);
    }
    if (f->m_postScriptName.isEmpty())
        f->m_postScriptName = "Font";

    f->m_advances.resize(glyphs);
    for (unsigned int g = 0; g < glyphs; ++g) {
        // Kept to 1/100 of a thousandth, as the widths are written into the file.
        const double a = hb_font_get_glyph_h_advance(f->m_font, g) * toThousandths;
        f->m_advances[g] = static_cast<float>(std::round(a * 100.0) / 100.0);
    }
    // Must follow the font setup, because lookup asks m_font.
    for (char32_t c = 0; c < f->m_fast.size(); ++c)
        f->m_fast[c] = f->lookup(c);
    return f;
}

quint16 FontFace::lookup(char32_t c) const
{
    hb_codepoint_t g = 0;
    // Glyph numbers are held in 16 bits, so a larger one is treated like a missing character: 0,
    // the font's glyph for the undefined.
    if (!hb_font_get_nominal_glyph(m_font, c, &g) || g > 0xffff)
        return 0;
    return static_cast<quint16>(g);
}

std::optional<QByteArray> FontFace::subset(const std::vector<quint16>& glyphs) const
{
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input)
        return std::nullopt;
    // This set and the one for dropped tables belong to `input` and are released with it.
    hb_set_t* set = hb_subset_input_glyph_set(input);
    for (quint16 g : glyphs)
        hb_set_add(set, g);
    // Glyphs keep their numbers, so those in `glyphs` still name the same outlines in the smaller
    // font.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    // Without the layout tables the result can be drawn by glyph number but no longer shaped.
    for (hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                         HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H'),
                         HB_TAG('D', 'S', 'I', 'G'), HB_TAG('k', 'e', 'r', 'n'), HB_TAG('h', 'd', 'm', 'x'),
                         HB_TAG('V', 'D', 'M', 'X'), HB_TAG('L', 'T', 'S', 'H'), HB_TAG('g', 'a', 's', 'p')})
        hb_set_add(drop, tag);
    hb_face_t* result = hb_subset_or_fail(m_face, input);
    hb_subset_input_destroy(input);
    if (!result)
        return std::nullopt;
    hb_blob_t* blob = hb_face_reference_blob(result);
    unsigned int length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    QByteArray out(data, static_cast<qsizetype>(length));
    hb_blob_destroy(blob);
    hb_face_destroy(result);
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

namespace {

FacePtr shippedFace(const char* file, QString* error)
{
    // Stored uncompressed, so the face reads the program's own copy in place.
    QResource resource(QStringLiteral(":/nv/pdf/fonts/") + QLatin1String(file));
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) {
        if (error)
            *error = QStringLiteral("the font %1 is missing").arg(QLatin1String(file));
        return nullptr;
    }
    // Wraps the resource without copying it; the data is part of the program and outlives the
    // face.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size());
    QString reason;
    FacePtr face = FontFace::fromBytes(bytes, &reason);
    if (!face && error)
        *error = QStringLiteral("the font %1 cannot be read: %2").arg(QLatin1String(file), reason);
    return face;
}

}  // namespace

std::optional<FontSet> FontSet::standard(QString* error)
{
    struct Loaded {
        std::optional<FontSet> set;
        QString error;
    };
    // Initialised once, even with several threads calling. A failure is kept too: later calls
    // report the same error without trying again.
    static const Loaded loaded = [] {
        Loaded l;
        FontSet s;
        s.latin.regular = shippedFace("NotoSans-Regular.ttf", &l.error);
        // Each face is loaded only if the one before it was, so l.error keeps the first failure
        // and a bold Arabic face proves that all four are present.
        s.latin.bold = s.latin.regular ? shippedFace("NotoSans-Bold.ttf", &l.error) : nullptr;
        s.arabic.regular = s.latin.bold ? shippedFace("NotoNaskhArabic-Regular.ttf", &l.error) : nullptr;
        s.arabic.bold = s.arabic.regular ? shippedFace("NotoNaskhArabic-Bold.ttf", &l.error) : nullptr;
        if (s.arabic.bold)
            l.set = std::move(s);
        return l;
    }();
    if (!loaded.set && error)
        *error = loaded.error;
    return loaded.set;
}

}  // namespace nv::pdf
