// Walks tests/data/models/<Record>/<case>.input.json and compares what the record makes of each
// input with <case>.expected.json beside it. A new case is a new pair of files.

#include "models/record_kinds.h"
#include "support/golden_files.h"

#include "platform/json/read_error.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using nv::test::GoldenFiles;
using nv::testing::findRecordKind;
using nv::testing::recordKinds;

namespace {

// The macro must expand to a string literal, since it is joined to "/models" at compile time.
QString dataDir()
{
    return QStringLiteral(NV_TEST_DATA_DIR "/models");
}

}  // namespace

class TestModelsGolden : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows must carry the columns input and expected, which golden fetches by name.
    void golden_data() { GoldenFiles(dataDir(), QStringLiteral(".input.json"), QStringLiteral(".expected.json")).addRows(); }
    void golden()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // The directory picks the record: models/CessListModel/basic.input.json is read as a
        // CessListModel.
        const QString record = QFileInfo(input).dir().dirName();
        const nv::testing::RecordKind* kind = findRecordKind(record);
        QVERIFY2(kind, qPrintable(QStringLiteral("no record class named ") + record));

        QString actual;
        // Caught here so that a failed read is reported with its message under the row of its
        // input.
        try {
            actual = QString::fromStdString(kind->golden(GoldenFiles::read(input)));
        } catch (const std::exception& e) {
            QFAIL(qPrintable(QStringLiteral("the read failed: ") + QString::fromUtf8(e.what())));
        }
        NV_VERIFY_GOLDEN(actual, expected);
    }

    void everyRecordHasACase()
    {
        // golden walks the files that exist, so a record class without a case would go unnoticed
        // there. This test goes the other way, from the classes to the files.
        for (const nv::testing::RecordKind& kind : recordKinds()) {
            const QDir dir(dataDir() + QLatin1Char('/') + kind.name);
            QVERIFY2(!dir.entryList({QStringLiteral("*.input.json")}, QDir::Files).isEmpty(),
                     qPrintable(kind.name + QStringLiteral(" has no golden case")));
        }
    }
};

QTEST_APPLESS_MAIN(TestModelsGolden)
#include "test_models_golden.moc"
