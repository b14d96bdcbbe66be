#pragma once

#include "platform/pdf/document.h"
#include "platform/pdf/font_face.h"

#include <QByteArray>
#include <QString>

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

}  // namespace nv::pdf
