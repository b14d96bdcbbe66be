#pragma once

#include <QtGlobal>

namespace nv {

// The colours of printed documents (ARGB), read from the settings store at start.
struct PrintColors {
    quint32 businessName = 0xFF0277BD;
    quint32 businessDescription = 0xFF03A9F4;
    quint32 pdfTitle = 0xFF424242;
    quint32 pdfNormal = 0xFF424242;
    quint32 pdfBorderLine = 0xFF9E9E9E;
    quint32 pdfTableHeaderCell = 0xFFB3E5FC;

    static PrintColors& instance()
    {
        static PrintColors colors;
        return colors;
    }
};

}  // namespace nv
