/*
 * Checks how an app icon is drawn, stored on disk and published as state. Some tests stay in
 * memory and compare gradients and preset drawings with colours worked out by hand. Others run the
 * storage object on a test environment's documents and compare the icon PNG, its time stamp and
 * the settings JSON. The controller tests go one level higher: they await a future, then compare
 * the published selection with what the storage left on disk. A test with a table takes its rows
 * from the slot of the same name ending in _data, and a test that touches the disk builds its own
 * TestEnvironment.
 */
#include "app/app_icon_controller.h"
#include "app/app_icon_image.h"
#include "app/app_icon_storage.h"
#include "support/phone_photo.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

using namespace testing;

// Test rows travel through QVariant, so a type used with addColumn and QFETCH must be known to the
// meta-type system. The macro has to stand at global scope, before the first use of the type.
Q_DECLARE_METATYPE(Rgb)
Q_DECLARE_METATYPE(AppIconPreset)
Q_DECLARE_METATYPE(AppIconMode)

namespace QTest {
// QCOMPARE calls this to print both values when a comparison fails. Without the specialisation a
// failed gradient test would not show which channel was off.
template <>
char* toString(const Rgb& rgb)
{
    // Qt Test frees the returned text with delete[], so it must be a heap copy made by qstrdup; a
    // pointer into the temporary QByteArray would dangle.
    return qstrdup(QByteArray("Rgb(" + QByteArray::number(rgb.red) + ", " + QByteArray::number(rgb.green) + ", " +
                              QByteArray::number(rgb.blue) + ")"));
}
} // namespace QTest

namespace {

using Stops = QList<Rgb>;

// Two different colours of these three are at least 200 apart in two channels, so even the widest
// tolerance used below, 24, cannot take one for another.
const QColor red(255, 0, 0);
const QColor green(0, 200, 0);
const QColor blue(0, 0, 255);

/// A picture whose centred square (side = the shorter side, offsets rounded down) is green with
/// a blue top-left quadrant, and whose strips outside that square are red.
QImage croppingProbe(int width, int height)
{
    // RGB32 has no alpha channel, so the probe is opaque in whichever format it is encoded later.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(red);
    // For 301 x 200 the side is 200 and left is 101 / 2 = 50, which leaves a red strip of 50
    // columns on the left and 51 on the right. A crop that rounded the offset up would take in a
    // red column at its right edge.
    const int side = std::min(width, height);
    const int left = (width - side) / 2;
    const int top = (height - side) / 2;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            image.setPixelColor(left + x, top + y, (x < side / 2 && y < side / 2) ? blue : green);
        }
    }
    return image;
}

// Encodes in memory and returns the bytes, so a test can write them under a name of its choice or
// cut them short.
QByteArray encodeAs(const QImage& image, const QByteArray& format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Quality 100 makes Qt's WebP writer code without loss, which the WebP row with tolerance 0
    // depends on. JPEG stays lossy even here.
    writer.setQuality(100);
    if (!writer.write(image)) {
        // qFatal ends the whole run: a QVERIFY cannot be used in a function that returns a value,
        // and empty bytes would turn up later as a misleading failure about unsupported images.
        qFatal("cannot encode %s: %s", format.constData(), qPrintable(writer.errorString()));
    }
    return bytes;
}

// Compares channel by channel, with the limit included: at tolerance 24 a green of 176 still
// matches 200, and 175 does not. Alpha gets no tolerance, so a pixel that is even slightly
// transparent fails.
bool near(const QColor& actual, const QColor& expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance && actual.alpha() == 255;
}

// Comparing these strings instead of the colours makes a failed QCOMPARE print the four channels
// of both sides.
QString describe(const QColor& colour)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

// Images of different formats compare as unequal in Qt even if their pixels agree, so the decoded
// file is brought to RGBA8888, the format in which the presets are rendered. Bytes that are no PNG
// give a null image, which equals no rendered preset.
QImage readPng(const QString& path)
{
    return QImage::fromData(readFile(path), "PNG").convertToFormat(QImage::Format_RGBA8888);
}

} // namespace

// Qt Test calls the private slots one after another; a slot ending in _data is not a test but
// fills the table for its partner, which then runs once per row. A QCOMPARE or QVERIFY that fails
// returns from the function it stands in.
class TestAppIconStorage final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows that go down are needed beside those that go up. From 1 to 0 at 0.5 the result is
    // 0.5, which rounds to 1; code that rounded the change of -0.5 away from zero first would
    // arrive at 0. Rounding halves to even would fail as well, since 2.5 must become 3.
    void lerpRoundsHalvesAwayFromZero_data()
    {
        QTest::addColumn<Rgb>("a");
        QTest::addColumn<Rgb>("b");
        QTest::addColumn<double>("u");
        QTest::addColumn<Rgb>("expected");
        QTest::newRow("halves going up") << Rgb{0, 0, 0} << Rgb{1, 3, 5} << 0.5 << Rgb{1, 2, 3};
        QTest::newRow("halves going down") << Rgb{1, 3, 5} << Rgb{0, 0, 0} << 0.5 << Rgb{1, 2, 3};
        // Here the three channels are 2.4, 76 and 252.6, giving 2, 76 and 253. With 0.26 in the
        // next row they are 2.6, 74 and 252.4, so each fraction lands on the other side of its
        // half.
        QTest::newRow("below a half") << Rgb{0, 100, 255} << Rgb{10, 0, 245} << 0.24 << Rgb{2, 76, 253};
        QTest::newRow("above a half") << Rgb{0, 100, 255} << Rgb{10, 0, 245} << 0.26 << Rgb{3, 74, 252};
        QTest::newRow("start") << Rgb{49, 92, 255} << Rgb{78, 132, 255} << 0.0 << Rgb{49, 92, 255};
        QTest::newRow("end") << Rgb{49, 92, 255} << Rgb{78, 132, 255} << 1.0 << Rgb{78, 132, 255};
    }

    void lerpRoundsHalvesAwayFromZero()
    {
        QFETCH(Rgb, a);
        QFETCH(Rgb, b);
        QFETCH(double, u);
        QFETCH(Rgb, expected);
        QCOMPARE(Rgb::lerp(a, b, u), expected);
    }

    // With n stops there are n - 1 segments of equal length. The rows cover the places where
    // choosing a segment can go wrong: a single stop, values outside 0 to 1, the exact joints and
    // the inside of a segment.
    void sampleGradientPicksTheSegment_data()
    {
        const Rgb black{0, 0, 0};
        const Rgb white{255, 255, 255};
        const Rgb mid{100, 200, 50};
        QTest::addColumn<Stops>("stops");
        QTest::addColumn<double>("t");
        QTest::addColumn<Rgb>("expected");
        QTest::newRow("one stop") << Stops{mid} << 0.7 << mid;
        QTest::newRow("below zero clamps") << Stops{black, mid, white} << -0.5 << black;
        QTest::newRow("above one clamps") << Stops{black, mid, white} << 1.5 << white;
        // At t = 1 the scaled position is 2 with only two segments, so there is no stop after it
        // to blend with; the last stop itself has to come back.
        QTest::newRow("one is the last stop") << Stops{black, mid, white} << 1.0 << white;
        QTest::newRow("half is the middle stop") << Stops{black, mid, white} << 0.5 << mid;
        QTest::newRow("first segment") << Stops{black, mid, black} << 0.25 << Rgb{50, 100, 25};
        QTest::newRow("second segment") << Stops{black, mid, black} << 0.75 << Rgb{50, 100, 25};
        QTest::newRow("two stops round half up") << Stops{black, white} << 0.5 << Rgb{128, 128, 128};
        // 0.6 times 3 segments is 1.8, so the sample lies 0.8 of the way from white to mid: 255 -
        // 0.8 * 155 = 131, 255 - 0.8 * 55 = 211 and 255 - 0.8 * 205 = 91.
        QTest::newRow("four stops") << Stops{black, white, mid, black} << 0.6 << Rgb{131, 211, 91};
    }

    void sampleGradientPicksTheSegment()
    {
        QFETCH(Stops, stops);
        QFETCH(double, t);
        QFETCH(Rgb, expected);
        QCOMPARE(appIconImage::sampleGradient(stops, t), expected);
    }

    // Both fills place the first stop on the first pixel and the last stop on the last one. A row
    // therefore sits at y / (height - 1), and a diagonal pixel at (x + y) / (width + height - 2).
    void gradientsFillRowsAndDiagonals()
    {
        const Stops stops{{0, 0, 0}, {200, 100, 0}};
        // Width and height differ so that dividing by the wrong one shows: with 3 rows, row 1 is
        // exactly halfway.
        QImage vertical(4, 3, QImage::Format_RGBA8888);
        // A new QImage holds undefined memory. Starting from transparent also means that a fill
        // which left alpha untouched would fail, because the expected colours are opaque.
        vertical.fill(Qt::transparent);
        appIconImage::fillVerticalGradient(vertical, stops);
        for (int x = 0; x < 4; ++x) {
            QCOMPARE(vertical.pixelColor(x, 0), QColor(0, 0, 0));
            QCOMPARE(vertical.pixelColor(x, 1), QColor(100, 50, 0));
            QCOMPARE(vertical.pixelColor(x, 2), QColor(200, 100, 0));
        }

        QImage diagonal(3, 3, QImage::Format_RGBA8888);
        diagonal.fill(Qt::transparent);
        appIconImage::fillDiagonalGradient(diagonal, stops);
        QCOMPARE(diagonal.pixelColor(0, 0), QColor(0, 0, 0));
        // One step out of 3 + 3 - 2 = 4 gives t = 0.25, so red is 50 and green 25. Pixels with the
        // same x + y must agree, whichever way they are reached.
        QCOMPARE(diagonal.pixelColor(1, 0), QColor(50, 25, 0));
        QCOMPARE(diagonal.pixelColor(0, 1), QColor(50, 25, 0));
        QCOMPARE(diagonal.pixelColor(2, 0), QColor(100, 50, 0));
        QCOMPARE(diagonal.pixelColor(1, 1), QColor(100, 50, 0));
        QCOMPARE(diagonal.pixelColor(0, 2), QColor(100, 50, 0));
        QCOMPARE(diagonal.pixelColor(2, 2), QColor(200, 100, 0));
    }

    // The positions are picked in pairs around edges: the last pixel that belongs to a shape and
    // the first that does not. A shape moved or resized by one pixel therefore changes at least
    // one row in many of these places.
    void presetsDrawTheirShapes_data()
    {
        QTest::addColumn<AppIconPreset>("preset");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QColor>("expected");
        // The lambda fixes the column order in one place; the values streamed into a row must
        // follow the order of the addColumn calls.
        const auto row = [](const char* name, AppIconPreset preset, QPoint position, QColor expected) {
            QTest::newRow(name) << preset << position << expected;
        };
        using P = AppIconPreset;
        // Backgrounds: the gradient's first stop top left, its last bottom right; on a diagonal
        // gradient x + y = 255 is exactly the middle stop.
        row("orbital top left", P::orbital, {0, 0}, QColor(49, 92, 255));
        row("orbital anti-diagonal", P::orbital, {255, 0}, QColor(78, 132, 255));
        row("orbital bottom right", P::orbital, {255, 255}, QColor(140, 200, 255));
        // The point and the orbit's top at (128, 50) are both 78 pixels from (128, 128). Beneath
        // it x + y = 334, which is 79 / 255 past the middle stop, so the gradient has red 97.
        // White at 170 of 255 then gives 97 + 158 * 170 / 255, about 202.
        row("orbital orbit right", P::orbital, {206, 128}, QColor(202, 221, 255)); // white at 170 blended
        row("orbital orbit top", P::orbital, {128, 50}, QColor(193, 210, 255));
        row("orbital outside orbit", P::orbital, {207, 128}, QColor(97, 153, 255));
        row("orbital dot centre", P::orbital, {182, 74}, QColor(255, 255, 255));
        row("orbital card edge", P::orbital, {128, 92}, QColor(255, 255, 255));
        // The rounding cuts the corner pixel away, so the bare gradient shows: x + y = 184 gives
        // red 49 + 29 * 184 / 255, about 70. The row above it proves that row 92 does belong to
        // the card further along.
        row("orbital card rounded corner", P::orbital, {92, 92}, QColor(70, 121, 255));
        row("orbital card left of it", P::orbital, {91, 130}, QColor(74, 127, 255));
        row("orbital line", P::orbital, {128, 114}, QColor(49, 92, 255));
        // Rows 110 and 117 are both line colour while 109 and 118 are card, which pins the line to
        // exactly eight rows with hard edges.
        row("orbital line top row", P::orbital, {128, 110}, QColor(49, 92, 255));
        row("orbital line bottom row", P::orbital, {128, 117}, QColor(49, 92, 255));
        row("orbital above the line", P::orbital, {128, 109}, QColor(255, 255, 255));
        row("orbital below the line", P::orbital, {128, 118}, QColor(255, 255, 255));
        row("orbital third line", P::orbital, {120, 150}, QColor(49, 92, 255));

        row("sunrise top", P::sunrise, {0, 0}, QColor(255, 242, 216));
        row("sunrise bottom", P::sunrise, {0, 255}, QColor(255, 154, 90));
        // A straight blend from top to bottom would have blue 216 - 126 * 64 / 255, about 184, at
        // this row. The expected 175 shows that an inner stop takes part.
        row("sunrise row 64", P::sunrise, {10, 64}, QColor(255, 221, 175));
        row("sunrise bar", P::sunrise, {60, 184}, QColor(255, 233, 214)); // white at 180 blended
        row("sunrise bar rounded end", P::sunrise, {46, 176}, QColor(255, 183, 118));
        row("sunrise disc", P::sunrise, {128, 196}, QColor(255, 247, 234));
        row("sunrise card", P::sunrise, {100, 90}, QColor(255, 247, 234));
        row("sunrise line", P::sunrise, {128, 103}, QColor(142, 69, 26));
        row("sunrise line last row", P::sunrise, {128, 108}, QColor(142, 69, 26));
        row("sunrise above line", P::sunrise, {128, 102}, QColor(255, 247, 234));
        row("sunrise below line", P::sunrise, {128, 109}, QColor(255, 247, 234));
        row("sunrise second line", P::sunrise, {128, 126}, QColor(142, 69, 26));

        // Columns 48 and 53 have the frame colour, 47 and 54 the background, so the frame is six
        // pixels wide. Its colour lies between the background and the bolt's cyan, as the frame is
        // blended rather than painted solid.
        row("neon frame outer column", P::neonPulse, {48, 128}, QColor(5, 195, 208));
        row("neon frame inner column", P::neonPulse, {53, 128}, QColor(5, 195, 208));
        row("neon inside the frame", P::neonPulse, {54, 128}, QColor(23, 8, 37));
        row("neon outside the frame", P::neonPulse, {47, 128}, QColor(23, 8, 37));
        row("neon bar top left", P::neonPulse, {42, 42}, QColor(255, 71, 166));
        row("neon bar bottom right", P::neonPulse, {90, 58}, QColor(255, 71, 166));
        row("neon right of the bar", P::neonPulse, {91, 58}, QColor(21, 8, 35));
        row("neon bolt middle", P::neonPulse, {130, 134}, QColor(0, 246, 255));
        row("neon bolt top", P::neonPulse, {148, 84}, QColor(0, 246, 255));
        row("neon bolt bottom", P::neonPulse, {108, 188}, QColor(0, 246, 255));

        row("terminal top", P::terminalCore, {0, 0}, QColor(5, 17, 5));
        // This row is brighter than both the top and the bottom row, which a gradient without an
        // inner stop could not produce.
        row("terminal row 127", P::terminalCore, {0, 127}, QColor(8, 24, 8));
        row("terminal bottom", P::terminalCore, {0, 255}, QColor(4, 16, 4));
        row("terminal frame", P::terminalCore, {42, 128}, QColor(61, 169, 69));
        row("terminal chevron tip", P::terminalCore, {116, 144}, QColor(92, 255, 106));
        row("terminal cursor", P::terminalCore, {150, 172}, QColor(92, 255, 106));
        row("terminal stroke", P::terminalCore, {168, 160}, QColor(92, 255, 106));

        row("navigator top left", P::navigator, {0, 0}, QColor(247, 251, 255));
        row("navigator anti-diagonal", P::navigator, {255, 0}, QColor(221, 233, 255));
        row("navigator bottom right", P::navigator, {255, 255}, QColor(183, 209, 255));
        // The frame covers columns 40 to 44. It lets the diagonal gradient show through, which is
        // why red drops from 163 to 162 within its width.
        row("navigator frame outer column", P::navigator, {40, 128}, QColor(163, 179, 255));
        row("navigator frame fifth column", P::navigator, {44, 128}, QColor(162, 179, 255));
        row("navigator inside the frame", P::navigator, {45, 128}, QColor(229, 239, 255));
        // Right and top are both 58 pixels from (128, 128). The two colours differ slightly
        // because the blended ring lies over different parts of the gradient.
        row("navigator ring right", P::navigator, {186, 128}, QColor(97, 132, 255));
        row("navigator ring top", P::navigator, {128, 70}, QColor(101, 135, 255));
        row("navigator needle", P::navigator, {147, 123}, QColor(49, 92, 255));
        row("navigator needle tail", P::navigator, {146, 151}, QColor(49, 92, 255));
    }

    // Renders the whole preset for each row and looks at one pixel. Format and size are compared
    // first, so that a wrong canvas is reported as such and not as a wrong colour.
    void presetsDrawTheirShapes()
    {
        QFETCH(AppIconPreset, preset);
        QFETCH(QPoint, position);
        QFETCH(QColor, expected);
        const QImage image = appIconImage::renderPresetImage(preset);
        QCOMPARE(image.format(), QImage::Format_RGBA8888);
        QCOMPARE(image.size(), QSize(256, 256));
        QCOMPARE(describe(image.pixelColor(position)), describe(expected));
    }

    // The rows come from the list of presets itself, so a preset added to that list is compared
    // here without a change to the test. newRow copies the name, so the temporary behind
    // qPrintable may go away.
    void presetSvgMatchesThePixels_data()
    {
        QTest::addColumn<AppIconPreset>("preset");
        for (AppIconPreset preset : allAppIconPresets()) {
            QTest::newRow(qPrintable(appIconPresetId(preset))) << preset;
        }
    }

    // Draws the SVG form at its natural size and counts the pixels that differ clearly from the
    // pixel form, since the two are separate outputs that must show the same icon.
    void presetSvgMatchesThePixels()
    {
        QFETCH(AppIconPreset, preset);
        QSvgRenderer renderer(appIconImage::renderPresetSvg(preset));
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.defaultSize(), QSize(256, 256));
        QImage drawn(256, 256, QImage::Format_RGBA8888);
        // The canvas has to be cleared first: parts the SVG left unpainted would otherwise hold
        // undefined memory, and the count would vary from run to run.
        drawn.fill(Qt::transparent);
        {
            // The inner block destroys the painter, which ends the painting before the pixels are
            // read.
            QPainter painter(&drawn);
            renderer.render(&painter);
        }
        const QImage pixels = appIconImage::renderPresetImage(preset);
        // The vector shapes are anti-aliased where the pixels have hard edges, so the pixels
        // along an outline may differ much (up to about 370 of them, mostly on the one-pixel
        // rings); a missing shape, or one in another colour or place, adds hundreds more. The
        // gradient agrees everywhere.
        constexpr int farLimit = 500;
        int far = 0;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const QColor a = drawn.pixelColor(x, y);
                const QColor b = pixels.pixelColor(x, y);
                // The largest difference of the four channels decides, so a fault in a single
                // channel is not averaged away.
                const int difference = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                                 std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
                // A difference of 40 is still tolerated and 41 counts. This lets small rounding
                // differences between the two ways of drawing pass across the gradient.
                far += difference > 40 ? 1 : 0;
            }
        }
        // 499 differing pixels pass and 500 fail, out of 65536.
        QVERIFY2(far < farLimit, qPrintable(QStringLiteral("%1 pixels differ").arg(far)));
        // The two corners hold the first and last gradient stops and must match exactly. The count
        // above would miss a gradient that is wrong by less than 40 over the whole picture.
        QCOMPARE(describe(drawn.pixelColor(0, 0)), describe(pixels.pixelColor(0, 0)));
        QCOMPARE(describe(drawn.pixelColor(255, 255)), describe(pixels.pixelColor(255, 255)));
    }

    void filledCirclesAreAntialiasedAndLinesAreNot()
    {
        const QImage image = appIconImage::renderPresetImage(AppIconPreset::orbital);
        // On the dot's rim (12 from its centre) the white only partly covers the gradient.
        const QColor rim = image.pixelColor(194, 74);
        // Two pixels further out there is bare gradient with red about 82, and at the rim the
        // gradient alone would have about 81. A rim redder than this can only come from white
        // mixed in, and staying below 255 shows that the mix is partial.
        const QColor under = image.pixelColor(196, 74);
        QVERIFY2(rim.red() > under.red() && rim.red() < 255, qPrintable(describe(rim)));
        // A line's edge pixels are either line or card, never a mix.
        for (int y = 100; y < 160; ++y) {
            // The column at x = 128 crosses the card's text lines, so walking down it passes their
            // upper and lower edges.
            const QColor c = image.pixelColor(128, y);
            QVERIFY2(c == QColor(255, 255, 255) || c == QColor(49, 92, 255), qPrintable(describe(c)));
        }
    }

    // Reads the header fields straight from the bytes, because decoding through readPng converts
    // to RGBA and would hide a file stored with another colour type.
    void presetPngIsRgbaAndHoldsTheDrawing()
    {
        TestEnvironment env;
        AppIconStorage storage(env.documents());
        const AppIconSelection selection = storage.writePreset(AppIconPreset::neonPulse);
        const QByteArray png = readFile(selection.iconFilePath);
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        // After the 8-byte signature come 4 bytes of chunk length, so the chunk type starts at 12.
        // Its data starts at 16 with width and height, 4 bytes each and big-endian, followed by
        // bit depth at 24 and colour type at 25.
        QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(qFromBigEndian<quint32>(png.constData() + 16), 256u);
        QCOMPARE(qFromBigEndian<quint32>(png.constData() + 20), 256u);
        QCOMPARE(int(png.at(24)), 8); // bits per channel
        QCOMPARE(int(png.at(25)), 6); // colour type: RGBA
        QCOMPARE(readPng(selection.iconFilePath), appIconImage::renderPresetImage(AppIconPreset::neonPulse));
    }

    // Awaiting the controller's future is enough to make the icon file appear. The choice itself
    // is not stored, so a start without settings leaves the settings file absent.
    void firstStartDrawsOrbitalWithoutWritingSettings()
    {
        TestEnvironment env;
        auto controller = env.container().read(appIconControllerProvider);
        const AppIconSelection selection = await(controller->future());
        AppIconStorage storage(env.documents());
        QCOMPARE(selection.mode, AppIconMode::preset);
        QCOMPARE(selection.preset, AppIconPreset::orbital);
        QCOMPARE(selection.iconFilePath, storage.windowIconFile());
        QCOMPARE(selection.customImagePath, std::nullopt);
        // The stamp is the file's own modification time in milliseconds, so it can be checked
        // against the disk without knowing when the write happened.
        QCOMPARE(selection.iconFileStamp, QFileInfo(storage.windowIconFile()).lastModified().toMSecsSinceEpoch());
        QVERIFY(selection.isPreset());
        QCOMPARE(readPng(storage.windowIconFile()), appIconImage::renderPresetImage(AppIconPreset::orbital));
        QVERIFY(!QFile::exists(storage.settingsFile()));
        QCOMPARE(resolveAppIconSelection(controller->state()), selection);
    }

    // A start that finds the preset's picture in place leaves the file alone (same bytes, same
    // stamp); a file holding anything else, or no picture at all, is drawn again.
    void startsRewriteTheWindowIconOnlyWhenItDiffers_data()
    {
        // The distinction matters further down: QByteArray() is null and leaves the drawn file
        // alone, while QByteArray("") is empty but not null and really produces an empty file.
        QTest::addColumn<QByteArray>("before"); // a null array: the preset's own picture
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("the preset's picture") << QByteArray() << false;
        QTest::newRow("another preset") << appIconImage::encodePng(
                                               appIconImage::renderPresetImage(AppIconPreset::sunrise))
                                        << true;
        QTest::newRow("not an image") << QByteArray("not a png") << true;
        QTest::newRow("empty") << QByteArray("") << true;
    }

    void startsRewriteTheWindowIconOnlyWhenItDiffers()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, rewritten);
        TestEnvironment env;
        AppIconStorage storage(env.documents());
        // This first read draws the icon, so each row starts from a valid picture and the second
        // read is the one under test.
        const AppIconSelection first = storage.read();
        if (!before.isNull()) {
            writeFile(storage.windowIconFile(), before);
        }
        const QFileInfo written(storage.windowIconFile());
        // Taken after the file was overwritten, so a different stamp later can only come from the
        // second read and not from the test's own write.
        const qint64 stampBefore = written.lastModified().toMSecsSinceEpoch();
        const AppIconSelection second = storage.read();
        QCOMPARE(readPng(storage.windowIconFile()), appIconImage::renderPresetImage(AppIconPreset::orbital));
        QCOMPARE(second.iconFileStamp, QFileInfo(storage.windowIconFile()).lastModified().toMSecsSinceEpoch());
        // A redrawn file must show another stamp even though the writes follow each other at once;
        // an untouched one must keep its stamp exactly.
        QCOMPARE(second.iconFileStamp != stampBefore, rewritten);
        // The rows that put other bytes in place must end with a new cache key, although mode,
        // preset and path are the same as at first.
        QCOMPARE(second.cacheKey() == first.cacheKey(), before.isNull());
    }

    // Each row pairs the stored text with the presence of the PNG, because a custom choice counts
    // only if there is a picture to show. Text that is not a JSON object falls back to the default
    // preset, whether or not the PNG exists.
    void readFollowsTheSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // a null array: no settings file
        QTest::addColumn<bool>("pngExists");
        QTest::addColumn<AppIconMode>("mode");
        QTest::addColumn<AppIconPreset>("preset");
        using M = AppIconMode;
        using P = AppIconPreset;
        QTest::newRow("no file") << QByteArray() << false << M::preset << P::orbital;
        QTest::newRow("not json") << QByteArray("not json") << true << M::preset << P::orbital;
        QTest::newRow("empty") << QByteArray("") << false << M::preset << P::orbital;
        QTest::newRow("array") << QByteArray(R"(["custom", "sunrise"])") << true << M::preset << P::orbital;
        QTest::newRow("preset") << QByteArray(R"({"mode": "preset", "app_icon": "navigator"})") << true << M::preset
                                << P::navigator;
        // The two keys are judged separately: a mode of the wrong type becomes preset, yet the
        // valid app_icon beside it is still used.
        QTest::newRow("mode not a string")
            << QByteArray(R"({"mode": 1, "app_icon": "sunrise"})") << true << M::preset << P::sunrise;
        QTest::newRow("names compared exactly")
            << QByteArray(R"({"mode": "Custom", "app_icon": "Sunrise"})") << true << M::preset << P::orbital;
        QTest::newRow("preset not a string")
            << QByteArray(R"({"mode": "preset", "app_icon": ["neonPulse"]})") << true << M::preset << P::orbital;
        QTest::newRow("only the preset") << QByteArray(R"({"app_icon": "terminalCore"})") << false << M::preset
                                         << P::terminalCore;
        QTest::newRow("custom") << QByteArray(R"({"mode": "custom", "app_icon": "orbital"})") << true << M::custom
                                << P::orbital;
        QTest::newRow("custom keeps the stored preset")
            << QByteArray(R"({"mode": "custom", "app_icon": "terminalCore"})") << true << M::custom << P::terminalCore;
        // With no picture to show, the mode falls back to preset, but the stored preset sunrise is
        // drawn and not the default.
        QTest::newRow("custom without its png")
            << QByteArray(R"({"mode": "custom", "app_icon": "sunrise"})") << false << M::preset << P::sunrise;
    }

    void readFollowsTheSettingsFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, pngExists);
        QFETCH(AppIconMode, mode);
        QFETCH(AppIconPreset, preset);
        TestEnvironment env;
        AppIconStorage storage(env.documents());
        if (!content.isNull()) {
            writeFile(storage.settingsFile(), content);
        }
        // Any picture that differs from the presets would do. In a custom row it must survive byte
        // for byte; in a preset row it must be replaced by the drawing.
        const QByteArray picture = encodeAs(croppingProbe(256, 256), "png");
        if (pngExists) {
            writeFile(storage.windowIconFile(), picture);
        }

        const AppIconSelection selection = storage.read();
        QCOMPARE(selection.mode, mode);
        QCOMPARE(selection.preset, preset);
        QCOMPARE(selection.iconFilePath, storage.windowIconFile());
        QCOMPARE(selection.isCustom(), mode == AppIconMode::custom);
        if (mode == AppIconMode::custom) {
            QCOMPARE(selection.customImagePath, std::optional<QString>(storage.windowIconFile()));
            QCOMPARE(readFile(storage.windowIconFile()), picture); // shown as it is, not redrawn
        } else {
            QCOMPARE(selection.customImagePath, std::nullopt);
            QCOMPARE(readPng(storage.windowIconFile()), appIconImage::renderPresetImage(preset));
        }
        // Reading never writes the settings file.
        QCOMPARE(QFile::exists(storage.settingsFile()), !content.isNull());
        if (!content.isNull()) {
            QCOMPARE(readFile(storage.settingsFile()), content);
        }
    }

    // Follows a custom choice whose picture is gone through two starts. The first falls back to a
    // preset and draws it into the icon file, but leaves the settings alone. The second finds mode
    // custom together with an existing PNG and so reports custom, now with the drawn preset as its
    // picture.
    void customChoiceWithoutPngIsCustomAgainAtTheNextStart()
    {
        TestEnvironment env;
        AppIconStorage storage(env.documents());
        const QByteArray stored(R"({"mode": "custom", "app_icon": "orbital"})");
        writeFile(storage.settingsFile(), stored);

        auto first = env.container().read(appIconControllerProvider);
        const AppIconSelection shown = await(first->future());
        QCOMPARE(shown.mode, AppIconMode::preset);
        QCOMPARE(shown.preset, AppIconPreset::orbital);
        QVERIFY(QFile::exists(storage.windowIconFile()));
        QCOMPARE(readFile(storage.settingsFile()), stored);

        // Only the container is renewed; the documents stay, so the second controller starts from
        // what the first one left on disk.
        env.restartContainer();
        const AppIconSelection next = await(env.container().read(appIconControllerProvider)->future());
        QCOMPARE(next.mode, AppIconMode::custom);
        QVERIFY(next.isCustom());
        QCOMPARE(next.customImagePath, std::optional<QString>(storage.windowIconFile()));
    }

    // The whole text is compared, which fixes the key order, the indent of two spaces and the
    // absence of a final newline. The unknown key "extra" disappears with the first write, so the
    // file is written anew rather than merged.
    void choicesAreStoredInTheExactLayout()
    {
        TestEnvironment env;
        AppIconStorage storage(env.documents());
        writeFile(storage.settingsFile(), R"({"extra": true, "app_icon": "navigator", "mode": "preset"})");
        storage.writePreset(AppIconPreset::neonPulse);
        QCOMPARE(readFile(storage.settingsFile()),
                 QByteArray("{\n  \"mode\": \"preset\",\n  \"app_icon\": \"neonPulse\"\n}"));

        const QString picked = QDir(env.documentsPath()).filePath(QStringLiteral("picked.png"));
        writeFile(picked, encodeAs(croppingProbe(40, 40), "png"));
        // A custom image also resets the stored preset: app_icon changes from neonPulse to
        // orbital.
        storage.writeCustomImage(picked);
        QCOMPARE(readFile(storage.settingsFile()),
                 QByteArray("{\n  \"mode\": \"custom\",\n  \"app_icon\": \"orbital\"\n}"));

        storage.reset();
        QCOMPARE(readFile(storage.settingsFile()),
                 QByteArray("{\n  \"mode\": \"preset\",\n  \"app_icon\": \"orbital\"\n}"));
        QCOMPARE(readPng(storage.windowIconFile()), appIconImage::renderPresetImage(AppIconPreset::orbital));
    }

    // Presets and custom pictures share one icon path, so switching back has to overwrite the
    // picture; changing the settings alone would leave the old crop on display.
    void presetAfterCustomRedrawsThePng()
    {
        TestEnvironment env;
        AppIconStorage storage(env.documents());
        const QString picked = QDir(env.documentsPath()).filePath(QStringLiteral("picked.png"));
        writeFile(picked, encodeAs(croppingProbe(300, 200), "png"));
        const AppIconSelection custom = storage.writeCustomImage(picked);
        QVERIFY(custom.isCustom());

        const AppIconSelection preset = storage.writePreset(AppIconPreset::sunrise);
        QCOMPARE(preset.mode, AppIconMode::preset);
        QCOMPARE(preset.preset, AppIconPreset::sunrise);
        QCOMPARE(preset.customImagePath, std::nullopt);
        QCOMPARE(preset.iconFilePath, custom.iconFilePath);
        QCOMPARE(readPng(storage.windowIconFile()), appIconImage::renderPresetImage(AppIconPreset::sunrise));
        QCOMPARE(storage.read().preset, AppIconPreset::sunrise);
    }

    // The key has the form path#stamp#mode#preset. Path, mode and preset stay equal when the same
    // choice is written twice, so the stamp alone has to tell the two files apart.
    void cacheKeyNamesFileStampModeAndPreset()
    {
        TestEnvironment env;
        AppIconStorage storage(env.documents());
        const AppIconSelection first = storage.writePreset(AppIconPreset::sunrise);
        QCOMPARE(first.cacheKey(), storage.windowIconFile() + QStringLiteral("#") +
                                       QString::number(first.iconFileStamp) + QStringLiteral("#preset#sunrise"));
        // Rewriting the same preset gives a new stamp, so an image cache loads the file again.
        const AppIconSelection second = storage.writePreset(AppIconPreset::sunrise);
        // Strictly greater is required even if both writes fall into the same millisecond, so the
        // stamp must not simply repeat the clock.
        QVERIFY(second.iconFileStamp > first.iconFileStamp);
        QVERIFY(second.cacheKey() != first.cacheKey());
        QCOMPARE(second.iconFileStamp, QFileInfo(storage.windowIconFile()).lastModified().toMSecsSinceEpoch());

        // A default selection has an empty path and stamp 0, hence the key begins directly with
        // the separator.
        QCOMPARE(AppIconSelection().cacheKey(), QStringLiteral("#0#preset#orbital"));
    }

    // Mode and path must both agree: a path of blanks counts as none, and a path is ignored while
    // the mode is preset.
    void isCustomNeedsACustomPath_data()
    {
        QTest::addColumn<AppIconMode>("mode");
        QTest::addColumn<std::optional<QString>>("customImagePath");
        QTest::addColumn<bool>("custom");
        QTest::newRow("custom with path")
            << AppIconMode::custom << std::optional<QString>(QStringLiteral("/a.png")) << true;
        QTest::newRow("custom without path") << AppIconMode::custom << std::optional<QString>() << false;
        QTest::newRow("custom with blank path")
            << AppIconMode::custom << std::optional<QString>(QStringLiteral(" \t")) << false;
        QTest::newRow("preset with path")
            << AppIconMode::preset << std::optional<QString>(QStringLiteral("/a.png")) << false;
    }

    void isCustomNeedsACustomPath()
    {
        QFETCH(AppIconMode, mode);
        QFETCH(std::optional<QString>, customImagePath);
        QFETCH(bool, custom);
        AppIconSelection selection;
        selection.mode = mode;
        selection.customImagePath = customImagePath;
        QCOMPARE(selection.isCustom(), custom);
        // The two questions are exact opposites, so a selection in custom mode without a usable
        // path answers as a preset.
        QCOMPARE(selection.isPreset(), !custom);
    }

    // The odd sizes test the rounding: 301 x 200 has margins of 50 and 51, and 200 x 303 of 51 and
    // 52. In the JPEG row the square is 192 wide, starts at 64 and changes colour 96 further on,
    // all multiples of 16, so no coding block mixes two colours.
    void customImagesAreCroppedToTheirCentre_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("png wide") << QByteArray("png") << QSize(300, 200) << 0;
        QTest::newRow("png tall") << QByteArray("png") << QSize(200, 300) << 0;
        QTest::newRow("png odd margin") << QByteArray("png") << QSize(301, 200) << 0;
        QTest::newRow("png small square") << QByteArray("png") << QSize(64, 64) << 0;
        QTest::newRow("bmp wide") << QByteArray("bmp") << QSize(300, 200) << 0;
        QTest::newRow("webp tall") << QByteArray("webp") << QSize(200, 303) << 0;
        // Block-aligned so that the lossy coding keeps the colours near their values.
        QTest::newRow("jpeg wide") << QByteArray("jpeg") << QSize(320, 192) << 24;
    }

    void customImagesAreCroppedToTheirCentre()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(int, tolerance);
        TestEnvironment env;
        AppIconStorage storage(env.documents());
        // The name says nothing about the format: the content must.
        const QString picked = QDir(env.documentsPath()).filePath(QStringLiteral("picked.dat"));
        const QByteArray bytes = encodeAs(croppingProbe(size.width(), size.height()), format);
        writeFile(picked, bytes);

        const AppIconSelection selection = storage.writeCustomImage(picked);
        QCOMPARE(selection.mode, AppIconMode::custom);
        QCOMPARE(selection.preset, AppIconPreset::orbital);
        QCOMPARE(selection.customImagePath, std::optional<QString>(storage.windowIconFile()));
        QCOMPARE(readFile(picked), bytes); // the picked file is only read

        const QImage icon = readPng(storage.windowIconFile());
        QCOMPARE(icon.size(), QSize(256, 256));
        // Wrong pixels are collected and reported together. A QVERIFY inside the lambda would
        // leave just the lambda, and the test would run on.
        QStringList wrong;
        const auto check = [&](int x, int y, const QColor& expected) {
            if (!near(icon.pixelColor(x, y), expected, tolerance)) {
                wrong.append(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(describe(icon.pixelColor(x, y))));
            }
        };
        // The four points lie 20 pixels in from the corners, one in each quadrant and far from the
        // border at 128, so neither scaling nor lossy coding blurs them.
        check(20, 20, blue);
        check(235, 20, green);
        check(20, 235, green);
        check(235, 235, green);
        if (tolerance == 0) {
            // The edges come from inside the square: any red would mean a shifted crop. (Lossy
            // coding smears colour across the square's border, so only lossless formats can
            // show this.)
            for (int i = 0; i < 256; i += 15) {
                // The step of 15 reaches 255 exactly, so the corners at both ends of the right and
                // bottom edges are included.
                check(255, i, green);
                check(i, 255, green);
            }
            // Stops at 99, well before the change to green near 128, where resizing mixes the two
            // colours.
            for (int i = 0; i < 100; i += 9) {
                check(0, i, blue);
                check(i, 0, blue);
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u", ")));
    }

    void normalisingResizesBilinearly()
    {
        // Two columns, black and white, stretched to 256: a ramp between the column centres.
        QImage columns(2, 2, QImage::Format_RGBA8888);
        columns.setPixelColor(0, 0, Qt::black);
        columns.setPixelColor(0, 1, Qt::black);
        columns.setPixelColor(1, 0, Qt::white);
        columns.setPixelColor(1, 1, Qt::white);
        const QImage icon = appIconImage::normalizeIcon(columns);
        QCOMPARE(icon.size(), QSize(256, 256));
        QCOMPARE(icon.format(), QImage::Format_RGBA8888);
        // The source columns have their centres at 64 and 192, so pixel x has the value 255 * ((x
        // + 0.5) / 128 - 0.5), held between 0 and 255. For x = 96 that is 64.7, rounded to 65; for
        // x = 127 it is 126.5, rounded to 127. Up to 63 and from 192 on, the ramp is clamped.
        const QList<std::pair<int, int>> ramp{{0, 0},     {63, 0},    {64, 1},    {96, 65},  {127, 127},
                                              {128, 128}, {191, 254}, {192, 255}, {255, 255}};
        for (const auto& [x, value] : ramp) {
            QCOMPARE(icon.pixelColor(x, 100), QColor(value, value, value));
        }

        // A 256 square passes unchanged, which the build icon relies on.
        const QImage preset = appIconImage::renderPresetImage(AppIconPreset::terminalCore);
        QCOMPARE(appIconImage::normalizeIcon(preset), preset);
    }

    // A 48-megapixel phone photo (above what the image reader decodes whole) becomes the icon.
    void aPhonePhotoBecomesTheIcon()
    {
        TestEnvironment env;
        auto controller = env.container().read(appIconControllerProvider);
        // The initial load is finished first, so the pick is the only operation under way when the
        // photo is handled.
        await(controller->future());
        const QString picked = QDir(env.documentsPath()).filePath(QStringLiteral("phone.jpg"));
        writeFile(picked, phonePhotoJpeg());
        await(controller->setCustomImage(picked));
        const QImage icon(AppIconStorage(env.documents()).windowIconFile());
        QVERIFY(!icon.isNull());
        // Only lower bounds are checked, one in the upper and one in the lower half, because lossy
        // coding and strong shrinking leave no exact colour to expect.
        QVERIFY(icon.pixelColor(icon.width() / 2, icon.height() / 4).red() > 180);
        QVERIFY(icon.pixelColor(icon.width() / 2, icon.height() * 3 / 4).blue() > 180);
    }

    void unusablePicksFailAndChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file at the path
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << false << QStringLiteral("Selected image file does not exist.");
        QTest::newRow("a folder") << QByteArray() << true << QStringLiteral("Selected image file does not exist.");
        QTest::newRow("text") << QByteArray("this is no image") << false << QStringLiteral("Unsupported image format.");
        QTest::newRow("empty") << QByteArray("") << false << QStringLiteral("Unsupported image format.");
        // The signature takes 8 bytes and the header chunk 25, so 40 bytes hold a complete header
        // with a valid size but no full picture data. Recognising the format is therefore not
        // enough; the decoding itself must be checked.
        QTest::newRow("truncated png") << encodeAs(croppingProbe(50, 50), "png").left(40) << false
                                       << QStringLiteral("Unsupported image format.");
    }

    // Each bad pick must fail with its message and leave the PNG, the settings and the published
    // state as they were.
    void unusablePicksFailAndChangeNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, folder);
        QFETCH(QString, message);
        TestEnvironment env;
        auto controller = env.container().read(appIconControllerProvider);
        // Writes both files first, so that there is real content to compare afterwards, and with a
        // preset other than the default, so that a fallback to orbital would be noticed.
        await(controller->setPreset(AppIconPreset::navigator));
        const AppIconSelection before = *controller->state().value();
        AppIconStorage storage(env.documents());
        const QByteArray pngBefore = readFile(storage.windowIconFile());
        const QByteArray settingsBefore = readFile(storage.settingsFile());

        const QString picked = QDir(env.documentsPath()).filePath(QStringLiteral("picked.png"));
        if (folder) {
            QVERIFY(QDir().mkpath(picked));
        } else if (!content.isNull()) {
            writeFile(picked, content);
        }
        // await rethrows the failure carried by the future. If nothing is thrown, QFAIL records
        // the failure and returns from the test.
        try {
            await(controller->setCustomImage(picked));
            QFAIL("the pick was accepted");
        } catch (const AppException& error) {
            QCOMPARE(error.message(), message);
            QCOMPARE(error.toString(), QStringLiteral("Exception: ") + message);
        }
        QCOMPARE(readFile(storage.windowIconFile()), pngBefore);
        QCOMPARE(readFile(storage.settingsFile()), settingsBefore);
        // A refused pick must not push the controller into an error state that would take the
        // current icon off the screen.
        QVERIFY(controller->state().hasData());
        QCOMPARE(*controller->state().value(), before);
    }

    // Records each change signal to prove that a choice is published once, after the write, and
    // that presets, custom images and reset behave alike.
    void controllerShowsAChoiceOnlyOnceWritten()
    {
        TestEnvironment env;
        auto controller = env.container().read(appIconControllerProvider);
        const AppIconSelection initial = await(controller->future());

        QList<AppIconSelection> seen;
        QObject scope; // ends the connection with the test
        // The lambda holds references to locals. scope is declared after them and destroyed before
        // them, which cuts the connection while they still exist.
        connect(controller.get(), &AsyncStateHolderBase::changed, &scope, [&] {
            QVERIFY(controller->state().hasData());
            seen.append(*controller->state().value());
        });
        QFuture<void> pending = controller->setPreset(AppIconPreset::terminalCore);
        // The state is read between the call and the await. A controller that showed the choice at
        // once and wrote it later would fail here.
        QCOMPARE(*controller->state().value(), initial); // nothing published before the write
        await(pending);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.front().preset, AppIconPreset::terminalCore);
        // Equal stamps are allowed at this point, since the preset's name already makes the cache
        // key differ.
        QVERIFY(seen.front().iconFileStamp >= initial.iconFileStamp);
        QVERIFY(seen.front().cacheKey() != initial.cacheKey());

        const QString picked = QDir(env.documentsPath()).filePath(QStringLiteral("picked.bmp"));
        writeFile(picked, encodeAs(croppingProbe(30, 20), "bmp"));
        await(controller->setCustomImage(picked));
        QVERIFY(resolveAppIconSelection(controller->state()).isCustom());

        await(controller->reset());
        const AppIconSelection reset = resolveAppIconSelection(controller->state());
        QCOMPARE(reset.mode, AppIconMode::preset);
        QCOMPARE(reset.preset, AppIconPreset::orbital);
        // One change each for the preset, the custom image and the reset; a loading state or a
        // repeated value in between would raise the count.
        QCOMPARE(seen.size(), 3);
    }

    // A failed write is reported in two ways: through the future of the call and as an error
    // attached to the state, which keeps its previous value.
    void failedWriteRestoresThePreviousSelection()
    {
        TestEnvironment env;
        auto controller = env.container().read(appIconControllerProvider);
        await(controller->setPreset(AppIconPreset::sunrise));
        const AppIconSelection before = *controller->state().value();

        // A file standing where the settings folder should be makes every write fail.
        const QString settings = QDir(env.dataRoot()).filePath(QStringLiteral("settings"));
        // The folder has to go first, because a plain file cannot be created under a name that a
        // folder holds.
        QVERIFY(QDir(settings).removeRecursively());
        writeFile(settings, "in the way");

        QStringList seen;
        QObject scope; // ends the connection with the test
        connect(controller.get(), &AsyncStateHolderBase::changed, &scope, [&] {
            // hasError and error() answer different questions here: a state that still has its
            // value can carry an error while hasError is false.
            const auto& s = controller->state();
            // "!" marks a failure carried with the value.
            seen.append(s.hasError()
                            ? QStringLiteral("error")
                            : appIconPresetId(s.value()->preset) + (s.error() ? QStringLiteral("!") : QString()));
        });
        const QString failure = awaitFailure(controller->setPreset(AppIconPreset::navigator));
        QVERIFY(!failure.isEmpty());
        // Exactly one change may arrive. It names the old preset with the mark, so navigator was
        // never shown, not even for a moment.
        QCOMPARE(seen, (QStringList{QStringLiteral("sunrise!")}));
        QVERIFY(controller->state().hasData());
        QCOMPARE(controller->state().error()->message(), failure);
        QCOMPARE(*controller->state().value(), before);
    }

    // With nothing loaded there is no value to fall back on, so the state is a plain error and
    // resolving it gives the default selection.
    void failedWriteWithoutALoadedValueStaysInError()
    {
        TestEnvironment env;
        const QString settings = QDir(env.dataRoot()).filePath(QStringLiteral("settings"));
        // The obstacle is placed before the controller is created, so that already the first load
        // fails.
        writeFile(settings, "in the way");
        auto controller = env.container().read(appIconControllerProvider);
        QVERIFY(!awaitFailure(controller->future()).isEmpty());
        QVERIFY(controller->state().hasError());
        QCOMPARE(resolveAppIconSelection(controller->state()), AppIconSelection());

        QStringList seen;
        QObject scope; // ends the connection with the test
        connect(controller.get(), &AsyncStateHolderBase::changed, &scope, [&] {
            seen.append(controller->state().hasError() ? QStringLiteral("error") : QStringLiteral("data"));
        });
        QVERIFY(!awaitFailure(controller->setPreset(AppIconPreset::navigator)).isEmpty());
        // The failed choice publishes a change even though the state was an error before, and it
        // does not turn into data.
        QCOMPARE(seen, QStringList{QStringLiteral("error")});
        QCOMPARE(resolveAppIconSelection(controller->state()), AppIconSelection());

        // Once the obstacle is gone the same controller must recover through an ordinary choice,
        // without a new container.
        QVERIFY(QFile::remove(settings));
        await(controller->setPreset(AppIconPreset::navigator));
        QCOMPARE(resolveAppIconSelection(controller->state()).preset, AppIconPreset::navigator);
    }

    // Shows the order of the two writes: the picture goes first and the settings second. If the
    // second fails, the icon file already holds the new picture while the published selection
    // still names the old preset.
    void customPngStaysWhenTheSettingsFileCannotBeWritten()
    {
        TestEnvironment env;
        auto controller = env.container().read(appIconControllerProvider);
        await(controller->setPreset(AppIconPreset::neonPulse));
        const AppIconSelection before = *controller->state().value();
        AppIconStorage storage(env.documents());
        // The settings file is replaced by a folder of the same name, so this one write fails
        // while the PNG beside it can still be written.
        QVERIFY(QFile::remove(storage.settingsFile()));
        QVERIFY(QDir().mkpath(storage.settingsFile())); // a folder cannot be replaced by the file

        const QString picked = QDir(env.documentsPath()).filePath(QStringLiteral("picked.png"));
        writeFile(picked, encodeAs(croppingProbe(64, 64), "png"));
        QVERIFY(!awaitFailure(controller->setCustomImage(picked)).isEmpty());
        // The selection must equal the old one in full, including its stamp, although the file
        // behind it has changed.
        QCOMPARE(*controller->state().value(), before);
        // The picture was written before the settings file failed.
        QCOMPARE(readPng(storage.windowIconFile()).pixelColor(10, 10), blue);
    }
};

// Runs with a QCoreApplication and thus without a display; painting shapes on a QImage needs no
// window system. The moc include below is required because the class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestAppIconStorage)
#include "tst_app_icon_storage.moc"
