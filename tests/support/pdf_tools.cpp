/*
 * A document's bytes go into a temporary file, a command-line tool runs on it, and its output is
 * parsed into plain Qt values. File holds the temporary copy and run() the process, so a File must
 * stay in scope until the last tool has read it. Word boxes are read as XML, the outline as JSON,
 * page sizes and fonts by regular expressions. The functions keep no state between calls and can
 * be called in any order. layoutPages() runs no tool itself but works on what text() and
 * normalised() return.
 */
#include "support/pdf_tools.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <nlohmann/json.hpp>

namespace nv::test::pdf {

namespace {

// exitCode is -1 both for a program that could not be started and for one that crashed, so callers
// need only compare it with 0.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Blocks the caller: up to 10 s for the start and 120 s for the end. Output is kept as raw bytes,
// so each caller picks the decoding.
Run run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    Run r;
    if (!p.waitForStarted(10000)) {
        r.err = "could not start " + program.toUtf8();
        return r;
    }
    // With its input closed, a tool that reads standard input sees the end at once instead of
    // waiting.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // QProcess gives a meaningful exit code only after a normal exit, hence the -1 for a crash.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // The two channels are kept apart, so a tool's warnings never mix with the output that is
    // parsed.
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The bytes in a file of a temporary folder that lives as long as the object.
struct File {
    // Must stay declared before path: members are initialised in this order, and path is built
    // from dir.
    QTemporaryDir dir;
    QString path;
    explicit File(const QByteArray& bytes)
        : path(dir.filePath(QStringLiteral("document.pdf")))
    {
        // f is local, so the file is flushed and closed when the constructor ends, before a tool
        // opens it.
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
};

// Walks the tree depth first, a title before its kids. "A" holding "B", followed by "C", gives (1,
// A), (2, B), (1, C). An entry without a title still counts, with an empty text.
void outlineEntries(const nlohmann::json& list, int level, QList<QPair<int, QString>>& out)
{
    if (!list.is_array())
        return;
    for (const nlohmann::json& e : list) {
        out.append({level, QString::fromStdString(e.value("title", std::string()))});
        if (e.contains("kids"))
            outlineEntries(e["kids"], level + 1, out);
    }
}

}  // namespace

// Compares whole words, case included. pdftotext splits at blanks, so a phrase finds nothing; a
// repeated word is returned once for each place it stands.
QList<Word> Page::find(const QString& text) const
{
    QList<Word> out;
    for (const Word& w : words)
        if (w.text == text)
            out.append(w);
    return out;
}

QString Page::joined() const
{
    QStringList parts;
    for (const Word& w : words)
        parts.append(w.text);
    return parts.join(QLatin1Char(' '));
}

// Reads the XML as a stream: a page element opens a new Page, and each word after it goes to the
// last page opened.
QList<Page> words(const QByteArray& pdf)
{
    File file(pdf);
    const Run r = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file.path, QStringLiteral("-")});
    QList<Page> pages;
    if (r.exitCode != 0)
        return pages;
    QXmlStreamReader xml(r.out);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Taken before readElementText() below, which moves the reader on to the element's end.
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            Page p;
            p.width = a.value(QLatin1String("width")).toDouble();
            p.height = a.value(QLatin1String("height")).toDouble();
            pages.append(p);
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            const double x0 = a.value(QLatin1String("xMin")).toDouble();
            const double y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble();
            const double y1 = a.value(QLatin1String("yMax")).toDouble();
            // The tool gives two corners, which QRectF turns into a position and a size: xMin 10
            // and xMax 40 make a box 30 wide.
            pages.last().words.append({xml.readElementText(), QRectF(QPointF(x0, y0), QPointF(x1, y1))});
        }
    }
    return pages;
}

QList<PageBox> pageBoxes(const QByteArray& pdf)
{
    File file(pdf);
    // pdfinfo lists sizes page by page only when given a page range; the high last page is cut to
    // the document's real count.
    const Run r = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                  QStringLiteral("100000"), file.path});
    QList<PageBox> out;
    if (r.exitCode != 0)
        return out;
    // "Page    1 size: 841.89 x 595.28 pts (A4)" and "Page    1 rot:  0"
    static const QRegularExpression size(QStringLiteral("^Page\\s+(\\d+) size:\\s+([\\d.]+) x ([\\d.]+)"));
    static const QRegularExpression rot(QStringLiteral("^Page\\s+(\\d+) rot:\\s+(-?\\d+)"));
    for (const QString& line : QString::fromUtf8(r.out).split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch m = size.match(line); m.hasMatch()) {
            out.append({m.captured(2).toDouble(), m.captured(3).toDouble(), 0});
        } else if (const QRegularExpressionMatch m = rot.match(line); m.hasMatch() && !out.isEmpty()) {
            // In C++ the remainder keeps the sign, so 360 is added before the second one: -90
            // becomes 270, and 450 becomes 90. The value goes to the page whose size line came
            // just before.
            out.last().rotate = ((m.captured(2).toInt() % 360) + 360) % 360;
        }
    }
    return out;
}

// The exit code isn't looked at: a tool that could not start gives an empty text. Pages are
// separated by form feeds, which layoutPages() relies on.
QString text(const QByteArray& pdf, bool layout)
{
    File file(pdf);
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << file.path << QStringLiteral("-");
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), args).out);
}

// qpdf also exits non-zero for mere warnings, so these count as findings. If qpdf can't be
// started, the message from run() is returned, so the result isn't empty then either.
QString checkFile(const QByteArray& pdf)
{
    File file(pdf);
    const Run r = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), file.path});
    if (r.exitCode == 0)
        return {};
    return QString::fromUtf8(r.out + r.err).trimmed();
}

// A row "ABCDEF+Sans CID TrueType Identity-H yes yes yes 12 0" becomes "ABCDEF+Sans CID TrueType
// emb=yes sub=yes uni=yes". The heading and the dashes under it don't match the pattern and drop
// out.
QStringList fonts(const QByteArray& pdf)
{
    File file(pdf);
    const Run r = run(QStringLiteral("pdffonts"), {file.path});
    QStringList out;
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // name type encoding emb sub uni object ID; the type may hold a blank ("CID TrueType").
    static const QRegularExpression row(
        QStringLiteral("^(\\S+)\\s+(.+?)\\s+(\\S+)\\s+(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"));
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch())
            out.append(QStringLiteral("%1 %2 emb=%3 sub=%4 uni=%5")
                           .arg(m.captured(1), m.captured(2), m.captured(4), m.captured(5), m.captured(6)));
    }
    return out;
}

QList<QPair<int, QString>> outline(const QByteArray& pdf)
{
    File file(pdf);
    const Run r =
        run(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=outlines"), file.path});
    QList<QPair<int, QString>> out;
    // The last argument turns exceptions off: output that isn't JSON gives a discarded value,
    // which is no object, and the outline stays empty.
    const nlohmann::json j = nlohmann::json::parse(r.out.constData(), r.out.constData() + r.out.size(), nullptr, false);
    if (j.is_object() && j.contains("outlines"))
        outlineEntries(j["outlines"], 1, out);
    return out;
}

// Works in two steps: the page is drawn to a PNG, then that image is scanned. If no image was
// made, the scan prints no codes and the list is empty. A code whose text holds a line break comes
// back as several entries.
QStringList qrCodes(const QByteArray& pdf, int page, int dpi)
{
    File file(pdf);
    // In the File's own folder, so the image is removed with it. With -singlefile, pdftoppm adds
    // ".png" but no page number, which makes the name predictable.
    const QString stem = file.dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"),
         QString::number(dpi),
         QStringLiteral("-f"),
         QString::number(page),
         QStringLiteral("-l"),
         QString::number(page),
         QStringLiteral("-singlefile"),
         QStringLiteral("-png"),
         file.path,
         stem});
    const Run r = run(
        QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), stem + QStringLiteral(".png")});
    QStringList out;
    for (const QString& line : QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out.append(line);
    return out;
}

QString normalised(const QString& text)
{
    // Has to come before the filter: some presentation forms decompose into a tatweel plus a mark,
    // and that tatweel must go too.
    QString t = text.normalized(QString::NormalizationForm_KC);
    QString out;
    out.reserve(t.size());
    for (QChar c : t) {
        // The characters dropped all fit in one UTF-16 unit, so looking at single units can't
        // split a surrogate pair.
        const char16_t u = c.unicode();
        if (u == 0x0640 || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)
            || u == 0x061C)
            continue;
        out.append(c);
    }
    return out;
}

QStringList layoutPages(const QByteArray& pdf)
{
    QStringList pages = normalised(text(pdf, true)).split(QLatin1Char('\f'));
    // The form feed after the last page leaves an empty piece at the end. Blank pages at the end
    // go as well, but one in the middle stays as an empty string, so an index still matches its
    // page.
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString& page : pages) {
        QStringList lines = page.split(QLatin1Char('\n'));
        // Blanks go first, so that a line made only of blanks counts as empty in the two loops
        // below.
        for (QString& l : lines)
            while (l.endsWith(QLatin1Char(' ')))
                l.chop(1);
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        while (!lines.isEmpty() && lines.first().isEmpty())
            lines.removeFirst();
        page = lines.join(QLatin1Char('\n'));
    }
    return pages;
}

}  // namespace nv::test::pdf
