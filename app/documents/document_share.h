#pragma once

#include "platform/pdf/pdf_render.h"

#include <QByteArray>
#include <QString>

class QWidget;

namespace nv {

// Why a document could not be made, in English and Arabic.
struct DocumentFailure {
    QString english;
    QString arabic;

    static DocumentFailure of(const pdf::RenderResult& result);
};

// "The PDF could not be made: <reason>" in the language of the screens.
QString pdfFailureText(const DocumentFailure& reason);

// Where shared documents are written: the user's documents folder.
QString documentFolder();

// Writes `bytes` under `fileName` (a bare file name) in the documents folder, replacing a file
// of that name, and opens the share sheet for it over `context`, or over the program's window
// when the screen has gone. False, with the reason in `why`, when the file cannot be written.
bool shareDocument(QWidget* context, const QString& fileName, const QByteArray& bytes, DocumentFailure* why);

}  // namespace nv
