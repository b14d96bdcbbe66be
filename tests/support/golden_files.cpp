/*
 * Compares text made by a test with expected files on disk and describes the first place where
 * they part. The input files found under the folder become cases and then QTest rows, whose paths
 * the test uses to read the input and to call check(). An empty answer from check() means success;
 * in updating mode a mismatch is settled by writing the file.
 */
#include "support/golden_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace nv::test {
namespace {

constexpr qsizetype kContext = 40;

// The expected file's text without its final line break.
QString expectedText(const QByteArray& file)
{
    QString text = QString::fromUtf8(file);
    // The order matters for "\r\n", where the "\r" comes last only once the "\n" is gone. Just one
    // break is removed, so further blank lines at the end still count in the comparison.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// The line of `text` from `lineStart`, cut to the window shown, with marks where it is cut.
QString excerpt(const QString& text, qsizetype lineStart, qsizetype from, qsizetype to)
{
    qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
    if (lineEnd < 0)
        lineEnd = text.size();
    QString part = text.mid(from, std::min(to, lineEnd) - from);
    // Spelled out so that a difference in line ends or tabs can be seen in the message.
    part.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    part.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return (from > lineStart ? QStringLiteral("...") : QString()) + part
        + (to < lineEnd ? QStringLiteral("...") : QString());
}

}  // namespace

GoldenFiles::GoldenFiles(QString folder, QString inputSuffix, QString expectedSuffix)
    : m_folder(std::move(folder))
    , m_inputSuffix(std::move(inputSuffix))
    , m_expectedSuffix(std::move(expectedSuffix))
{
}

QList<GoldenFiles::Case> GoldenFiles::cases() const
{
    QList<Case> list;
    const QDir base(m_folder);
    QDirIterator it(m_folder, {QLatin1Char('*') + m_inputSuffix}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString input = it.next();
        const QString stem = input.chopped(m_inputSuffix.size());
        list.append({base.relativeFilePath(stem), input, stem + m_expectedSuffix});
    }
    // QDirIterator promises no order; sorting keeps the rows the same from run to run.
    std::sort(list.begin(), list.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    return list;
}

void GoldenFiles::addRows() const
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    for (const Case& c : cases())
        QTest::newRow(c.name.toUtf8().constData()) << c.inputPath << c.expectedPath;
}

bool GoldenFiles::updating()
{
    return qEnvironmentVariable("NORVADO_UPDATE_GOLDEN") == QLatin1String("1");
}

QByteArray GoldenFiles::read(const QString& path)
{
    QFile f(path);
    // An unreadable file gives the same empty result as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString GoldenFiles::check(const QString& expectedPath, const QString& actual)
{
    // Asked separately because read() gives nothing for a missing file, which would otherwise
    // match an empty `actual`.
    const bool exists = QFile::exists(expectedPath);
    const QString expected = exists ? expectedText(read(expectedPath)) : QString();
    if (exists && actual == expected)
        return {};
    if (updating()) {
        // QSaveFile replaces the old file only at commit(), so a failed write leaves it whole. The
        // line break added here is the one expectedText() takes off again.
        QSaveFile f(expectedPath);
        if (!f.open(QIODevice::WriteOnly) || f.write((actual + QLatin1Char('\n')).toUtf8()) < 0 || !f.commit())
            return expectedPath + QStringLiteral(" could not be written: ") + f.errorString();
        qInfo("wrote %s", qPrintable(expectedPath));
        return {};
    }
    if (!exists)
        return expectedPath + QStringLiteral(" is missing (NORVADO_UPDATE_GOLDEN=1 writes it)");
    return expectedPath + QStringLiteral(" differs ") + firstDifference(actual, expected);
}

QString GoldenFiles::firstDifference(const QString& actual, const QString& expected)
{
    if (actual == expected)
        return {};
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    const qsizetype lineStart = at == 0 ? 0 : expected.lastIndexOf(QLatin1Char('\n'), at - 1) + 1;
    const qsizetype line = expected.left(lineStart).count(QLatin1Char('\n')) + 1;
    const qsizetype column = at - lineStart + 1;
    const qsizetype from = std::max(lineStart, at - kContext);
    const qsizetype to = at + kContext;
    const QString shownActual = excerpt(actual, lineStart, from, to);
    // 11 is the width of "   actual: " and " expected: ", and 3 that of the leading "...".
    const QString caret = QString(11 + (from > lineStart ? 3 : 0) + (at - from), QLatin1Char(' ')) + QLatin1Char('^');
    // The texts go in through one arg() call, so a "%5" inside them is not taken for a
    // placeholder.
    return QStringLiteral("at line %1, column %2 (character %3):\n   actual: %4\n expected: %5\n%6")
        .arg(line)
        .arg(column)
        .arg(at)
        .arg(shownActual, excerpt(expected, lineStart, from, to), caret);
}

}  // namespace nv::test
