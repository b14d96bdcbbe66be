/*
 * Saves a finished document in the user's documents folder and opens the share dialog on the saved
 * file. A failure is reported by the return value and, if the caller passed a place for it, a
 * reason in English and Arabic that pdfFailureText can turn into a message.
 */
#include "documents/document_share.h"

#include "shell/global/dialogs/share_dialog.h"
#include "shell/l10n/app_localizations.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace nv {

QString pdfFailureText(const DocumentFailure& reason)
{
    return L10n::pick(QStringLiteral("The PDF could not be made: ") + reason.english,
                      QStringLiteral("تعذر إنشاء ملف PDF: ") + reason.arabic);
}

QString documentFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool shareDocument(QWidget* context, const QString& fileName, const QByteArray& bytes, DocumentFailure* why)
{
    const DocumentFailure cannotWrite{QStringLiteral("the file could not be written"), QStringLiteral("تعذرت كتابة الملف")};
    // The names are the program's own; one that would leave the folder is refused all the same.
    if (fileName.isEmpty() || QFileInfo(fileName).fileName() != fileName || fileName.contains(QLatin1String(".."))
        || fileName.contains(QLatin1Char('\\')) || fileName.contains(QLatin1Char(':'))) {
        if (why)
            *why = cannotWrite;
        return false;
    }
    const QString folder = documentFolder();
    QSaveFile file(QDir(folder).filePath(fileName));
    // The order matters: the folder must exist before the file is opened, and QSaveFile replaces
    // an existing file only at commit, so a failed or short write leaves the earlier one
    // untouched.
    if (folder.isEmpty() || !QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        if (why)
            *why = cannotWrite;
        return false;
    }
    ShareDialog::open(context, file.fileName());
    return true;
}

}  // namespace nv
