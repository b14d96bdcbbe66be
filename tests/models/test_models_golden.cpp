// Walks tests/data/models/<Record>/<case>.input.json and compares what the record makes of each
// input with <case>.expected.json beside it. A new case is a new pair of files.

#include "models/record_kinds.h"

#include "platform/json/read_error.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

using nv::testing::findRecordKind;
using nv::testing::recordKinds;

namespace {

QString dataDir()
{
    return QStringLiteral(NV_TEST_DATA_DIR "/models");
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

}  // namespace

class TestModelsGolden : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void golden_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("input");
        const QDir base(dataDir());
        for (const QString& record : base.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QDir dir(base.filePath(record));
            for (const QString& file : dir.entryList({QStringLiteral("*.input.json")}, QDir::Files, QDir::Name)) {
                const QString name = record + QLatin1Char('/') + file.chopped(int(sizeof(".input.json") - 1));
                QTest::newRow(name.toUtf8().constData()) << record << dir.filePath(file);
            }
        }
    }
    void golden()
    {
        QFETCH(QString, record);
        QFETCH(QString, input);
        const nv::testing::RecordKind* kind = findRecordKind(record);
        QVERIFY2(kind, qPrintable(QStringLiteral("no record class named ") + record));

        QString expectedPath = input;
        expectedPath.replace(QStringLiteral(".input.json"), QStringLiteral(".expected.json"));
        QVERIFY2(QFile::exists(expectedPath), qPrintable(expectedPath + QStringLiteral(" is missing")));
        const QString expected = QString::fromUtf8(readFile(expectedPath)).trimmed();

        QString actual;
        try {
            actual = QString::fromStdString(kind->golden(readFile(input)));
        } catch (const std::exception& e) {
            QFAIL(qPrintable(QStringLiteral("the read failed: ") + QString::fromUtf8(e.what())));
        }
        if (actual != expected) {
            qsizetype at = 0;
            while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
                ++at;
            const qsizetype from = std::max<qsizetype>(0, at - 60);
            QFAIL(qPrintable(QStringLiteral("the texts differ from character %1:\n   actual: ...%2\n expected: ...%3")
                                 .arg(at)
                                 .arg(actual.mid(from, 120), expected.mid(from, 120))));
        }
    }

    void everyRecordHasACase()
    {
        for (const nv::testing::RecordKind& kind : recordKinds()) {
            const QDir dir(dataDir() + QLatin1Char('/') + kind.name);
            QVERIFY2(!dir.entryList({QStringLiteral("*.input.json")}, QDir::Files).isEmpty(),
                     qPrintable(kind.name + QStringLiteral(" has no golden case")));
        }
    }
};

QTEST_APPLESS_MAIN(TestModelsGolden)
#include "test_models_golden.moc"
