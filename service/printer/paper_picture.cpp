#include "service/printer/paper_picture.h"

#include "platform/escpos/escpos_reader.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace nv::service {
namespace {

constexpr int fontAWidth = 12;
constexpr int fontAHeight = 24;
constexpr int fontBWidth = 9;
constexpr int fontBHeight = 17;
constexpr int margin = 8;

int cellWidth(const EscPosStyle& style)
{
    return (style.fontB ? fontBWidth : fontAWidth) * style.width;
}
int cellHeight(const EscPosStyle& style)
{
    return (style.fontB ? fontBHeight : fontAHeight) * style.height + 6;
}

int paperDots(const QList<EscPosElement>& elements)
{
    for (const EscPosElement& e : elements) {
        if (e.kind == EscPosElement::Kind::Text && e.text.size() * cellWidth(e.style) > 384)
            return 576;
        if (e.kind == EscPosElement::Kind::Image && e.imageWidth > 384)
            return 576;
    }
    return 384;
}

struct QrModules {
    int width = 0;
    QByteArray dark;
};

QrModules encode(const QString& payload, char level)
{
    const QByteArray data = payload.toLatin1();
    const QRecLevel rec = level == 'M' ? QR_ECLEVEL_M : level == 'Q' ? QR_ECLEVEL_Q : level == 'H' ? QR_ECLEVEL_H : QR_ECLEVEL_L;
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0, rec),
        &QRcode_free);
    QrModules modules;
    if (!code)
        return modules;
    modules.width = code->width;
    for (int i = 0; i < code->width * code->width; ++i)
        modules.dark += (code->data[i] & 1) ? '\1' : '\0';
    return modules;
}

// Lines as the printer wraps them.
QStringList wrapped(const QString& text, int perLine)
{
    QStringList lines;
    if (perLine <= 0 || text.size() <= perLine)
        return {text};
    for (qsizetype at = 0; at < text.size(); at += perLine)
        lines << text.mid(at, perLine);
    return lines;
}

int offsetFor(EscPosStyle::Align align, int used, int paper)
{
    if (align == EscPosStyle::Align::Centre)
        return qMax(0, (paper - used) / 2);
    if (align == EscPosStyle::Align::Right)
        return qMax(0, paper - used);
    return 0;
}

class Paper {
public:
    Paper(int dots, bool draw, QPainter* painter)
        : m_dots(dots)
        , m_draw(draw)
        , m_painter(painter)
    {
    }
    int height() const { return m_y; }

    void lay(const QList<EscPosElement>& elements)
    {
        for (const EscPosElement& e : elements) {
            switch (e.kind) {
            case EscPosElement::Kind::Text:
                text(e);
                break;
            case EscPosElement::Kind::Feed:
                m_y += e.count * (fontAHeight + 6);
                break;
            case EscPosElement::Kind::Cut:
                if (m_draw) {
                    m_painter->setPen(QPen(Qt::gray, 1, Qt::DashLine));
                    m_painter->drawLine(0, margin + m_y + 4, m_dots + 2 * margin, margin + m_y + 4);
                }
                m_y += 10;
                break;
            case EscPosElement::Kind::Qr:
                qr(e);
                break;
            case EscPosElement::Kind::Image:
                image(e.imageWidth, e.dots, 1, EscPosStyle::Align::Centre);
                break;
            case EscPosElement::Kind::Reset:
            case EscPosElement::Kind::Unknown:
                break;
            }
        }
    }

private:
    void text(const EscPosElement& e)
    {
        const int cw = cellWidth(e.style);
        const int ch = cellHeight(e.style);
        for (const QString& line : wrapped(e.text, m_dots / cw)) {
            if (m_draw && !line.isEmpty()) {
                QFont font(QStringLiteral("DejaVu Sans Mono"));
                font.setStyleHint(QFont::Monospace);
                font.setPixelSize((e.style.fontB ? fontBHeight : fontAHeight) - 4);
                font.setBold(e.style.bold);
                m_painter->save();
                m_painter->setPen(Qt::black);
                m_painter->setFont(font);
                const int x0 = margin + offsetFor(e.style.align, static_cast<int>(line.size()) * cw, m_dots);
                m_painter->translate(x0, margin + m_y);
                m_painter->scale(e.style.width, e.style.height);
                const int base = QFontMetrics(font).ascent() + 1;
                const int unit = e.style.fontB ? fontBWidth : fontAWidth;
                for (qsizetype i = 0; i < line.size(); ++i)
                    m_painter->drawText(QRect(static_cast<int>(i) * unit, 0, unit, base + 8), Qt::AlignHCenter | Qt::AlignTop,
                                        QString(line[i]));
                m_painter->restore();
            }
            m_y += ch;
        }
    }

    void qr(const EscPosElement& e)
    {
        const QrModules modules = encode(e.text, e.qrLevel);
        if (modules.width == 0) {
            EscPosElement note = e;
            note.kind = EscPosElement::Kind::Text;
            note.text = QStringLiteral("[QR code that cannot be drawn]");
            text(note);
            return;
        }
        image(modules.width, modules.dark, qMax(1, e.count), e.style.align);
        m_y += 4;
    }

    void image(int width, const QByteArray& dots, int scale, EscPosStyle::Align align)
    {
        const int rows = static_cast<int>(dots.size()) / qMax(1, width);
        const int x0 = margin + offsetFor(align, width * scale, m_dots);
        if (m_draw) {
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < width; ++c)
                    if (dots[r * width + c])
                        m_painter->fillRect(x0 + c * scale, margin + m_y + r * scale, scale, scale, Qt::black);
        }
        m_y += rows * scale;
    }

    int m_dots;
    bool m_draw;
    QPainter* m_painter;
    int m_y = 0;
};

}  // namespace

QImage paperPicture(const QByteArray& bytes)
{
    const QList<EscPosElement> elements = readEscPos(bytes);
    const int dots = paperDots(elements);
    Paper measure(dots, false, nullptr);
    measure.lay(elements);
    QImage picture(dots + 2 * margin, measure.height() + 2 * margin, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Paper paper(dots, true, &painter);
    paper.lay(elements);
    return picture;
}

}  // namespace nv::service
