#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace nv::pdf {

// One TrueType face: its bytes, what the layout measures, and HarfBuzz's handle for shaping
// and subsetting. Made once and then only read.
class FontFace {
public:
    // Nothing, with the reason in `error`, when the bytes are no TrueType font with outlines.
    static std::shared_ptr<const FontFace> fromBytes(const QByteArray& bytes, QString* error);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Metrics in thousandths of the em.
    struct Metrics {
        double ascent = 0;
        double descent = 0;  // positive, below the baseline
        double capHeight = 0;
        double underlinePosition = 0;  // negative, below the baseline
        double underlineThickness = 0;
        double italicAngle = 0;
        std::array<double, 4> box{};  // left, bottom, right, top
        bool fixedPitch = false;
        bool serif = false;
    };

    const Metrics& metrics() const { return m_metrics; }
    // The name the face gives itself, letters, digits and "-" only.
    const QByteArray& postScriptName() const { return m_postScriptName; }
    int glyphCount() const { return static_cast<int>(m_advances.size()); }
    int unitsPerEm() const { return m_upem; }
    hb_font_t* hbFont() const { return m_font; }

    // The face's glyph of a character; 0 when it has none.
    quint16 glyph(char32_t c) const
    {
        if (c < m_fast.size())
            return m_fast[c];
        return lookup(c);
    }
    // Thousandths of the em.
    float advance(quint16 glyph) const { return glyph < m_advances.size() ? m_advances[glyph] : 0.f; }

    // A TrueType file with the outlines of `glyphs` only (glyph numbers kept, hinting and
    // layout tables left out); nothing when the subsetter fails.
    std::optional<QByteArray> subset(const std::vector<quint16>& glyphs) const;

private:
    FontFace() = default;
    quint16 lookup(char32_t c) const;

    QByteArray m_bytes;
    hb_blob_t* m_blob = nullptr;
    hb_face_t* m_face = nullptr;
    hb_font_t* m_font = nullptr;
    Metrics m_metrics;
    int m_upem = 1000;
    QByteArray m_postScriptName;
    std::vector<float> m_advances;
    std::array<quint16, 0x800> m_fast{};
};

using FacePtr = std::shared_ptr<const FontFace>;

struct FontFamily {
    FacePtr regular;
    FacePtr bold;
    const FacePtr& face(bool isBold) const { return isBold && bold ? bold : regular; }
};

// The faces of a document: Latin text in `latin`, Arabic runs in `arabic`; a character that
// one lacks is taken from the other.
struct FontSet {
    FontFamily latin;
    FontFamily arabic;

    // Noto Sans and Noto Naskh Arabic, regular and bold, shipped with the program; loaded once.
    // Nothing, with the reason in `error`, when one cannot be read.
    static std::optional<FontSet> standard(QString* error);
};

}  // namespace nv::pdf
