#include "platform/escpos/escpos_decoder.h"

#include "platform/escpos/escpos_reader.h"

#include <QStringList>

namespace nv {
namespace {

QString marks(const EscPosStyle& style)
{
    QStringList list;
    if (style.align == EscPosStyle::Align::Centre)
        list << QStringLiteral("centre");
    else if (style.align == EscPosStyle::Align::Right)
        list << QStringLiteral("right");
    if (style.bold)
        list << QStringLiteral("bold");
    if (style.width != 1 || style.height != 1)
        list << QStringLiteral("w%1h%2").arg(style.width).arg(style.height);
    if (style.fontB)
        list << QStringLiteral("fontB");
    return list.isEmpty() ? QString() : QLatin1Char('[') + list.join(QLatin1Char(' ')) + QStringLiteral("] ");
}

}  // namespace

QString decodeEscPos(const QByteArray& bytes)
{
    QStringList lines;
    for (const EscPosElement& element : readEscPos(bytes)) {
        switch (element.kind) {
        case EscPosElement::Kind::Text:
            lines << (element.text.isEmpty() ? QString() : marks(element.style) + element.text);
            break;
        case EscPosElement::Kind::Feed:
            lines << QStringLiteral("[feed %1]").arg(element.count);
            break;
        case EscPosElement::Kind::Cut:
            lines << (element.count ? QStringLiteral("[cut partial]") : QStringLiteral("[cut]"));
            break;
        case EscPosElement::Kind::Qr:
            lines << QStringLiteral("[qr %1 %2] ").arg(element.count).arg(QLatin1Char(element.qrLevel)) + element.text;
            break;
        case EscPosElement::Kind::Image:
            lines << QStringLiteral("[image %1x%2]").arg(element.imageWidth).arg(element.dots.size() / qMax(1, element.imageWidth));
            break;
        case EscPosElement::Kind::Reset:
            break;
        case EscPosElement::Kind::Unknown:
            lines << QStringLiteral("[bytes %1]").arg(QString::fromLatin1(element.raw.toHex(' ')));
            break;
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace nv
