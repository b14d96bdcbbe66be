#pragma once

#include <QtGlobal>

namespace nv {

// The six colours (ARGB) of the A4 documents, filled from the settings store at start and
// changed by the invoice settings screen.
struct PrintColors {
    quint32 globalBusinessNameColor = 0xFF0277BD;
    quint32 globalBusinessDescriptionColor = 0xFF03A9F4;
    quint32 globalPdfTitleColor = 0xFF424242;
    quint32 globalPdfNormalColor = 0xFF424242;
    quint32 globalPdfBorderLineColor = 0xFF9E9E9E;
    quint32 globalPdfTableHeaderColor = 0xFFB3E5FC;

    static PrintColors& instance()
    {
        static PrintColors colors;
        return colors;
    }
};

}  // namespace nv
