#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// The PDF tools of poppler-utils, qpdf and zbar-tools run on a document's bytes, for the tests
// of the PDF writer and the documents built on it.
namespace nv::test::pdf {

struct Word {
    QString text;
    QRectF box;  // points, from the top left of the page
};

struct Page {
    double width = 0;
    double height = 0;
    QList<Word> words;

    // The words that read `text`.
    QList<Word> find(const QString& text) const;
    // The page's words joined by blanks in the order the tool gives them.
    QString joined() const;
};

// The words of every page (pdftotext -bbox); empty when the tool fails.
QList<Page> words(const QByteArray& pdf);

// A page as pdfinfo gives it: its size in points and its /Rotate in degrees.
struct PageBox {
    double width = 0;
    double height = 0;
    int rotate = 0;

    // Wider than high as a viewer shows it, the rotation applied.
    bool landscape() const { return (rotate % 180 == 0) ? width > height : height > width; }
};
// Every page's box (pdfinfo); empty when the tool fails.
QList<PageBox> pageBoxes(const QByteArray& pdf);
// pdftotext's text, in reading order or with -layout.
QString text(const QByteArray& pdf, bool layout = false);
// The pages of pdftotext -layout, Arabic normalised, trailing blanks and empty lines at the
// top and the bottom of each page dropped.
QStringList layoutPages(const QByteArray& pdf);
// Empty when `qpdf --check` finds the file sound, else what it says.
QString checkFile(const QByteArray& pdf);
// The fonts pdffonts lists, one line each: "<name> <type> emb=<yes|no> sub=<yes|no> uni=<yes|no>".
QStringList fonts(const QByteArray& pdf);
// The outline's titles with their levels (from 1), from qpdf's JSON.
QList<QPair<int, QString>> outline(const QByteArray& pdf);
// The texts of the QR codes of a page rendered at `dpi` (pdftoppm, zbarimg).
QStringList qrCodes(const QByteArray& pdf, int page = 1, int dpi = 200);
// Arabic as it comes back from pdftotext compared as written: NFKC (presentation forms to
// letters), bidi marks and tatweel removed.
QString normalised(const QString& text);
// The pages of pdftotext -layout, normalised, with trailing blanks and the empty lines at the
// top and bottom of each page dropped.
QStringList layoutPages(const QByteArray& pdf);

}  // namespace nv::test::pdf
