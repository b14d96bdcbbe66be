#pragma once

#include <QRgb>

namespace nv {

// The colours of printed documents (ARGB), read from the settings store at start.
struct PrintColors {
    QRgb businessName = 0xFF0277BD;
    QRgb businessDescription = 0xFF03A9F4;
    QRgb pdfTitle = 0xFF424242;
    QRgb pdfNormal = 0xFF424242;
    QRgb pdfBorderLine = 0xFF9E9E9E;
    QRgb pdfTableHeaderCell = 0xFFB3E5FC;

    static PrintColors& instance()
    {
        static PrintColors colors;
        return colors;
    }
};

}  // namespace nv
