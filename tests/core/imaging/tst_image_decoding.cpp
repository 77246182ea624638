/*
 * Checks that pictures are shrunk to a pixel budget before they are decoded. A data table feeds
 * source sizes to limitedSize and compares the results. A second test then runs a real JPEG
 * through readLimited, to show that the decoder obeys the same budget.
 */
#include "core/imaging/image_decoding.h"
#include "support/phone_photo.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>

class TestImageDecoding final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void halvesUntilThePictureFits_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("a 12 MP photo stays whole") << QSize(4032, 3024) << QSize(4032, 3024);
        QTest::newRow("exactly the budget stays whole") << QSize(6000, 4000) << QSize(6000, 4000);
        QTest::newRow("48 MP: a half") << QSize(8064, 6048) << QSize(4032, 3024);
        // Halving both sides quarters the pixels: 6000 x 4500 is still 27 million, above the 24
        // million that the 6000 x 4000 row lets through, so a second halving follows.
        QTest::newRow("108 MP: a quarter") << QSize(12000, 9000) << QSize(3000, 2250);
        QTest::newRow("odd sides round down") << QSize(8065, 6049) << QSize(4032, 3024);
        QTest::newRow("a long panorama") << QSize(60000, 1000) << QSize(30000, 500);
        // The height stays at 1 instead of rounding down to 0, so only the width shrinks: 50, 25,
        // then 12.5 million.
        QTest::newRow("one pixel high") << QSize(100000000, 1) << QSize(12500000, 1);
        QTest::newRow("unknown") << QSize() << QSize();
    }

    void halvesUntilThePictureFits()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, decoded);
        const QSize size = imageDecoding::limitedSize(source, imageDecoding::shownPixels);
        QCOMPARE(size, decoded);
        if (size.isValid()) {
            QVERIFY(qint64(size.width()) * size.height() <= imageDecoding::shownPixels);
        }
    }

    // A 48-megapixel phone photo: read whole it is refused for its size; read within the budget
    // it comes at half its size, with its picture where it was.
    void aPhonePhotoIsReadAtAFractionOfItsSize()
    {
        QByteArray bytes = testing::phonePhotoJpeg();
        QBuffer whole(&bytes);
        whole.open(QIODevice::ReadOnly);
        QImageReader plain(&whole);
        QVERIFY(plain.read().isNull());

        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QImage image = imageDecoding::readLimited(reader, imageDecoding::shownPixels);
        QCOMPARE(image.size(), QSize(4032, 3024));
        // Red above and blue below, in the middle column, would catch a flipped picture.
        QVERIFY(image.pixelColor(2016, 500).red() > 180);
        QVERIFY(image.pixelColor(2016, 2500).blue() > 180);
    }
};

QTEST_GUILESS_MAIN(TestImageDecoding)
#include "tst_image_decoding.moc"
