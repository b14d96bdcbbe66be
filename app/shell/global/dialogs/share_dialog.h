#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QPrinter;
class QWidget;

namespace nv {

class DialogPanel;

// The program's share sheet on the desktop: a small dialog for one file with Open (the
// system's viewer), Print (the system's print dialog; PDF files page by page, images fitted
// to the page), Save as… and Show in folder.
class ShareDialog {
public:
    // What the dialog asks of the desktop; tests put their own in place.
    struct Desktop {
        std::function<bool(const QUrl&)> openUrl;
        // Shows the print dialog for `printer`; true when the user chose to print.
        std::function<bool(QPrinter& printer, QWidget* parent)> choosePrinter;
        // The path to save a copy under, empty when the user cancelled.
        std::function<QString(QWidget* parent, const QString& suggested)> chooseSavePath;
    };

    // Opens the dialog over the window of `context`; the panel is owned by the dialog.
    static DialogPanel* open(QWidget* context, const QString& filePath);

    static void setDesktop(Desktop desktop);
    static Desktop systemDesktop();

    // Prints a PDF (every page) or an image on `printer`; false when the file cannot be read.
    static bool printFile(const QString& filePath, QPrinter& printer);
    // Copies the file to `target`, replacing what is there; false when that fails.
    static bool saveCopy(const QString& filePath, const QString& target);
};

}  // namespace nv
