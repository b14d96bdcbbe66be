#pragma once

#include <QRgb>

namespace nv {

// The six colours (ARGB) of the A4 documents, filled from the settings store at start and
// changed by the invoice settings screen.
struct PrintColors {
    QRgb globalBusinessNameColor = 0xFF0277BD;
    QRgb globalBusinessDescriptionColor = 0xFF03A9F4;
    QRgb globalPdfTitleColor = 0xFF424242;
    QRgb globalPdfNormalColor = 0xFF424242;
    QRgb globalPdfBorderLineColor = 0xFF9E9E9E;
    QRgb globalPdfTableHeaderColor = 0xFFB3E5FC;

    static PrintColors& instance()
    {
        static PrintColors colors;
        return colors;
    }
};

}  // namespace nv
