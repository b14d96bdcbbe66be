/*
 * Builds the small dialog for a single file and carries out what its buttons ask. The dialog
 * reaches the system through a replaceable set of functions (`Desktop`), which the click handlers
 * look up at the moment of the click, so a set put in place later also serves a dialog already
 * open. Opening goes straight to that set, while printing and saving first ask it for a printer or
 * a path and then hand over to `printFile` and `saveCopy`. Those two report success as a bool, and
 * the handlers turn a failure into a warning toast and leave the dialog open.
 */
#include "shell/global/dialogs/share_dialog.h"

#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/l10n/app_localizations.h"
#include "shell/utils/modal_overlay.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

// One set for the whole program, filled from `systemDesktop` on first use. It is returned by
// reference so that `setDesktop` can assign over it.
ShareDialog::Desktop& desktop()
{
    static ShareDialog::Desktop d = ShareDialog::systemDesktop();
    return d;
}

QString t(const char* en, const char* ar) { return L10n::pick(QString::fromUtf8(en), QString::fromUtf8(ar)); }

// Goes by the first five bytes, whatever the file is called. A file that cannot be opened gives
// false too, so `printFile` sends it to `printImage`, where the read fails and false comes back.
bool isPdf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}

// Draws `page` as large as fits in the printable area, centred.
void drawFitted(QPainter& painter, QPrinter& printer, const QImage& page)
{
    // Only the width and height are used: the painter's origin is already the corner of the
    // printable area. A 1000 x 1000 image in an area of 2000 x 3000 becomes 2000 x 2000 and is
    // drawn at (0, 500).
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSize size = page.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
    painter.drawImage(target, page);
}

bool printPdf(const QString& path, QPrinter& printer)
{
    QPdfDocument document;
    // Checked before the painter begins, so a file that does not load or has no pages starts no
    // print job.
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() == 0)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Pages are drawn at no more than 300 dpi: a page at a printer's 1200 would take half a
    // gigabyte, and a receipt or invoice gains nothing from it.
    const qreal dotsPerPoint = qMin(printer.resolution(), 300) / 72.0;
    for (int i = 0; i < document.pageCount(); ++i) {
        // The painter begins on the first page, so a new one is asked for only between pages:
        // twice for a document of three.
        if (i > 0 && !printer.newPage())
            return false;
        // Page sizes are in points, 72 to the inch. A page of 595 x 842 points at 300 dpi is
        // rendered at 2479 x 3508 pixels, and `drawFitted` then enlarges it to the printer's own
        // resolution.
        const QSize pixels = (document.pagePointSize(i) * dotsPerPoint).toSize();
        QImage page = document.render(i, pixels);
        if (page.isNull())
            return false;
        drawFitted(painter, printer, page);
    }
    return painter.end();
}

bool printImage(const QString& path, QPrinter& printer)
{
    QImageReader reader(path);
    // Without this the reader would go by the file's extension first, and an image under the wrong
    // one could fail to load.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    drawFitted(painter, printer, image);
    return painter.end();
}

}  // namespace

ShareDialog::Desktop ShareDialog::systemDesktop()
{
    Desktop d;
    d.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    d.choosePrinter = [](QPrinter& printer, QWidget* parent) {
        // The dialog writes the user's choices into `printer`, which the caller then prints on.
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    d.chooseSavePath = [](QWidget* parent, const QString& suggested) {
        // Gives an empty string on cancel. The system dialog itself asks before an existing file
        // is chosen, so `saveCopy` replaces without asking again.
        return QFileDialog::getSaveFileName(parent, t("Save as…", "حفظ باسم…"), suggested);
    };
    return d;
}

// Replaces all three functions at once. Each must be set: calling an empty `std::function` throws
// when its button is pressed.
void ShareDialog::setDesktop(Desktop d)
{
    desktop() = std::move(d);
}

bool ShareDialog::printFile(const QString& filePath, QPrinter& printer)
{
    return isPdf(filePath) ? printPdf(filePath, printer) : printImage(filePath, printer);
}

bool ShareDialog::saveCopy(const QString& filePath, const QString& target)
{
    // Saving a file onto itself has nothing to copy, so it succeeds if the file is there.
    if (QFileInfo(filePath).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return QFileInfo::exists(filePath);
    QFile source(filePath);
    // Turns away an unreadable source before anything beside the target is touched.
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // Written beside the target first, so a failed copy leaves what was there.
    QFile::remove(target + QStringLiteral(".part"));
    // `QFile::copy` refuses an existing destination, which is why a leftover `.part` is removed
    // first.
    if (!source.copy(target + QStringLiteral(".part")))
        return false;
    // `QFile::rename` does not overwrite either, so the old file has to go before the finished
    // copy takes its name.
    QFile::remove(target);
    return QFile::rename(target + QStringLiteral(".part"), target);
}

DialogPanel* ShareDialog::open(QWidget* context, const QString& filePath)
{
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("shareDialog"));
    panel->setTitle(t("Share", "مشاركة"));
    QToolButton* close = panel->addCloseIcon();
    QObject::connect(close, &QToolButton::clicked, panel, [panel] { panel->dismiss(); });
    panel->setPanelWidth(360);

    const QFileInfo info(filePath);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* name = new QLabel(info.fileName(), body);
    name->setObjectName(QStringLiteral("shareFileName"));
    name->setStyleSheet(QStringLiteral("color: #546E7A;"));
    name->setAlignment(L10n::readingStart() | Qt::AlignVCenter);
    column->addWidget(name);

    const QString css = QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; border: 1px solid #CFD8DC;"
                                       " border-radius: 6px; background: white; color: #263238; }"
                                       "QPushButton:hover { background: #ECEFF1; }");
    // `role` becomes the object name by which a button can be found. The buttons stand in the
    // order of the calls below.
    auto add = [&](const char* role, const QString& text) {
        auto* b = new QPushButton(text, body);
        b->setObjectName(QString::fromLatin1(role));
        b->setStyleSheet(css);
        b->setCursor(Qt::PointingHandCursor);
        column->addWidget(b);
        return b;
    };
    QPushButton* openButton = add("shareOpen", t("Open", "فتح"));
    QPushButton* print = add("sharePrint", t("Print", "طباعة"));
    QPushButton* save = add("shareSaveAs", t("Save as…", "حفظ باسم…"));
    QPushButton* folder = add("shareShowInFolder", t("Show in folder", "إظهار في المجلد"));
    panel->addBody(body);

    // Captured by value in the handlers, which run after this function has returned. Being
    // absolute, it does not depend on the working directory at the time of the click.
    const QString path = info.absoluteFilePath();
    QObject::connect(openButton, &QPushButton::clicked, panel, [panel, path] {
        if (!desktop().openUrl(QUrl::fromLocalFile(path)))
            ShowToast::warning(panel, t("The file could not be opened", "تعذر فتح الملف"));
    });
    QObject::connect(folder, &QPushButton::clicked, panel, [panel, path] {
        // Opens the directory that holds the file: for `/a/b/r.pdf` that is `/a/b`.
        if (!desktop().openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath())))
            ShowToast::warning(panel, t("The folder could not be opened", "تعذر فتح المجلد"));
    });
    QObject::connect(print, &QPushButton::clicked, panel, [panel, path] {
        // Made anew for each click, so choices from an earlier print do not carry over. It lives
        // on the stack, so `choosePrinter` has to finish with it before returning.
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QFileInfo(path).fileName());
        if (!desktop().choosePrinter(printer, panel->window()))
            return;
        if (!printFile(path, printer))
            ShowToast::warning(panel, t("The file could not be printed", "تعذرت طباعة الملف"));
    });
    QObject::connect(save, &QPushButton::clicked, panel, [panel, path] {
        const QString suggested = QDir(QDir::homePath()).filePath(QFileInfo(path).fileName());
        const QString target = desktop().chooseSavePath(panel->window(), suggested);
        // An empty path means the user cancelled, which is no failure and shows no toast.
        if (target.isEmpty())
            return;
        if (saveCopy(path, target))
            ShowToast::info(panel, t("Saved", "تم الحفظ"));
        else
            ShowToast::warning(panel, t("The file could not be saved", "تعذر حفظ الملف"));
    });

    ModalOverlay::open(context, panel);
    return panel;
}

}  // namespace nv
