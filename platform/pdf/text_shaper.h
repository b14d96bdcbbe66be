#pragma once

#include "platform/pdf/document.h"
#include "platform/pdf/font_face.h"

#include <QString>

#include <vector>

struct hb_buffer_t;

namespace nv::pdf {

// The faces one document uses, numbered in the order of first use.
class FaceTable {
public:
    explicit FaceTable(const FontSet& fonts);

    const FontSet& fonts() const { return m_fonts; }
    // The slot of a face of the set.
    int slot(const FontFace* face);
    const FontFace* face(int slot) const { return m_faces[static_cast<std::size_t>(slot)]; }
    int size() const { return static_cast<int>(m_faces.size()); }

private:
    FontSet m_fonts;
    std::vector<const FontFace*> m_faces;
};

struct ShapedGlyph {
    quint16 glyph;
    float advance;  // points
    float xOffset;
    float yOffset;
    int cluster;     // the text position its cluster starts at
    int textLength;  // the characters it stands for from there; 0 for the other glyphs of a cluster
};

// One piece of a paragraph in one style, face and embedding level.
struct TextRun {
    int start = 0;
    int end = 0;
    int span = 0;
    int face = 0;  // slot in the face table
    quint8 level = 0;
    float size = 0;
    // Shaped by HarfBuzz: the glyphs in visual order. Otherwise each character is one glyph of
    // ShapedText::glyphs.
    bool shaped = false;
    std::vector<ShapedGlyph> glyphs;
};

// A paragraph's text measured in its styles: what lines are broken and drawn from.
struct ShapedText {
    QString text;
    std::vector<float> advances;  // per UTF-16 unit; a cluster's advance on its first unit
    std::vector<quint16> glyphs;  // per unit, for runs that are not shaped; 0xffff draws nothing
    std::vector<quint8> levels;
    std::vector<bool> clusterStart;
    std::vector<TextRun> runs;
    std::vector<int> spanStart;  // text position of each span
    int baseLevel = 0;
    bool bidi = false;
};

struct TextLine {
    int start = 0;
    int end = 0;      // past the last unit, trailing blanks included
    float width = 0;  // without the trailing blanks
    float ascent = 0;
    float descent = 0;
    bool last = false;  // last of the paragraph or before a forced break
};

class TextShaper {
public:
    explicit TextShaper(FaceTable& faces);
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // The text runs in the direction of its first letter of a strong direction (an Arabic name
    // right to left, an English label left to right), left to right when it has none (a phone
    // number, an amount); the document's direction places the lines only.
    void shape(const std::vector<Span>& spans, ShapedText& out);
    // The width of the text on one line, blanks at its end left out.
    float naturalWidth(const std::vector<Span>& spans);

    // Greedy line breaking at blanks, within `width`; a word wider than the line breaks after
    // its last "/" or "@" that fits, else after its last other separator ("-", "_", ".", ":",
    // ","), or, without one, into lines of even width. At most `maxLines` lines when above 0.
    static void breakLines(const ShapedText& text, float width, int maxLines, std::vector<TextLine>& lines);
    void lineMetrics(const ShapedText& text, TextLine& line) const;

    FaceTable& faces() { return m_faces; }

private:
    const FontFace* faceFor(char32_t c, bool bold, const FontFace* previous) const;
    void shapeRun(ShapedText& text, TextRun& run);

    FaceTable& m_faces;
    hb_buffer_t* m_buffer;
};

}  // namespace nv::pdf
