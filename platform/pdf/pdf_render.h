#pragma once

#include "platform/pdf/document.h"
#include "platform/pdf/font_face.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace nv::pdf {

struct RenderResult {
    enum class Error : quint8 { None, Fonts, Image, QrCode, TooManyPages, Writer };

    QByteArray bytes;
    int pageCount = 0;
    Error error = Error::None;
    QString message;  // English, for the log and the user's notice

    bool ok() const { return error == Error::None; }
};

// Lays the document out and writes it as a PDF file, every text in the faces of `fonts`. A
// document that needs more pages than it allows, an image that cannot be read or a font that
// cannot be embedded gives no bytes, only the error.
RenderResult render(const Document& document, const FontSet& fonts);
// The same in the faces shipped with the program.
RenderResult render(const Document& document);

// The width of `text` on one line in `style`, in the faces shipped with the program; 0 when
// they cannot be loaded.
double textWidth(const QString& text, const TextStyle& style);

// `widths` narrowed to add up to `total`, the widest first: every width above one common cap is
// cut to it, the narrower ones stay. As they are when they add up to no more.
std::vector<double> narrowedWidths(std::vector<double> widths, double total);

}  // namespace nv::pdf
