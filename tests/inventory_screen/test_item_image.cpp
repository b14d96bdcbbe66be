// The item picture: the square kept of a wide and a tall image, 256 by 256 WebP, the picked file
// left as it was.
#include "inventory_screen/core/item_image.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;

namespace {

// An unreadable file gives an empty array, which differs from the digest of any file that could be
// read.
QByteArray digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Compares each channel with some room, since JPEG and WebP may shift colours slightly. The two
// colours used in square() lie 210 apart in red and 200 in blue, so they cannot be taken for each
// other.
bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 && std::abs(qBlue(a) - qBlue(b)) < 24;
}

}  // namespace

class TestItemImage : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // The kept square has the length of the shorter side. For 700 x 500 it starts at (700 - 500) /
    // 2 = 100, for 1000 x 600 at (1000 - 600) / 2 = 200; for 500 x 700 it starts at the top.
    void square_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("kept");   // the part in the kept colour
        QTest::addColumn<QString>("format");
        // A wide picture keeps its middle, a tall one its top; a large one is first fitted.
        QTest::newRow("700 x 500, middle") << QSize(700, 500) << QRect(100, 0, 500, 500) << "png";
        QTest::newRow("500 x 700, top") << QSize(500, 700) << QRect(0, 0, 500, 500) << "jpg";
        QTest::newRow("1000 x 600, middle") << QSize(1000, 600) << QRect(200, 0, 600, 600) << "bmp";
    }
    void square()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, kept);
        QFETCH(QString, format);
        const QRgb outside = qRgb(20, 40, 230);
        const QRgb inside = qRgb(230, 30, 30);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(outside);
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&picture);
            p.fillRect(kept, QColor(inside));
        }
        // A name that says nothing of the format: the content decides.
        const QString picked = m_dir.filePath(QStringLiteral("picked-%1.img").arg(QTest::currentDataTag()));
        QVERIFY(picture.save(picked, qPrintable(format)));
        const QByteArray before = digestOf(picked);

        // Neither "work" nor "support" is created here, so the code under test has to make both
        // folders. Later rows write over the files of earlier ones.
        const QString working = m_dir.filePath("work/p1.png");
        QVERIFY(ItemImage::writeWorkingPng(picked, working));
        const QString target = ItemImage::pathFor(m_dir.filePath("support"), "p1");
        QCOMPARE(target, m_dir.filePath("support") + "/product_images/p1.webp");
        QCOMPARE(ItemImage::compress(working, target).value_or(QString()), target);

        QCOMPARE(digestOf(picked), before);
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // A WebP file starts with RIFF and a four-byte size, then the letters WEBP at offset 8.
        QVERIFY(written.read(12).mid(8, 4) == "WEBP");
        const QImage back(target, "webp");
        QCOMPARE(back.size(), QSize(256, 256));
        // The middle and four points near the corners: a square cut from the wrong place would
        // bring the outside colour to at least one edge.
        for (const QPoint at : {QPoint(3, 3), QPoint(128, 128), QPoint(252, 3), QPoint(3, 252), QPoint(252, 252)})
            QVERIFY2(near(back.pixel(at), inside), qPrintable(QStringLiteral("at %1,%2").arg(at.x()).arg(at.y())));
    }

    void fittedByThePicker()
    {
        QImage picture(QSize(1000, 600), QImage::Format_RGB32);
        picture.fill(Qt::white);
        const QString picked = m_dir.filePath("large.png");
        QVERIFY(picture.save(picked));
        // The width is brought to 768, which gives a height of 600 * 768 / 1000 = 460.8, cut to
        // 460 and not rounded up.
        QCOMPARE(ItemImage::load(picked)->size(), QSize(768, 460));
    }

    // Content that is no picture fails in spite of its .png name, and no working file is left
    // behind. A missing source likewise gives no path.
    void unreadablePick()
    {
        const QString picked = m_dir.filePath("not-a-picture.png");
        QFile file(picked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain text");
        file.close();
        QVERIFY(!ItemImage::writeWorkingPng(picked, m_dir.filePath("w.png")));
        QVERIFY(!QFile::exists(m_dir.filePath("w.png")));
        QVERIFY(!ItemImage::compress(m_dir.filePath("missing.png"), m_dir.filePath("x.webp")));
    }
};

QTEST_MAIN(TestItemImage)
#include "test_item_image.moc"
