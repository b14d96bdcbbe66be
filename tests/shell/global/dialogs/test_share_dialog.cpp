// The desktop share dialog: its four actions through a stand-in desktop, printing a PDF page by
// page and an image, and a copy that replaces the target only once it is whole.
#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/share_dialog.h"
#include "shell/global/dialogs/show_toast.h"
#include "shell/utils/modal_overlay.h"
#include "support/stack_window.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace nv;

namespace {

// Writes a small PDF with the given number of pages and returns the path, so that it can be used
// inside an expression.
QString writePdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    QPainter p(&writer);
    for (int i = 0; i < pages; ++i) {
        // The writer starts with a page already open, so a new one is needed only between pages:
        // three pages take two calls.
        if (i > 0)
            writer.newPage();
        p.drawText(200, 200, QStringLiteral("Page %1").arg(i + 1));
    }
    // Ends the drawing, which completes the document, so that the file can be read once this
    // function returns.
    p.end();
    return path;
}

// The PNG format is named when saving, because the suffix alone would choose JPEG. Tests that use
// this file therefore cover a picture whose name and content disagree.
QString writeImage(const QString& path)
{
    QImage image(350, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(100, 100, 150, 150, Qt::black);
    // The payment QR card is kept as PNG bytes under a ".jpg" name.
    image.save(path, "PNG");
    return path;
}

// Gives -1 for a file that cannot be loaded, a value that no expected page count can match.
int pagesOf(const QString& pdf)
{
    QPdfDocument d;
    return d.load(pdf) == QPdfDocument::Error::None ? d.pageCount() : -1;
}

}  // namespace

class TestShareDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The addresses passed to the desktop, in the order of the clicks.
    QList<QUrl> m_opened;
    // The answer of the save dialog. Empty stands for a cancelled dialog.
    QString m_savePath;
    bool m_printChosen = true;
    QString m_printedTo;

    // The folder belongs to the test object and lives through all its tests. Files from one test
    // are still there in the next unless they are removed.
    QString file(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void init()
    {
        m_opened.clear();
        m_savePath.clear();
        m_printChosen = true;
        m_printedTo = file(QStringLiteral("printed.pdf"));
        // A file left by an earlier test would otherwise look like a successful print.
        QFile::remove(m_printedTo);
        // The three functions go by position: open an address, choose a printer, choose a file to
        // save to. Setting them before each test also undoes the failing set that one test
        // installs.
        ShareDialog::setDesktop({
            [this](const QUrl& url) {
                m_opened << url;
                return true;
            },
            [this](QPrinter& printer, QWidget*) {
                // Plays the user's choice in the print dialog: it points the printer at a PDF
                // file, and its return value says whether printing was confirmed or cancelled.
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(m_printedTo);
                return m_printChosen;
            },
            [this](QWidget*, const QString&) { return m_savePath; },
        });
    }

    void printsEachKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sourcePages");  // 0: an image
        QTest::addColumn<int>("printedPages");
        QTest::newRow("PDF of three pages") << "invoice.pdf" << 3 << 3;
        QTest::newRow("PDF of one page") << "receipt.pdf" << 1 << 1;
        QTest::newRow("picture") << "qrcode.jpg" << 0 << 1;
    }
    void printsEachKind()
    {
        QFETCH(QString, name);
        QFETCH(int, sourcePages);
        const QString path = sourcePages > 0 ? writePdf(file(name), sourcePages) : writeImage(file(name));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_printedTo);
        QVERIFY(ShareDialog::printFile(path, printer));
        // Compares with the column of that name in the current row, so the printed pages are
        // counted in the resulting file and not taken from the return value.
        QTEST(pagesOf(m_printedTo), "printedPages");
    }

    void unreadableFileIsNotPrinted_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("broken PDF") << QByteArray("%PDF-1.4 broken");
        QTest::newRow("no picture") << QByteArray("not an image");
        // Empty content means that the file is not created at all.
        QTest::newRow("missing") << QByteArray();
    }
    void unreadableFileIsNotPrinted()
    {
        QFETCH(QByteArray, content);
        const QString path = file(QStringLiteral("bad.bin"));
        // The rows share one name, so the file of the row before has to go, or the missing case
        // would find it.
        QFile::remove(path);
        if (!content.isEmpty()) {
            // The inner block closes the file, and so writes its bytes out, before printing tries
            // to read it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_printedTo);
        QVERIFY(!ShareDialog::printFile(path, printer));
    }

    void saveCopyReplacesOnlyWhenWhole()
    {
        const QString source = writeImage(file(QStringLiteral("card.jpg")));
        const QString target = file(QStringLiteral("copy.jpg"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older");
        // Closed before the copy, so that the old content is on disk and the handle does not stand
        // in the way of replacing the file.
        old.close();
        QVERIFY(ShareDialog::saveCopy(source, target));
        QFile a(source), b(target);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
        // Copying a file onto itself counts as a success.
        QVERIFY(ShareDialog::saveCopy(source, source));
        // Two ways to fail: no source to read, and no folder to write into. The existing target
        // must still be there after both.
        QVERIFY(!ShareDialog::saveCopy(file(QStringLiteral("none.jpg")), target));
        QVERIFY(!ShareDialog::saveCopy(source, file(QStringLiteral("no/such/folder/copy.jpg"))));
        QVERIFY(QFile::exists(target));
    }

    // Each button through the desktop: open, the folder, print, save as (and cancel).
    void buttons()
    {
        test::StackWindow w;
        const QString path = writePdf(file(QStringLiteral("share.pdf")), 2);
        DialogPanel* panel = ShareDialog::open(&w.root, path);
        // The label and buttons are found by object name, so the names are part of what the dialog
        // has to keep.
        QCOMPARE(panel->findChild<QLabel*>(QStringLiteral("shareFileName"))->text(), QStringLiteral("share.pdf"));
        panel->findChild<QPushButton*>(QStringLiteral("shareOpen"))->click();
        panel->findChild<QPushButton*>(QStringLiteral("shareShowInFolder"))->click();
        // The first address is the file and the second the folder that holds it, in the order of
        // the two clicks.
        QCOMPARE(m_opened, (QList<QUrl>{QUrl::fromLocalFile(path), QUrl::fromLocalFile(m_dir.path())}));

        m_printChosen = false;
        panel->findChild<QPushButton*>(QStringLiteral("sharePrint"))->click();
        // The printer was already pointed at the file when the choice was refused, so a missing
        // file shows that nothing was sent to it.
        QVERIFY(!QFile::exists(m_printedTo));
        m_printChosen = true;
        panel->findChild<QPushButton*>(QStringLiteral("sharePrint"))->click();
        QCOMPARE(pagesOf(m_printedTo), 2);

        QPushButton* save = panel->findChild<QPushButton*>(QStringLiteral("shareSaveAs"));
        save->click();  // cancelled: nothing written
        m_savePath = file(QStringLiteral("saved.pdf"));
        save->click();
        QCOMPARE(pagesOf(m_savePath), 2);
        // None of the actions closes the dialog, so several can be used one after another. The
        // close icon does.
        QVERIFY(ModalOverlay::of(panel)->isOpen());
        panel->closeIcon()->click();
        QTRY_VERIFY(!ModalOverlay::top(&w.root));
    }

    void failuresAreShown()
    {
        test::StackWindow w;
        // Each action fails for a different reason: the desktop refuses to open, the printer is
        // accepted but the file is missing, and the chosen folder does not exist.
        ShareDialog::setDesktop({[](const QUrl&) { return false; },
                                 [this](QPrinter& printer, QWidget*) {
                                     printer.setOutputFormat(QPrinter::PdfFormat);
                                     printer.setOutputFileName(m_printedTo);
                                     return true;
                                 },
                                 [this](QWidget*, const QString&) { return file(QStringLiteral("no/folder/x.pdf")); }});
        const QString path = file(QStringLiteral("gone.pdf"));
        QFile::remove(path);
        DialogPanel* panel = ShareDialog::open(&w.root, path);
        for (const char* name : {"shareOpen", "sharePrint", "shareSaveAs"})
            panel->findChild<QPushButton*>(QString::fromLatin1(name))->click();
        // Three failed actions give three notices, so none fails silently and none is reported
        // twice.
        QCOMPARE(ToastHost::of(&w.root)->notices().size(), qsizetype(3));
    }
};

QTEST_MAIN(TestShareDialog)
#include "test_share_dialog.moc"
