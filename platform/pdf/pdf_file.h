#pragma once

#include "platform/pdf/document.h"
#include "platform/pdf/text_shaper.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The file side of the writer: content streams, and the objects of a PDF file (pages, fonts
// embedded as subsets with their map back to Unicode, images, the outline).
namespace nv::pdf {

// Appends `v` with at most `places` decimals, without trailing zeros.
void appendNumber(QByteArray& out, double v, int places = 2);

// Flate, as a PDF stream takes it.
QByteArray deflate(const QByteArray& data);

// What a face of the document has drawn: the glyphs, and the text each stands for.
class FaceUse {
public:
    void note(quint16 glyph, QStringView text);
    bool used(quint16 glyph) const { return glyph < m_used.size() && m_used[glyph]; }
    std::vector<quint16> glyphs() const;
    const QString& text(quint16 glyph) const { return m_text[glyph]; }
    bool empty() const { return m_count == 0; }

private:
    std::vector<bool> m_used;
    std::vector<QString> m_text;
    int m_count = 0;
};

struct PlacedGlyph {
    quint16 glyph;
    float advance;  // where the next glyph starts, in points
    float xOffset;
    float yOffset;
    int textStart;  // the characters it stands for in the text handed with it
    int textLength;
};

// Drawing operations of one content stream. Coordinates run from the top left of the page,
// y downwards; the stream is written for a page whose matrix turns them into PDF space.
class ContentStream {
public:
    ContentStream(QByteArray& out, const FaceTable& faces, std::vector<FaceUse>& uses);

    void glyphs(int faceSlot, float size, Color color, float x, float baseline, const PlacedGlyph* glyphs, int count,
                const QString& text);
    void fillRect(double x, double y, double w, double h, Color color);
    // Queued and stroked together with the lines of the same width and colour.
    void line(double x1, double y1, double x2, double y2, double width, Color color);
    void image(int index, double x, double y, double w, double h);
    // Ends the open text object and strokes queued lines.
    void flush();

private:
    void endText();
    void strokeQueued();
    void setFill(Color c);

    QByteArray& m_out;
    const FaceTable& m_faces;
    std::vector<FaceUse>& m_uses;
    bool m_inText = false;
    double m_lineX = 0;
    double m_lineY = 0;
    int m_font = -1;
    float m_size = 0;
    std::optional<Color> m_fill;
    std::optional<Color> m_stroke;
    double m_lineWidth = -1;
    QByteArray m_path;
    double m_pathWidth = 0;
    Color m_pathColor;
};

// An image ready for the file: JPEG bytes as they are, or 8-bit samples to be compressed.
struct ImageData {
    int width = 0;
    int height = 0;
    int components = 3;  // 1 grey, 3 RGB
    bool jpeg = false;
    QByteArray samples;  // the JPEG file, or width × height × components bytes
    QByteArray alpha;    // width × height bytes, empty when opaque
};

struct OutlineEntry {
    int level = 1;
    QString title;
    int page = 0;  // from 0
    double x = 0;  // in the page's PDF space
    double y = 0;
};

class PdfFile {
public:
    explicit PdfFile(const FaceTable& faces);

    std::vector<FaceUse>& uses() { return m_uses; }
    // Writes the image at once; its number for ContentStream::image.
    int addImage(const ImageData& image);
    // Writes a content stream at once; its object number.
    int addContent(const QByteArray& content);
    void addPage(double width, double height, std::vector<int> contents);

    // The finished file; nothing, with the reason, when a font cannot be subset.
    std::optional<QByteArray> finish(const QString& title, const std::vector<OutlineEntry>& outline, QString* error);

private:
    int reserve();
    void begin(int object);
    void end();
    void stream(int object, const QByteArray& dictionary, const QByteArray& data, bool compress);
    bool writeFont(int slot, int fontObject, QString* error);

    struct Page {
        double width;
        double height;
        std::vector<int> contents;
    };

    const FaceTable& m_faces;
    std::vector<FaceUse> m_uses;
    QByteArray m_out;
    std::vector<qint64> m_offsets;
    std::vector<int> m_images;
    std::vector<Page> m_pages;
    int m_pagesObject = 0;
};

}  // namespace nv::pdf
