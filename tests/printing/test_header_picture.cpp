// The print pictures: read by their content, turned upright, resized exactly and written as
// baseline JPEGs of new names under header_logo/ in the support folder.
#include "printing/core/header_picture.h"
#include "shell/global/program_settings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;

namespace {

// The markers of a JPEG's header, from its start to the start of the scan.
QList<int> jpegMarkers(const QByteArray& bytes)
{
    // Starts with an empty list, which is also the result for input shorter than six bytes, such
    // as a file that could not be opened.
    QList<int> markers;
    // SOI is a bare two-byte marker without a length, so the first marker segment begins at offset
    // 2.
    qsizetype at = 2;  // after SOI
    // A step needs four bytes, two of marker and two of length. A byte other than 0xFF where a
    // marker is due ends the walk, so damaged data gives a shorter list and no read past the end.
    while (at + 4 <= bytes.size() && static_cast<quint8>(bytes[at]) == 0xFF) {
        const int marker = static_cast<quint8>(bytes[at + 1]);
        markers << marker;
        // After the start of scan comes compressed picture data, which cannot be walked by segment
        // lengths.
        if (marker == 0xDA)
            break;
        // The length is big-endian and counts its own two bytes but not the marker's two. A
        // segment at offset 2 with length 16 therefore puts the next marker at 2 + 2 + 16 = 20.
        const int length = (static_cast<quint8>(bytes[at + 2]) << 8) | static_cast<quint8>(bytes[at + 3]);
        at += 2 + length;
    }
    return markers;
}

// A file that cannot be opened reads as empty. jpegMarkers then finds no marker and the baseline
// check in preparedToSize fails.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces an existing file of that name. A short write counts as a failure, as does a path that
// cannot be opened.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A picture with its top left corner red, the rest white.
QImage cornerPicture(QSize size, QSize corner)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < corner.height(); ++y)
        for (int x = 0; x < corner.width(); ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// The 95 is the quality. For JPEG it keeps the losses small enough for the margins in isRed and
// isWhite; PNG stays lossless whatever the value.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

// The JPEG with an EXIF block after its start that says: turn 90 degrees clockwise to show.
QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation)
{
    // The explicit lengths are needed because these literals contain zero bytes, at which a plain
    // C string would end. MM marks big-endian order, and the last four bytes put the first
    // directory at offset 8, directly behind this header.
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                    // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);  // Orientation, SHORT, 1 value
    // A SHORT sits in the first half of the four-byte value field, high byte first, and two zero
    // bytes fill the rest. Orientation 6 gives 00 06 00 00.
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xFF);
    tiff += QByteArray("\0\0", 2);
    tiff += QByteArray("\0\0\0\0", 4);  // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    // The segment length includes its own two bytes. The payload is 6 + 26 = 32 bytes, so the
    // length is 34, written as 00 22.
    const int length = static_cast<int>(payload.size()) + 2;
    app1 += char(length >> 8);
    app1 += char(length & 0xFF);
    app1 += payload;
    // The block goes directly behind the two SOI bytes, where readers look for EXIF data; the rest
    // of the JPEG follows unchanged.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// The limits are loose because JPEG does not give back exactly 255, 0, 0.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

bool isWhite(QRgb pixel)
{
    return qRed(pixel) > 220 && qGreen(pixel) > 220 && qBlue(pixel) > 220;
}

}  // namespace

// The two folders are kept apart so that written() lists what prepare() produced and not the
// pictures the tests feed in.
class TestHeaderPicture : public QObject {
    Q_OBJECT
    QTemporaryDir m_support;
    QTemporaryDir m_fixtures;

    QString fixture(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_fixtures.filePath(name);
        writeBytes(path, bytes);
        return path;
    }

    // A folder that does not exist lists as empty, so this also works before the first picture is
    // written.
    QStringList written() const
    {
        return QDir(m_support.filePath(QStringLiteral("header_logo"))).entryList(QDir::Files);
    }

private Q_SLOTS:
    void init()
    {
        // Set again before each test function and data row because folderThatCannotBeMade points
        // the setting at a plain file. Removing the picture folder lets the counts in written()
        // start from zero.
        ProgramSettings::instance().setValue(QStringLiteral("storage/data_dir"), m_support.path());
        QDir(m_support.filePath(QStringLiteral("header_logo"))).removeRecursively();
    }

    void folderText() { QCOMPARE(HeaderPicture::folderText(), m_support.path() + QStringLiteral("/header_logo/")); }

    // Logos and the seal come out at their exact sizes, as baseline JPEGs, whatever the picture
    // was and whatever its name says.
    void preparedToSize_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1000 x 800 PNG, logo")
            << encoded(cornerPicture({1000, 800}, {100, 100}), "PNG") << "big.png" << HeaderPicture::kLogoSize;
        QTest::newRow("1000 x 800 PNG, seal")
            << encoded(cornerPicture({1000, 800}, {100, 100}), "PNG") << "big.png" << HeaderPicture::kSealSize;
        // The extension claims JPEG while the bytes are PNG, so a reader that trusted the name
        // would fail on this row.
        QTest::newRow("PNG named .jpg") << encoded(cornerPicture({64, 32}, {8, 8}), "PNG") << "photo.jpg"
                                        << HeaderPicture::kLogoSize;
        // At 420 x 120 both sides grow by 20, so the 3 x 3 red corner becomes 60 x 60 and pixel
        // (2, 2) lies well inside it.
        QTest::newRow("small JPEG, enlarged")
            << encoded(cornerPicture({21, 6}, {3, 3}), "JPEG") << "tiny.jpeg" << HeaderPicture::kLogoSize;
    }
    void preparedToSize()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const HeaderPicture::Result result = HeaderPicture::prepare(fixture(name, picture), size);
        QCOMPARE(result.outcome, HeaderPicture::Outcome::Written);
        // The folder is escaped because a temporary path can hold characters with a meaning in a
        // pattern. The anchors leave room for nothing but sixteen lower-case hex digits and the
        // extension.
        QVERIFY2(
            QRegularExpression(
                QStringLiteral("^%1[0-9a-f]{16}\\.jpg$").arg(QRegularExpression::escape(HeaderPicture::folderText())))
                .match(result.path)
                .hasMatch(),
            qPrintable(result.path));
        QImageReader reader(result.path);
        // Makes the format check rest on the bytes written and not on the .jpg in the name.
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage out = reader.read();
        QCOMPARE(out.size(), size);
        const QList<int> markers = jpegMarkers(fileBytes(result.path));
        // 0xC0 starts a baseline frame and 0xC2 a progressive one. A failure prints how many
        // markers were found.
        QVERIFY2(markers.contains(0xC0) && !markers.contains(0xC2), qPrintable(QString::number(markers.size())));
        QVERIFY(isRed(out.pixel(2, 2)));
        QVERIFY(isWhite(out.pixel(size.width() - 3, size.height() - 3)));
    }

    // Nearest-neighbour: a one-pixel checkerboard enlarged keeps pure blocks, no blend.
    void nearestPixelSampling()
    {
        // Stretched from 2 x 2 to 420 x 120, each source pixel becomes a block of 210 x 60. The
        // four points sampled below fall one in each block, for instance (100, 30) in the upper
        // left and (320, 90) in the lower right.
        QImage board(2, 2, QImage::Format_RGB32);
        board.setPixel(0, 0, qRgb(0, 0, 0));
        board.setPixel(1, 0, qRgb(255, 255, 255));
        board.setPixel(0, 1, qRgb(255, 255, 255));
        board.setPixel(1, 1, qRgb(0, 0, 0));
        const HeaderPicture::Result result =
            HeaderPicture::prepare(fixture("board.png", encoded(board, "PNG")), {420, 120});
        QCOMPARE(result.outcome, HeaderPicture::Outcome::Written);
        const QImage out(result.path);
        // Inside each block, away from the JPEG's edges between blocks.
        QVERIFY(qGray(out.pixel(100, 30)) < 20);
        QVERIFY(qGray(out.pixel(320, 30)) > 235);
        QVERIFY(qGray(out.pixel(100, 90)) > 235);
        QVERIFY(qGray(out.pixel(320, 90)) < 20);
    }

    // The orientation tag says "turn 90 degrees clockwise": the red corner, top left as stored,
    // shows at the top right.
    void turnedUpright()
    {
        // Upright, the 40 x 20 picture is 20 x 40 with its red corner at x 10 to 19 and y 0 to 9.
        // Stretched to 420 x 120, red covers x 210 to 419 and y 0 to 29. Without the turn it would
        // cover x 0 to 104, and the check at (20, 10) would fail.
        const QByteArray stored = encoded(cornerPicture({40, 20}, {10, 10}), "JPEG");
        const HeaderPicture::Result result =
            HeaderPicture::prepare(fixture("turned.jpg", withOrientation(stored, 6)), HeaderPicture::kLogoSize);
        QCOMPARE(result.outcome, HeaderPicture::Outcome::Written);
        const QImage out(result.path);
        QCOMPARE(out.size(), HeaderPicture::kLogoSize);
        QVERIFY(isRed(out.pixel(400, 10)));
        QVERIFY(isWhite(out.pixel(20, 10)));
        QVERIFY(isWhite(out.pixel(400, 110)));
        QVERIFY(isWhite(out.pixel(20, 110)));
    }

    // See-through parts lie on white, not black.
    void transparencyOnWhite()
    {
        QImage clear(50, 20, QImage::Format_ARGB32);
        // Qt::transparent is black with zero alpha, so merely dropping the alpha channel would
        // give a black picture.
        clear.fill(Qt::transparent);
        const HeaderPicture::Result result =
            HeaderPicture::prepare(fixture("clear.png", encoded(clear, "PNG")), {420, 120});
        QCOMPARE(result.outcome, HeaderPicture::Outcome::Written);
        QVERIFY(isWhite(QImage(result.path).pixel(210, 60)));
    }

    void unreadableWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::newRow("text named .jpg") << QByteArray("not a picture\n") << "notes.jpg";
        QTest::newRow("empty file") << QByteArray() << "empty.png";
        // Forty bytes hold the PNG signature and the whole header chunk, 8 + 25 = 33, but no pixel
        // data. The size can still be read, so the failure shows up only when the picture itself
        // is decoded.
        QTest::newRow("cut-off PNG") << encoded(cornerPicture({64, 32}, {8, 8}), "PNG").left(40) << "cut.png";
    }
    void unreadableWritesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        const HeaderPicture::Result result = HeaderPicture::prepare(fixture(name, bytes), HeaderPicture::kLogoSize);
        QCOMPARE(result.outcome, HeaderPicture::Outcome::Unreadable);
        QVERIFY(result.path.isEmpty());
        QVERIFY(written().isEmpty());
        // A path without a file gives the same outcome as a file that is no picture.
        QCOMPARE(
            HeaderPicture::prepare(m_fixtures.filePath("missing.png"), HeaderPicture::kLogoSize).outcome,
            HeaderPicture::Outcome::Unreadable);
    }

    // The same picture twice gives two files; both stay.
    void eachPickANewFile()
    {
        const QString picked = fixture("logo.png", encoded(cornerPicture({64, 32}, {8, 8}), "PNG"));
        const HeaderPicture::Result first = HeaderPicture::prepare(picked, HeaderPicture::kLogoSize);
        const HeaderPicture::Result second = HeaderPicture::prepare(picked, HeaderPicture::kLogoSize);
        QCOMPARE(first.outcome, HeaderPicture::Outcome::Written);
        QCOMPARE(second.outcome, HeaderPicture::Outcome::Written);
        // The name cannot depend on the content or the source path alone, since both are the same
        // for the two calls.
        QVERIFY(first.path != second.path);
        QCOMPARE(written().size(), 2);
    }

    // A support folder that cannot hold the picture folder: nothing is written, and it says so.
    void folderThatCannotBeMade()
    {
        // A plain file stands where the support folder should be, so header_logo/ cannot be
        // created beneath it.
        const QString blocker = m_fixtures.filePath("blocker");
        QVERIFY(writeBytes(blocker, "a file"));
        ProgramSettings::instance().setValue(QStringLiteral("storage/data_dir"), blocker);
        const QString picked = fixture("logo.png", encoded(cornerPicture({64, 32}, {8, 8}), "PNG"));
        const HeaderPicture::Result result = HeaderPicture::prepare(picked, HeaderPicture::kLogoSize);
        // The picture itself is readable, so the outcome has to differ from Unreadable, and the
        // problem text gives the reason.
        QCOMPARE(result.outcome, HeaderPicture::Outcome::NotWritten);
        QVERIFY(!result.problem.isEmpty());
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this .cpp and not in
// a header.
QTEST_MAIN(TestHeaderPicture)
#include "test_header_picture.moc"
