/*
 * Lets the user choose a picture file through a window-modal dialog, as a coroutine that waits
 * without blocking the event loop. Callers reach it through ImagePicker::current(), which prefers
 * a picker put in place with setCurrent() and otherwise uses the desktop one.
 */
#include "printing/invoice_settings/image_picker.h"

#include "shell/l10n/app_localizations.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace nv {

namespace {

// The pictures folder where there is one, else the home folder.
QString startFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

class DesktopImagePicker : public ImagePicker {
public:
    QCoro::Task<std::optional<QString>> pickImage(QWidget* context, QSize hint) override
    {
        // The dialog is a child of the window when there is one, and may be deleted with it during
        // the wait. QPointer then turns null, which is checked before the dialog is used again.
        QPointer<QFileDialog> dialog = new QFileDialog(
            context ? context->window() : nullptr,
            L10n::pick(QStringLiteral("Choose a picture"), QStringLiteral("اختر صورة")),
            startFolder());
        dialog->setObjectName(QStringLiteral("imagePickerDialog"));
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setNameFilters(
            {L10n::pick(QStringLiteral("Pictures"), QStringLiteral("الصور"))
                 + QStringLiteral(" (*.jpg *.jpeg *.png *.bmp *.gif *.webp *.tif *.tiff)"),
             L10n::pick(QStringLiteral("All files"), QStringLiteral("كل الملفات")) + QStringLiteral(" (*)")});
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
        auto finished = qCoro(dialog.data(), &QFileDialog::finished);
        const int result = co_await finished;
        if (!dialog)
            co_return std::nullopt;
        const QStringList files = dialog->selectedFiles();
        // Deleted later, through the event loop, because this code may be running inside the
        // dialog's own finished signal.
        dialog->deleteLater();
        if (result != QDialog::Accepted || files.isEmpty())
            co_return std::nullopt;
        co_return files.first();
    }
};

// Not owned: a picker put here must outlive its use.
ImagePicker* g_picker = nullptr;

}  // namespace

ImagePicker& ImagePicker::current()
{
    static DesktopImagePicker desktop;
    return g_picker ? *g_picker : desktop;
}

void ImagePicker::setCurrent(ImagePicker* picker)
{
    g_picker = picker;
}

}  // namespace nv
