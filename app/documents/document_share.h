#pragma once

#include "documents/core/document_failure.h"

#include <QByteArray>
#include <QString>

class QWidget;

namespace nv {

// "The PDF could not be made: <reason>" in the language of the screens.
QString pdfFailureText(const DocumentFailure& reason);

// Where shared documents are written: the user's documents folder.
QString documentFolder();

// Writes `bytes` under `fileName` (a bare file name) in the documents folder, replacing a file
// of that name, and opens the share sheet for it over `context`, or over the program's window
// when the screen has gone. False, with the reason in `why`, when the file cannot be written.
bool shareDocument(QWidget* context, const QString& fileName, const QByteArray& bytes, DocumentFailure* why);

}  // namespace nv
