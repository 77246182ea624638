/*
 * Draws the app's vendored icons through materialIcon and materialQIcon and judges the results by
 * their pixels, sizes and cache keys. The pixel checks go through coverage(), which reduces a
 * pixmap to two counts: how many pixels show, and how many of the solid ones miss the tint. A
 * blank picture has no off-colour pixels either, so a zero there proves the tint only where
 * something is known to be drawn. The pixmap cache belongs to the whole process, so pictures drawn
 * by one test function may still be cached when the next one runs.
 */
#include "app/icons/material_icons.h"

#include <QImage>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QTest>

namespace {

/// Counts the visible pixels and checks that every one of them has the tint's colour.
struct Coverage {
    // Pixels with any alpha above zero, faint edges included.
    int visible = 0;
    // Of those, the pixels with alpha 128 or more that have a channel more than 2 away from the
    // tint.
    int offColour = 0;
};

// Walks the pixmap in device pixels, so an 18 px icon at ratio 2.0 is counted over 36x36. The
// tint's own alpha is not compared, only red, green and blue. For a tint red of 47, a solid pixel
// with red 49 passes and one with red 50 is off colour.
Coverage coverage(const QPixmap& pixmap, const QColor& tint)
{
    Coverage result;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A fully transparent pixel carries no meaningful colour, so it must not reach the
            // comparison.
            if (pixel.alpha() == 0) {
                continue;
            }
            ++result.visible;
            // Unpremultiplying faint edge pixels loses precision; judge the solid ones.
            if (pixel.alpha() >= 128 &&
                (std::abs(pixel.red() - tint.red()) > 2 || std::abs(pixel.green() - tint.green()) > 2 ||
                 std::abs(pixel.blue() - tint.blue()) > 2)) {
                ++result.offColour;
            }
        }
    }
    return result;
}

} // namespace

class TestMaterialIcons final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyVendoredIconLoadsTinted()
    {
        const QStringList names = materialIconNames();
        // Without a lower bound, an empty list would skip the loop and pass with nothing checked.
        QVERIFY(names.size() >= 90);
        // The three channels are far apart (47, 107, 255), so a mix-up of red and blue goes well
        // past the tolerance of 2.
        const QColor tint(0x2F, 0x6B, 0xFF);
        for (const QString& name : names) {
            // The SVG resource is parsed on its own first, which tells a broken or absent file
            // apart from a drawing problem. The icon's name is the failure message, as the loop
            // has no data rows to show it.
            QVERIFY2(QSvgRenderer(QStringLiteral(":/icons/%1.svg").arg(name)).isValid(), qPrintable(name));
            const QPixmap icon = materialIcon(name, tint, 24);
            QCOMPARE(icon.size(), QSize(24, 24));
            const Coverage result = coverage(icon, tint);
            // At least 21 of the 576 pixels must show; this is what rules out a blank picture,
            // which the next check would let through.
            QVERIFY2(result.visible > 20, qPrintable(name));
            QVERIFY2(result.offColour == 0, qPrintable(name));
        }
    }

    // Qt Test calls this before the function of the same name and then runs that function once for
    // each row.
    void theScreensIconsAreThere_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"home",
                                 "home_outlined",
                                 "edit_square",
                                 "delete",
                                 "delete_outline",
                                 "settings",
                                 "settings_outlined",
                                 "add",
                                 "add_box",
                                 "arrow_back",
                                 "arrow_back_ios_new",
                                 "close",
                                 "check",
                                 "check_circle",
                                 "cancel",
                                 "warning",
                                 "info_outlined",
                                 "restore",
                                 "delete_sweep",
                                 "undo",
                                 "visibility",
                                 "visibility_off",
                                 "photo_camera",
                                 "videocam",
                                 "videocam_off",
                                 "mic",
                                 "stop",
                                 "play_arrow",
                                 "play_circle",
                                 "pause",
                                 "broken_image",
                                 "image",
                                 "crop",
                                 "replay",
                                 "cameraswitch",
                                 "place",
                                 "my_location",
                                 "label",
                                 "sell",
                                 "lock",
                                 "search",
                                 "calendar_today",
                                 "download",
                                 "upload",
                                 "ios_share",
                                 "auto_awesome",
                                 "auto_fix_high",
                                 "favorite",
                                 "favorite_border",
                                 "bolt",
                                 "perm_media",
                                 "schedule",
                                 "menu_book",
                                 "highlight_off",
                                 "edit",
                                 "edit_note",
                                 "palette",
                                 "language",
                                 "view_agenda",
                                 "sentiment_satisfied",
                                 "badge",
                                 "restart_alt",
                                 "import_export",
                                 "open_in_new",
                                 "image_search",
                                 "install_desktop",
                                 "light_mode",
                                 "toys",
                                 "sports_basketball",
                                 "dark_mode",
                                 "memory",
                                 "rocket_launch",
                                 "explore",
                                 "auto_stories",
                                 "expand_more",
                                 "expand_less",
                                 "chevron_right"}) {
            // The icon's name doubles as the row's name, so a failure says which icon is missing.
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }

    void theScreensIconsAreThere()
    {
        QFETCH(QString, name);
        // The lookup by name and the full list must agree.
        QVERIFY(hasMaterialIcon(name));
        QVERIFY(materialIconNames().contains(name));
    }

    void tintIsApplied()
    {
        const QColor red(0xD6, 0x3B, 0x56);
        const QColor translucent(0x10, 0x20, 0x30, 0x80);
        QCOMPARE(coverage(materialIcon(QStringLiteral("home"), red, 48), red).offColour, 0);
        // Alpha is read straight from the image here, since coverage() ignores the alpha of the
        // tint.
        const QImage half = materialIcon(QStringLiteral("stop"), translucent, 48).toImage();
        // The stop glyph's middle is solid: the tint's own alpha shows there.
        QCOMPARE(half.pixelColor(24, 24).alpha(), 0x80);
        // Glyph and size are the same, so only the tint can make the two pictures differ.
        QVERIFY(materialIcon(QStringLiteral("home"), red, 48).toImage() !=
                materialIcon(QStringLiteral("home"), Qt::black, 48).toImage());
    }

    void filledAndOutlinedFormsDiffer()
    {
        // Tint and size are equal for both forms, which leaves the shape as the only reason for
        // different counts.
        const QImage filled = materialIcon(QStringLiteral("home"), Qt::black, 30).toImage();
        const QImage outlined = materialIcon(QStringLiteral("home_outlined"), Qt::black, 30).toImage();
        QVERIFY(coverage(QPixmap::fromImage(filled), Qt::black).visible >
                coverage(QPixmap::fromImage(outlined), Qt::black).visible);
    }

    void respectsTheDevicePixelRatio()
    {
        const QPixmap sharp = materialIcon(QStringLiteral("settings"), Qt::black, 18, 2.0);
        // size() counts device pixels, 18 * 2.0 = 36, while deviceIndependentSize() divides by the
        // ratio again and gives the 18 that layouts work with.
        QCOMPARE(sharp.size(), QSize(36, 36));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        QCOMPARE(sharp.deviceIndependentSize(), QSizeF(18, 18));
        const QPixmap fractional = materialIcon(QStringLiteral("settings"), Qt::black, 18, 1.25);
        // 18 * 1.25 is 22.5, and the expected side is 23: the half pixel is not cut off.
        QCOMPARE(fractional.size(), QSize(23, 23));
        // A ratio of zero is treated like 1.0 instead of giving an empty pixmap.
        QCOMPARE(materialIcon(QStringLiteral("settings"), Qt::black, 18, 0.0).size(), QSize(18, 18));
    }

    void cachesByNameColourSizeAndRatio()
    {
        const QPixmap first = materialIcon(QStringLiteral("mic"), Qt::red, 20);
        // Equal cache keys mean that both pixmaps share the same pixel data, so the second call
        // did not draw again.
        QCOMPARE(materialIcon(QStringLiteral("mic"), Qt::red, 20).cacheKey(), first.cacheKey());
        // Each of these three calls changes one part of the request; sharing a picture across any
        // of them would show a wrong colour, size or sharpness.
        QVERIFY(materialIcon(QStringLiteral("mic"), Qt::blue, 20).cacheKey() != first.cacheKey());
        QVERIFY(materialIcon(QStringLiteral("mic"), Qt::red, 21).cacheKey() != first.cacheKey());
        QVERIFY(materialIcon(QStringLiteral("mic"), Qt::red, 20, 2.0).cacheKey() != first.cacheKey());
        QPixmapCache::clear();
        // Pixels are compared instead of keys, because a pixmap drawn anew has a new key even when
        // it looks the same.
        QCOMPARE(materialIcon(QStringLiteral("mic"), Qt::red, 20).toImage(), first.toImage());
    }

    void unknownNamesGiveAnEmptyIconOfTheSize()
    {
        QVERIFY(!hasMaterialIcon(QStringLiteral("no_such_icon")));
        QVERIFY(!hasMaterialIcon(QString()));
        const QPixmap missing = materialIcon(QStringLiteral("no_such_icon"), Qt::black, 16);
        // An unknown name still gives a pixmap of the requested size, fully transparent, so the
        // space for the icon is kept.
        QCOMPARE(missing.size(), QSize(16, 16));
        QCOMPARE(coverage(missing, Qt::black).visible, 0);
        // With a size of zero or less there is nothing to draw on, so even a known name gives a
        // null pixmap.
        QVERIFY(materialIcon(QStringLiteral("home"), Qt::black, 0).isNull());
        QVERIFY(materialIcon(QStringLiteral("home"), Qt::black, -4).isNull());
    }

    void buttonIconsHaveADisabledForm()
    {
        // QIcon derives a disabled picture by itself when it has none, so the disabled one is
        // checked against the exact grey passed in. Blue and grey differ by 160 in red, so swapped
        // modes would be noticed.
        const QIcon icon = materialQIcon(QStringLiteral("add"), Qt::blue, Qt::gray, 18);
        const QImage normal = icon.pixmap(18, QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(18, QIcon::Disabled).toImage();
        QCOMPARE(coverage(QPixmap::fromImage(normal), Qt::blue).offColour, 0);
        QCOMPARE(coverage(QPixmap::fromImage(disabled), Qt::gray).offColour, 0);
    }
};

// Supplies the main function with the GUI application object that QPixmap needs. The moc output is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestMaterialIcons)
#include "tst_material_icons.moc"
