/*
 * Feeds synthetic pictures, saved as JPEG bytes, to a crop controller and checks the rectangle it
 * keeps, the bytes it delivers, and how the view on top of it paints and reacts to the mouse. The
 * rectangle lives in the controller in picture pixels; the view shows it shifted and scaled, and
 * dragging in the view changes the controller's copy. A picture has to be set first, because the
 * rectangle is limited to that picture. Each slot builds its own controller, and the view borrows
 * it by pointer, so the controller is declared first and outlives the view.
 */
#include "features/diary/presentation/views/image_crop_view.h"
#include "support/media_files.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace testing;

namespace {

/// Four coloured quarters: red top left, green top right, blue bottom left, yellow bottom right.
QImage quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // Halves round down and the right and bottom quarters take the rest, so an odd size leaves no
    // gap: 641 wide gives 320 and 321. The four fills must cover everything, because a new QImage
    // of this size starts with undefined pixels.
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, size.width() - w, h, Qt::green);
    painter.fillRect(0, h, w, size.height() - h, Qt::blue);
    painter.fillRect(w, h, size.width() - w, size.height() - h, Qt::yellow);
    return image;
}

// Goes through a file because the helper writes to a path. The folder is deleted on return, after
// the bytes have been read into memory. JPEG is lossy, so colours read back later need a
// tolerance.
QByteArray jpegBytes(const QImage& image)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"p.jpg"_qs);
    writeJpeg(path, image);
    return readFile(path);
}

QImage decode(const QByteArray& bytes, QByteArray* format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is asked before read(), since it is detected from the data at the device's
    // current position and reading moves that on.
    if (format) {
        *format = reader.format();
    }
    return reader.read();
}

// Compares channel by channel and ignores alpha. The default of 24 leaves room for JPEG rounding
// but still keeps the four quarter colours apart.
bool near(const QColor& a, const QColor& b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestImageCropView final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newBytesStartWithTheMiddleOfThePicture()
    {
        ImageCropController controller;
        QSignalSpy changed(&controller, &ImageCropController::changed);
        controller.setImageBytes(jpegBytes(quarters(QSize(640, 480))));
        QVERIFY(controller.hasImage());
        QCOMPARE(controller.image().size(), QSize(640, 480));
        // The starting area is the middle 80 % of each side: 640 gives 512 with 64 left over on
        // both sides, 480 gives 384 with 48.
        QCOMPARE(controller.cropRect(), QRect(64, 48, 512, 384));
        QVERIFY(changed.count() >= 1);
    }

    // Qt Test runs this slot first and then calls the slot of the same name without _data once per
    // row.
    void theCropAreaStaysInsideThePicture_data()
    {
        QTest::addColumn<QRect>("asked");
        QTest::addColumn<QRect>("kept");
        QTest::newRow("inside") << QRect(10, 20, 100, 50) << QRect(10, 20, 100, 50);
        // Keeps its size and is pushed back: 640 - 100 = 540 and 480 - 100 = 380.
        QTest::newRow("past the right and bottom") << QRect(600, 450, 100, 100) << QRect(540, 380, 100, 100);
        QTest::newRow("before the left and top") << QRect(-30, -10, 100, 100) << QRect(0, 0, 100, 100);
        // Here no shift can help, so the area shrinks to the whole picture.
        QTest::newRow("larger than the picture") << QRect(-5, -5, 900, 900) << QRect(0, 0, 640, 480);
        // The shortest side allowed is 32 pixels. The area grows from its top left corner, which
        // stays put.
        QTest::newRow("too small") << QRect(100, 100, 4, 2) << QRect(100, 100, 32, 32);
        // Growing has to come before shifting: at 32x32 the area would reach past 640 and 480, so
        // it moves to 640 - 32 = 608 and 480 - 32 = 448.
        QTest::newRow("too small at the border") << QRect(630, 470, 5, 5) << QRect(608, 448, 32, 32);
    }

    void theCropAreaStaysInsideThePicture()
    {
        QFETCH(QRect, asked);
        QFETCH(QRect, kept);
        ImageCropController controller;
        controller.setImageBytes(jpegBytes(quarters(QSize(640, 480))));
        controller.setCropRect(asked);
        QCOMPARE(controller.cropRect(), kept);
    }

    void cropDeliversTheAreaAsJpegBytes()
    {
        ImageCropController controller;
        controller.setImageBytes(jpegBytes(quarters(QSize(640, 480))));
        // The top left quarter and a little of its neighbours.
        controller.setCropRect(QRect(0, 0, 400, 300));
        const QByteArray bytes = await(controller.crop());
        QByteArray format;
        const QImage cropped = decode(bytes, &format);
        QCOMPARE(format, QByteArray("jpeg"));
        QCOMPARE(cropped.size(), QSize(400, 300));
        // The quarters meet at x 320, y 240, and the crop starts at (0, 0), so they meet at the
        // same place in the result. The four samples lie 10 pixels or so from its corners, well
        // away from that seam where JPEG blurs colours.
        QVERIFY(near(cropped.pixelColor(10, 10), Qt::red));
        QVERIFY(near(cropped.pixelColor(390, 10), Qt::green));
        QVERIFY(near(cropped.pixelColor(10, 290), Qt::blue));
        QVERIFY(near(cropped.pixelColor(390, 290), Qt::yellow));
    }

    void aSecondCropStartsFromTheFirst()
    {
        ImageCropController controller;
        controller.setImageBytes(jpegBytes(quarters(QSize(640, 480))));
        controller.setCropRect(QRect(240, 180, 320, 240));
        const QByteArray first = await(controller.crop());
        // The delivered bytes become the new source, so from here on coordinates count from (240,
        // 180) of the first picture.
        controller.setImageBytes(first);
        QCOMPARE(controller.image().size(), QSize(320, 240));
        // The new picture's own middle: (32, 24) 256x192 of the first crop.
        QCOMPARE(controller.cropRect(), QRect(32, 24, 256, 192));
        // The offsets add up: 240 + 120 = 360 and 180 + 100 = 280. Had the area been cut from the
        // first picture instead, x 120..220, y 100..180 would be red, so the yellow check below
        // tells the two apart.
        controller.setCropRect(QRect(120, 100, 100, 80));
        const QImage second = decode(await(controller.crop()));
        QCOMPARE(second.size(), QSize(100, 80));
        // In the first picture that is x 360..460, y 280..360: inside the yellow quarter.
        QVERIFY(near(second.pixelColor(50, 40), Qt::yellow));
    }

    void bytesThatAreNoPictureLeaveNothingToCrop()
    {
        ImageCropController controller;
        controller.setImageBytes(QByteArrayLiteral("not a picture"));
        QVERIFY(!controller.hasImage());
        QVERIFY(controller.cropRect().isNull());
        // With no picture, crop() ends in a failure carrying a message, not in an empty result
        // that a caller could mistake for a picture.
        QVERIFY(!awaitFailure(controller.crop()).isEmpty());
    }

    void theViewMasksOutsideTheCropArea()
    {
        ImageCropController controller;
        controller.setImageBytes(jpegBytes(filledImage(QSize(400, 300), Qt::white)));
        ImageCropView view(&controller);
        view.resize(440, 340);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // 400x300 inside the margins of 20: drawn at scale 1.
        QCOMPARE(view.imageArea(), QRectF(20, 20, 400, 300));
        // The starting area of a 400x300 picture is (40, 30) 320x240; the margin of 20 moves it to
        // (60, 50) in the view.
        QCOMPARE(view.cropArea(), QRectF(60, 50, 320, 240));
        QImage shot(view.size(), QImage::Format_RGB32);
        // Gives the image defined pixels before the view is rendered over it.
        shot.fill(Qt::black);
        view.render(&shot);
        // Inside: the picture as it is; outside: under black at 55 %.
        QVERIFY(near(shot.pixelColor(200, 160), Qt::white, 8));
        // White under the mask keeps the uncovered share: 255 * 0.45 = 114.75, rounded to 115. The
        // sample at x 30 is right of the picture's edge at 20 but left of the crop area at 60, so
        // it shows masked picture and not the margin.
        const int masked = qRound(255 * (1 - ImageCropView::maskOpacity));
        QVERIFY2(near(shot.pixelColor(30, 160), QColor(masked, masked, masked), 8),
                 qPrintable(shot.pixelColor(30, 160).name()));
    }

    void handlesResizeAndTheInsideMoves_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<int>("handle");
        QTest::addColumn<QRect>("kept");
        // The view shows the 400x300 picture at scale 1 from (20, 20); the crop area starts at
        // (40, 30) 320x240 in the picture, (60, 50)..(380, 290) in the view.
        QTest::newRow("bottom right corner") << QPoint(380, 290) << QPoint(-100, -40)
                                             << int(ImageCropView::Handle::bottomRight) << QRect(40, 30, 220, 200);
        // The corner stops at the picture's border, 40 - 100 becoming 0, while the opposite corner
        // stays at (360, 270). That is why the size grows to 360x270.
        QTest::newRow("top left corner") << QPoint(60, 50) << QPoint(-100, -100) << int(ImageCropView::Handle::topLeft)
                                         << QRect(0, 0, 360, 270);
        // An edge follows one axis only: x goes from 40 to 90 and the width from 320 to 270, and
        // the 30 pixels downwards are ignored.
        QTest::newRow("left edge") << QPoint(60, 170) << QPoint(50, 30) << int(ImageCropView::Handle::left)
                                   << QRect(90, 30, 270, 240);
        // The height stops at the minimum of 32 instead of turning negative, and the top edge
        // stays at 30.
        QTest::newRow("bottom edge, not past the top")
            << QPoint(220, 290) << QPoint(0, -400) << int(ImageCropView::Handle::bottom) << QRect(40, 30, 320, 32);
        // Moving keeps the size, so x can reach 400 - 320 = 80 at most, although 40 + 200 was
        // asked. y has room and goes from 30 to 40.
        QTest::newRow("inside moves, stopping at the border")
            << QPoint(220, 170) << QPoint(200, 10) << int(ImageCropView::Handle::move) << QRect(80, 40, 320, 240);
    }

    void handlesResizeAndTheInsideMoves()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, by);
        QFETCH(int, handle);
        QFETCH(QRect, kept);
        ImageCropController controller;
        controller.setImageBytes(jpegBytes(filledImage(QSize(400, 300), Qt::gray)));
        ImageCropView view(&controller);
        view.resize(440, 340);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(int(view.handleAt(from)), handle);
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        // Two moves catch offsets being added twice. If the second one applied the whole distance
        // to the already changed area, the bottom right row would end 320 - 50 - 100 = 170 wide
        // instead of 220.
        QTest::mouseMove(&view, from + by / 2);
        QTest::mouseMove(&view, from + by);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, from + by);
        QCOMPARE(controller.cropRect(), kept);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its generated moc code has to be included
// here, after the class definition.
QTEST_MAIN(TestImageCropView)
#include "tst_image_crop_view.moc"
