// Walks tests/data/receipts/<case>.json; each case's job must equal <case>.bin byte for byte
// and its decoding <case>.txt. A new case is a new file trio (NORVADO_UPDATE_GOLDEN=1 writes
// the expected files; read them against the rules before keeping them). Every job prints the
// same on a printer in code page 437 as in Latin-1, and every sale's receipt adds up
// (support/document_checker.h), its UPI code read from a picture of the paper.

#include "platform/escpos/escpos_decoder.h"
#include "printing/receipt_case.h"
#include "service/printer/paper_picture.h"
#include "support/document_checker.h"
#include "support/golden_files.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTest>

using nv::test::GoldenFiles;

namespace {

QString dataDir()
{
    return QStringLiteral(NV_TEST_DATA_DIR "/receipts");
}

// Empty when the bytes match the file; otherwise the first differing offset.
QString checkBytes(const QString& path, const QByteArray& actual)
{
    const QByteArray expected = GoldenFiles::read(path);
    if (expected == actual)
        return {};
    if (GoldenFiles::updating()) {
        QSaveFile f(path);
        if (f.open(QIODevice::WriteOnly) && f.write(actual) == actual.size() && f.commit())
            return {};
        return QStringLiteral("cannot write ") + path;
    }
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return QStringLiteral("%1: %2 bytes made, %3 expected; they differ from offset %4")
        .arg(QFileInfo(path).fileName())
        .arg(actual.size())
        .arg(expected.size())
        .arg(at);
}

}  // namespace

class TestReceiptsGolden : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void golden_data() { GoldenFiles(dataDir(), QStringLiteral(".json"), QStringLiteral(".txt")).addRows(); }
    void golden()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QString name = QFileInfo(input).completeBaseName();
        QVERIFY2(
            name.endsWith(QLatin1String("_58")) || name.endsWith(QLatin1String("_80")),
            "a case's name ends with its paper size, _58 or _80");

        const auto sink = std::make_shared<nv::test::RecordingSink>();
        nv::test::ReceiptCase result;
        try {
            result = nv::test::runReceiptCase(GoldenFiles::read(input), sink);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QVERIFY2(result.sent && !result.job.isEmpty(), "the case sent no job");
        const QString bytesDifference = checkBytes(input.chopped(5) + QStringLiteral(".bin"), result.job);
        QString text = nv::escpos::decodeToText(result.job);
        text.chop(1);  // the final line break, as the golden files are compared
        NV_VERIFY_GOLDEN(text, expected);
        QVERIFY2(bytesDifference.isEmpty(), qPrintable(bytesDifference));

        // The printer breaks no figure: each line with one fits the paper in its font and size.
        const nv::escpos::Paper paper =
            name.endsWith(QLatin1String("_58")) ? nv::escpos::Paper::Mm58 : nv::escpos::Paper::Mm80;
        static const QRegularExpression figure(QStringLiteral("\\d\\.\\d\\d"));
        for (const nv::escpos::DecodedItem& item : nv::escpos::decode(result.job)) {
            if (item.kind != nv::escpos::DecodedItem::Kind::Line || !figure.match(item.text).hasMatch())
                continue;
            const int room =
                nv::escpos::charsPerLine(paper, item.style.font.value_or(nv::escpos::Font::A)) / item.style.width;
            QVERIFY2(item.text.size() <= room, qPrintable(QStringLiteral("wider than the paper: ") + item.text));
        }
        // No byte of its text depends on the printer's code page.
        QCOMPARE(
            nv::escpos::decodeToText(result.job, nv::escpos::CodePage::Cp437),
            nv::escpos::decodeToText(result.job, nv::escpos::CodePage::Latin1));
        if (name.startsWith(QLatin1String("slip_")) || name.startsWith(QLatin1String("test_page")))
            return;
        const QStringList codes = nv::test::DocumentChecker::qrCodesIn(nv::service::paperPicture(result.job));
        QVERIFY2(!text.contains(QLatin1String("[qr print")) || !codes.isEmpty(), "zbarimg read no code from the paper");
        const nv::test::Ledger check = nv::test::DocumentChecker::receipt(text, codes);
        QVERIFY2(check.ok(), qPrintable(check.report()));
    }
};

QTEST_MAIN(TestReceiptsGolden)
#include "test_receipts_golden.moc"
