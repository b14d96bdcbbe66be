#pragma once

#include <QList>
#include <QString>
#include <QTest>

namespace nv::test {

// Golden-file tests: each <case><inputSuffix> under a folder (and its subfolders) pairs with
// <case><expectedSuffix> beside it, and what the code makes of the input must equal the
// expected file, its final line break aside. With NORVADO_UPDATE_GOLDEN=1 in the environment
// the expected files are written from what the code makes instead of failing; review the
// change with git diff.
class GoldenFiles {
public:
    struct Case {
        QString name;  // the path under the folder without the suffix, e.g. "Basket/checkout"
        QString inputPath;
        QString expectedPath;
    };

    GoldenFiles(QString folder, QString inputSuffix, QString expectedSuffix);

    QList<Case> cases() const;
    // One QTest row per case, named after it, with the columns "input" and "expected" (paths).
    void addRows() const;

    static bool updating();
    static QByteArray read(const QString& path);
    // Empty when `actual` matches the expected file, otherwise where they first differ. When
    // updating, a differing or missing file is written and the answer is empty.
    static QString check(const QString& expectedPath, const QString& actual);
    // Where two texts first differ, by line and column with a little of each around it;
    // empty when they are equal.
    static QString firstDifference(const QString& actual, const QString& expected);

private:
    QString m_folder;
    QString m_inputSuffix;
    QString m_expectedSuffix;
};

}  // namespace nv::test

// Fails the test with the first difference unless `actual` matches the file at `expectedPath`.
#define NV_VERIFY_GOLDEN(actual, expectedPath)                                                   \
    do {                                                                                         \
        const QString nvGoldenDifference = ::nv::test::GoldenFiles::check((expectedPath), (actual)); \
        QVERIFY2(nvGoldenDifference.isEmpty(), qPrintable(nvGoldenDifference));                  \
    } while (false)
