/*
 * Checks app icon drawing by its pixels: the bare preset squares, the rounded badge widget and the
 * option cards that contain a badge. Squares are read directly, while widgets are first painted
 * over magenta so that unpainted corners can be told from painted ones. Both then go through the
 * same count of pixels near a glyph colour inside a centred box. The expected gradient colours
 * come from the drawing code itself, whereas the glyph colours are written out in the data rows.
 */
#include "app/app_icon.h"
#include "app/app_icon_image.h"
#include "app/icon_option_card.h"
#include "support/color_test_support.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

namespace {

QColor rgb(const Rgb& colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

/// How many pixels of the centred box (fraction of the side) are within the tolerance of colour.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 24)
{
    int count = 0;
    // QRect's bottom() and right() name the last row and column inside the area, hence <= in both
    // loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (colorsNear(image.pixelColor(x, y), colour, tolerance)) {
                ++count;
            }
        }
    }
    return count;
}

// The centred box that leaves out three tenths of the side, rounded down, at each edge. For a side
// of 52 the inset is 15 and the box is 22 by 22, covering pixels 15 to 36.
QRect middle(int side)
{
    const int inset = side * 3 / 10;
    return QRect(inset, inset, side - 2 * inset, side - 2 * inset);
}

/// The widget painted over an opaque magenta ground, so that what it leaves unpainted shows.
QImage renderOnMagenta(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 255));
    // DrawChildren alone leaves out DrawWindowBackground, which would fill the ground with the
    // widget's own background and hide the magenta.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Writes a one-colour picture that is wider than high, so a square badge cannot show it at its own
// proportions. A QVERIFY that fails here marks the test as failed but returns only from this
// helper, and the calling test goes on.
void writeSolidPng(const QString& path, const QColor& colour)
{
    QImage image(64, 40, QImage::Format_RGBA8888);
    image.fill(colour);
    QVERIFY(image.save(path, "PNG"));
}

} // namespace

class TestAppIcon final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void presetBadges_data()
    {
        QTest::addColumn<AppIconPreset>("preset");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QColor>("glyph");
        // The least share of the middle, in percent, that the glyph covers (">_" is thin text).
        QTest::addColumn<int>("glyphShare");
        // A point (fractions of the side) on a layer other than the glyph, and its colour.
        QTest::addColumn<QPointF>("markerAt");
        // Rows without a marker pass a default QColor, which is invalid and makes the test skip
        // the marker check.
        QTest::addColumn<QColor>("marker");

        // At size 52 this marker rounds to pixel (42, 15), to the right of the box in which the
        // glyph is counted.
        QTest::newRow("orbital 52") << AppIconPreset::orbital << 52 << false << QColor(Qt::white) << 10
                                    << QPointF(0.80, 0.28) << QColor(Qt::white);
        QTest::newRow("orbital 30") << AppIconPreset::orbital << 30 << false << QColor(Qt::white) << 10 << QPointF()
                                    << QColor();
        QTest::newRow("sunrise 52") << AppIconPreset::sunrise << 52 << true << QColor(0x8E, 0x45, 0x1A) << 10
                                    << QPointF() << QColor();
        QTest::newRow("neonPulse 52") << AppIconPreset::neonPulse << 52 << false << QColor(0x00, 0xF6, 0xFF) << 10
                                      << QPointF(0.25, 0.19) << QColor(0xFF, 0x47, 0xA6);
        QTest::newRow("terminalCore 52") << AppIconPreset::terminalCore << 52 << true << QColor(0x5C, 0xFF, 0x6A) << 3
                                         << QPointF() << QColor();
        QTest::newRow("navigator 52") << AppIconPreset::navigator << 52 << false << QColor(0x31, 0x5C, 0xFF) << 10
                                      << QPointF() << QColor();
        QTest::newRow("navigator 120") << AppIconPreset::navigator << 120 << false << QColor(0x31, 0x5C, 0xFF) << 10
                                       << QPointF() << QColor();
    }

    void presetBadges()
    {
        QFETCH(AppIconPreset, preset);
        QFETCH(int, size);
        QFETCH(bool, vertical);
        QFETCH(QColor, glyph);
        QFETCH(int, glyphShare);
        QFETCH(QPointF, markerAt);
        QFETCH(QColor, marker);

        const QImage square = AppIconBadge::presetSquare(preset, size);
        QCOMPARE(square.size(), QSize(size, size));
        const appIconImage::PresetGradient gradient = appIconImage::presetGradient(preset);
        QCOMPARE(gradient.direction == appIconImage::GradientDirection::vertical, vertical);
        const QList<Rgb>& stops = gradient.stops;
        // Must hold before the corner checks, which take stops.at(1) as the middle of the
        // gradient.
        QCOMPARE(stops.size(), 3);
        const int last = size - 1;
        // The corners hold the gradient's ends, as in the window icon.
        QCOMPARE(colorHex(square.pixelColor(0, 0)), colorHex(rgb(stops.first())));
        QCOMPARE(colorHex(square.pixelColor(last, last)), colorHex(rgb(stops.last())));
        // Top to bottom: the top-right corner is the first stop too; corner to corner: the middle.
        QCOMPARE(colorHex(square.pixelColor(last, 0)), colorHex(rgb(vertical ? stops.first() : stops.at(1))));
        QCOMPARE(colorHex(square.pixelColor(0, last)), colorHex(rgb(vertical ? stops.last() : stops.at(1))));

        // The glyph fills a good part of the middle; the gradient alone has none of its colour.
        const QRect centre = middle(size);
        const int glyphPixels = pixelsNear(square, centre, glyph);
        // Both sides are scaled by 100 to stay in whole numbers. At size 52 the box has 484
        // pixels, so a share of 10 needs at least 49 glyph pixels and a share of 3 needs at least
        // 15.
        QVERIFY2(
            glyphPixels * 100 >= centre.width() * centre.height() * glyphShare,
            qPrintable(QStringLiteral("%1 glyph pixels of %2").arg(glyphPixels).arg(centre.width() * centre.height())));
        QCOMPARE(pixelsNear(appIconImage::renderPresetGradient(preset, size), centre, glyph), 0);

        if (marker.isValid()) {
            const QPoint at(qRound(markerAt.x() * size), qRound(markerAt.y() * size));
            QVERIFY2(colorsNear(square.pixelColor(at), marker, 8), qPrintable(colorHex(square.pixelColor(at))));
        }
    }

    void presetSquaresFollowThePixelRatio()
    {
        const QImage twice = AppIconBadge::presetSquare(AppIconPreset::neonPulse, 30, 2.0);
        // A side of 30 at ratio 2 gives 60 device pixels. pixelColor counts in device pixels too,
        // so the box below is taken for 60, not 30.
        QCOMPARE(twice.size(), QSize(60, 60));
        QCOMPARE(twice.devicePixelRatio(), 2.0);
        QVERIFY(pixelsNear(twice, middle(60), QColor(0x00, 0xF6, 0xFF)) > 0);
    }

    void theBadgeIsARoundedSquareOfItsPreset_data()
    {
        QTest::addColumn<AppIconPreset>("preset");
        QTest::addColumn<QColor>("glyph");
        QTest::newRow("orbital") << AppIconPreset::orbital << QColor(Qt::white);
        QTest::newRow("terminalCore") << AppIconPreset::terminalCore << QColor(0x5C, 0xFF, 0x6A);
    }

    void theBadgeIsARoundedSquareOfItsPreset()
    {
        QFETCH(AppIconPreset, preset);
        QFETCH(QColor, glyph);
        QTemporaryDir folder;
        // A preset selection has the window icon's PNG beside it; the badge draws the preset.
        const QString png = folder.filePath(QStringLiteral("app_icon_window.png"));
        // Red serves as a telltale: if the badge loaded this file instead of drawing the preset,
        // the count at the end would not be zero.
        writeSolidPng(png, Qt::red);
        AppIconSelection selection;
        selection.preset = preset;
        selection.iconFilePath = png;
        selection.iconFileStamp = 1;
        AppIconBadge badge(52);
        badge.setSelection(selection);
        // Gives a picture that loads in the background time to appear; without the wait, the
        // absence of red would prove little.
        QTest::qWait(50);
        const QImage image = renderOnMagenta(badge);
        // The first and last pixels, 0 and 51 on each axis, lie outside the rounded corners and
        // must keep the ground colour.
        QCOMPARE(colorHex(image.pixelColor(0, 0)), colorHex(QColor(255, 0, 255)));
        QCOMPARE(colorHex(image.pixelColor(51, 51)), colorHex(QColor(255, 0, 255)));
        QVERIFY(pixelsNear(image, middle(52), glyph) > 0);
        QCOMPARE(pixelsNear(image, image.rect(), Qt::red, 8), 0);
    }

    void aCustomBadgeShowsItsPicture()
    {
        QTemporaryDir folder;
        const QString png = folder.filePath(QStringLiteral("app_icon_window.png"));
        writeSolidPng(png, QColor(200, 30, 40));
        AppIconSelection selection;
        selection.mode = AppIconMode::custom;
        selection.iconFilePath = png;
        selection.iconFileStamp = 7;
        selection.customImagePath = png;
        AppIconBadge badge(52);
        badge.setSelection(selection);
        // The badge is painted again on each try, because the picture may arrive some time after
        // setSelection. Pixel (26, 26) is the centre of a side of 52.
        QTRY_VERIFY(colorsNear(renderOnMagenta(badge).pixelColor(26, 26), QColor(200, 30, 40)));
        // Rounded like the presets.
        QCOMPARE(colorHex(renderOnMagenta(badge).pixelColor(0, 0)), colorHex(QColor(255, 0, 255)));

        // Back to a preset: its drawing at once, not the last picture.
        AppIconSelection preset;
        preset.preset = AppIconPreset::navigator;
        badge.setSelection(preset);
        // Painted straight after the change with no wait in between, so a preset that appeared
        // only after a later load would fail here.
        const QImage image = renderOnMagenta(badge);
        QVERIFY(pixelsNear(image, middle(52), QColor(0x31, 0x5C, 0xFF)) > 0);
        QCOMPARE(pixelsNear(image, image.rect(), QColor(200, 30, 40), 8), 0);
    }

    void aCustomBadgeWithoutItsFileShowsThePreset()
    {
        QTemporaryDir folder;
        const QString missing = folder.filePath(QStringLiteral("gone.png"));
        // The preset is left at its default, and the checks below expect that to be orbital: a
        // white glyph on orbital's gradient.
        AppIconSelection selection;
        selection.mode = AppIconMode::custom;
        selection.iconFilePath = missing;
        selection.iconFileStamp = 3;
        selection.customImagePath = missing;
        AppIconBadge badge(52);
        badge.setSelection(selection);
        // Leaves time for the attempt to load the missing file to end, so that the checks see the
        // lasting state and not just the first paint.
        QTest::qWait(100);
        const QImage image = renderOnMagenta(badge);
        QVERIFY(pixelsNear(image, middle(52), Qt::white) > 0);
        // This point is on the top edge, clear of the rounded corner. It is about a fifth of the
        // way along the diagonal (21 of 102 steps), so the colour has already moved off the first
        // stop and the tolerance is wide.
        QVERIFY(colorsNear(image.pixelColor(20, 1),
                           rgb(appIconImage::presetGradient(AppIconPreset::orbital).stops.first()), 40));
    }

    void optionCardsShowTheirPresetBadge_data()
    {
        QTest::addColumn<AppIconPreset>("preset");
        QTest::addColumn<QColor>("glyph");
        QTest::newRow("sunrise") << AppIconPreset::sunrise << QColor(0x8E, 0x45, 0x1A);
        QTest::newRow("neonPulse") << AppIconPreset::neonPulse << QColor(0x00, 0xF6, 0xFF);
        QTest::newRow("navigator") << AppIconPreset::navigator << QColor(0x31, 0x5C, 0xFF);
    }

    void optionCardsShowTheirPresetBadge()
    {
        QFETCH(AppIconPreset, preset);
        QFETCH(QColor, glyph);
        IconOptionCard card(preset, QStringLiteral("Label"));
        card.setOnPressed([] {});
        // The card is never shown, so it is given its size here; renderOnMagenta makes its image
        // as large as the widget.
        card.resize(card.sizeHint());
        const QImage image = renderOnMagenta(card);
        // Where the badge should sit in the card: centred across cardWidth and one padding below
        // the top edge.
        const QRect badge((IconOptionCard::cardWidth - IconOptionCard::badgeSize) / 2, IconOptionCard::padding,
                          IconOptionCard::badgeSize, IconOptionCard::badgeSize);
        // The box is worked out for a badge of 52 and then moved to the badge's place in the card.
        // At least 40 of its 484 pixels must have the glyph colour.
        QVERIFY(pixelsNear(image, middle(52).translated(badge.topLeft()), glyph) >= 40);
        // The badge's top-left gradient colour just inside its rounded corner.
        const QPoint inside = badge.topLeft() + QPoint(16, 16);
        // Compared with the same pixel of a separately drawn square, since the gradient at (16,
        // 16) is no longer exactly its first stop. A badge drawn out of place or at another size
        // could differ here.
        QVERIFY(colorsNear(image.pixelColor(inside), AppIconBadge::presetSquare(preset, 52).pixelColor(16, 16), 3));
    }
};

QTEST_MAIN(TestAppIcon)
#include "tst_app_icon.moc"
