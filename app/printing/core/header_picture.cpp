/*
 * Turns a picture file into a JPEG of exactly the asked size inside the support folder's logo
 * folder, and supplies the notices for a failure. Data runs one way: decode, stretch, flatten onto
 * white, encode, commit. The first step that fails ends the run, and the result then carries a
 * developer's message instead of a path.
 */
#include "printing/core/header_picture.h"

#include "platform/ids/time_ordered_id.h"
#include "shell/global/program_settings.h"
#include "shell/l10n/app_localizations.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace nv {

QString HeaderPicture::folderText()
{
    return QDir::fromNativeSeparators(ProgramSettings::instance().supportFolder()) + QStringLiteral("/header_logo/");
}

HeaderPicture::Result HeaderPicture::prepare(const QString& pickedFile, QSize size)
{
    // The outcome starts as NotWritten, so the later early returns set only the problem; just the
    // decoding failure needs its own outcome.
    Result result;
    QImageReader reader(pickedFile);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        result.outcome = Outcome::Unreadable;
        result.problem = reader.errorString();
        return result;
    }
    // The aspect ratio is given up: a 1000x1000 picture prepared as a 420x120 logo is squeezed to
    // that shape, not cropped or padded.
    const QImage scaled = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // JPEG has no transparency: what is see-through lies on white paper.
    QImage resized(size, QImage::Format_RGB32);
    resized.fill(Qt::white);
    {
        QPainter painter(&resized);
        painter.drawImage(0, 0, scaled);
    }

    const QString folder = folderText();
    if (!QDir().mkpath(folder)) {
        result.problem = QStringLiteral("cannot create %1").arg(folder);
        return result;
    }
    const QString path = folder + ids::next64(ids::Case::Lower) + QStringLiteral(".jpg");
    // QSaveFile writes to a temporary file and puts it at the path on commit, so a return before
    // that leaves no half-written picture there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.problem = file.errorString();
        return result;
    }
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(100);
    writer.setProgressiveScanWrite(false);
    if (!writer.write(resized)) {
        result.problem = writer.errorString();
        return result;
    }
    if (!file.commit()) {
        result.problem = file.errorString();
        return result;
    }
    result.outcome = Outcome::Written;
    result.path = path;
    return result;
}

QString HeaderPicture::unreadableNotice()
{
    return L10n::pick(QStringLiteral("The picture could not be read"), QStringLiteral("تعذرت قراءة الصورة"));
}

QString HeaderPicture::notWrittenNotice()
{
    return L10n::pick(QStringLiteral("The picture could not be saved"), QStringLiteral("تعذر حفظ الصورة"));
}

}  // namespace nv
