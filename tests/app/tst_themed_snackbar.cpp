/*
 * Tests the app's toast: its colours by theme preset and tone, its entrance, rest and exit, its
 * place and size, and how a new one replaces the last. showAppSnackBar() puts a KitToastOverlay
 * into the given window and currentAppSnackBar() returns the one on record, or null. Animation
 * time moves only when a test advances the manual driver, so a toast's age is the sum of the
 * advances since it started. The driver has to exist before a toast is made and go after the toast
 * has been deleted.
 */
#include "app/theme/app_theme_controller.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "app/themed_snackbar.h"
#include "support/animation_driver.h"
#include "support/storage_worker_gate.h"
#include "support/test_support.h"
#include "support/widget_test_support.h"

#include <QDir>
#include <QLinearGradient>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace testing;

namespace {

/// A shown window for toasts to appear over.
std::unique_ptr<QWidget> makeWindow(int width = 900, int height = 600)
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("window"));
    window->resize(width, height);
    window->show();
    // QVERIFY returns without a value and so cannot be used in a function that returns one. A
    // window that is not exposed is only logged here, and the test goes on.
    if (!QTest::qWaitForWindowExposed(window.get())) {
        qWarning("window not exposed");
    }
    return window;
}

/// A point of the icon bubble that the icon leaves free (the middle of its top padding), in the
/// toast's own coordinates.
QPoint bubblePaddingPoint(const KitToastOverlay& toast)
{
    // The card is given in the window's coordinates, while a grabbed picture starts at the toast's
    // own corner.
    const QRect card = toast.cardGeometry().translated(-toast.pos());
    // Across: 14 of padding and half of the 38 wide bubble. Down: from the card's middle up to the
    // bubble's top edge and 5 back into it. In a card 62 high that is 31 - 19 + 5 = 17 below the
    // card's top, where the bubble starts at 12.
    return {card.left() + 14 + 19, card.top() + card.height() / 2 - 19 + 5};
}

} // namespace

// The recorded toast and the applied theme are shared by the whole process, so init() and
// cleanup() reset them between tests and between data rows.
class TestThemedSnackbar final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight));
        m_driver = std::make_unique<ManualAnimationDriver>();
    }

    void cleanup()
    {
        if (KitToastOverlay* toast = currentAppSnackBar()) {
            // Ends the toast without its exit transition, which would not move on unless the
            // driver were advanced.
            toast->removeNow();
        }
        // Carries out waiting deleteLater() calls now, while the driver still exists, so that no
        // toast outlives it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_driver.reset();
    }

    void palettesFollowThePreset_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<SnackBarPalette>("palette");
        // A QRgb has its alpha in the top byte: the shadow 0x1F28666E is the colour 28666E at 31
        // of 255, about 12 percent.
        auto row = [](DiaryThemePreset preset, QRgb start, QRgb end, QRgb surface, QRgb border, QRgb text,
                      QRgb shadow) {
            QTest::newRow(qPrintable(themePresetId(preset)))
                << preset
                << SnackBarPalette{argb(start), argb(end), argb(surface), argb(border), argb(text), argb(shadow)};
        };
        row(DiaryThemePreset::daylight, 0xFFFFFBF6, 0xFFF2FBFB, 0xFFF8FEFE, 0xFF8CBEC1, 0xFF24464B, 0x1F28666E);
        row(DiaryThemePreset::girlPink, 0xFFFFFCFE, 0xFFFFEAF4, 0xFFFFF7FB, 0xFFE2A7C4, 0xFF4C233A, 0x1FD46BA7);
        row(DiaryThemePreset::barbieShockPink, 0xFFFF3FA4, 0xFFFF7BC4, 0xFFFF5CB4, 0x66FFFFFF, 0xFFFFFFFF, 0x33FF1493);
        row(DiaryThemePreset::kidPink, 0xFFFFFDF6, 0xFFFFEDF7, 0xFFFFFBF1, 0xFFF3C4D7, 0xFF5A3346, 0x1FFF7DB8);
        row(DiaryThemePreset::happyBoy, 0xFFF7FCFF, 0xFFE7F4FF, 0xFFF5FBFF, 0xFFBDD8F3, 0xFF173B57, 0x1F2395FF);
        row(DiaryThemePreset::night, 0xFF1B2433, 0xFF101826, 0xFF182131, 0xFF35506F, 0xFFEAF1FF, 0x33000000);
        row(DiaryThemePreset::cyberpunk, 0xFF160A24, 0xFF241038, 0xFF180C2C, 0x66FF47A6, 0xFFF8EDFF, 0x33000000);
        row(DiaryThemePreset::hacker, 0xFF081008, 0xFF041004, 0xFF0A120A, 0xFF245C2A, 0xFFB9FFB3, 0x33000000);
        row(DiaryThemePreset::spaceLines, 0xFFFDFEFF, 0xFFF1F6FF, 0xFFF8FBFF, 0xFFC8D4E8, 0xFF142033, 0x1F4A63FF);
    }

    void palettesFollowThePreset()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(SnackBarPalette, palette);
        QCOMPARE(snackBarPalette(preset), palette);

        // A toast made in this preset takes its palette and paints with it: the icon bubble is
        // the surface blended a fifth of the way towards the tone colour.
        const DiaryTheme& theme = buildDiaryTheme(preset);
        // Applied before the toast is made, because a toast takes its preset when it is created
        // and keeps it.
        applyDiaryTheme(theme);
        auto window = makeWindow();
        showAppSnackBar(window.get(), QStringLiteral("Entry saved to local SQLite."), AppSnackBarTone::success);
        KitToastOverlay* toast = currentAppSnackBar();
        QVERIFY(toast);
        QCOMPARE(toast->preset(), preset);
        QCOMPARE(toast->palette(), palette);
        QCOMPARE(toast->toneColor(), theme.scheme.primary);
        // 400 ms is past the entrance of 220 ms. At a lower opacity the window behind would mix
        // into the colours compared below.
        m_driver->advance(400);
        QCOMPARE(toast->appearance().opacity, 1.0);
        const QImage image = toast->grab().toImage();
        const QColor bubble = lerpColor(palette.surface, theme.scheme.primary, 0.2);
        QVERIFY2(colorsNear(image.pixelColor(bubblePaddingPoint(*toast)), bubble),
                 qPrintable(colorHex(image.pixelColor(bubblePaddingPoint(*toast))) + u" != " + colorHex(bubble)));
        // Text is smoothed at its edges, so its colour is looked for anywhere in the picture and
        // not at one fixed point.
        QVERIFY(containsColor(image, palette.text, 4));
    }

    void toneColours_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<AppSnackBarTone>("tone");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("icon");
        const DiaryTheme& day = buildDiaryTheme(DiaryThemePreset::daylight);
        const DiaryTheme& night = buildDiaryTheme(DiaryThemePreset::night);
        // Warning has two fixed colours, a lighter one for night and hacker and a darker one for
        // daylight and girlPink. Success and error take theirs from the theme's scheme.
        QTest::newRow("warning night") << DiaryThemePreset::night << AppSnackBarTone::warning << argb(0xFFFFC857)
                                       << QStringLiteral("warning");
        QTest::newRow("warning hacker") << DiaryThemePreset::hacker << AppSnackBarTone::warning << argb(0xFFFFC857)
                                        << QStringLiteral("warning");
        QTest::newRow("warning daylight")
            << DiaryThemePreset::daylight << AppSnackBarTone::warning << argb(0xFFC97A00) << QStringLiteral("warning");
        QTest::newRow("warning girlPink")
            << DiaryThemePreset::girlPink << AppSnackBarTone::warning << argb(0xFFC97A00) << QStringLiteral("warning");
        QTest::newRow("success daylight") << DiaryThemePreset::daylight << AppSnackBarTone::success
                                          << day.scheme.primary << QStringLiteral("check_circle");
        QTest::newRow("error night") << DiaryThemePreset::night << AppSnackBarTone::error << night.scheme.error
                                     << QStringLiteral("cancel");
    }

    void toneColours()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(AppSnackBarTone, tone);
        QFETCH(QColor, colour);
        QFETCH(QString, icon);
        // The plain functions are compared first, then a real toast, so a failure shows whether
        // the rule or its use is wrong.
        QCOMPARE(snackBarToneColor(buildDiaryTheme(preset), tone), colour);
        QCOMPARE(snackBarToneIcon(tone), icon);

        applyDiaryTheme(buildDiaryTheme(preset));
        auto window = makeWindow();
        showAppSnackBar(window.get(), QStringLiteral("No export folder selected."), tone);
        KitToastOverlay* toast = currentAppSnackBar();
        QVERIFY(toast);
        QCOMPARE(toast->toneColor(), colour);
        m_driver->advance(400);
        // The icon glyph is drawn in the tone colour.
        QVERIFY(containsColor(toast->grab().toImage(), colour, 3));
    }

    void toastWhileThePresetLoadsIsDaylight()
    {
        TestEnvironment env;
        // Written before anything reads the theme, so night is what the loading ends with.
        writeFile(QDir(env.dataRoot()).filePath(QStringLiteral("settings/theme_settings.json")),
                  R"({"theme": "night"})");
        auto window = makeWindow();
        {
            // Keeps the settings unread while the first toast is made, so the preset is still
            // unknown at that moment.
            StorageWorkerGate gate(env.container());
            ApplicationThemeSync sync(env.container());
            QVERIFY(env.container().read(appThemeControllerProvider)->state().isLoading());
            showAppSnackBar(window.get(), QStringLiteral("Loading"), AppSnackBarTone::warning);
            QCOMPARE(currentAppSnackBar()->preset(), DiaryThemePreset::daylight);
            QCOMPARE(currentAppSnackBar()->palette(), snackBarPalette(DiaryThemePreset::daylight));
            QCOMPARE(currentAppSnackBar()->toneColor(), argb(0xFFC97A00));
            // Released by hand, because the await below would otherwise wait for work that is
            // still held back.
            gate.release();
            await(env.container().read(appThemeControllerProvider)->future());
            QCOMPARE(appliedThemePreset(), DiaryThemePreset::night);
            // The toast on screen keeps what it was made with; the next one is in the night palette.
            QCOMPARE(currentAppSnackBar()->preset(), DiaryThemePreset::daylight);
            showAppSnackBar(window.get(), QStringLiteral("Loaded"), AppSnackBarTone::warning);
            QCOMPARE(currentAppSnackBar()->preset(), DiaryThemePreset::night);
            QCOMPARE(currentAppSnackBar()->toneColor(), argb(0xFFFFC857));
        }
    }

    void appearanceOverItsLife_data()
    {
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<qreal>("opacity");
        QTest::addColumn<bool>("removed");
        // Fast at first, then slower: halfway through, 1 - 0.5 * 0.5 * 0.5 gives 0.875.
        auto easeOutCubic = [](qreal t) {
            return 1 - (1 - t) * (1 - t) * (1 - t);
        };
        QTest::newRow("inserted") << 0 << 0.0 << false;
        QTest::newRow("entering") << 110 << easeOutCubic(0.5) << false;
        QTest::newRow("in place") << 220 << 1.0 << false;
        QTest::newRow("resting") << 1500 << 1.0 << false;
        QTest::newRow("last moment") << 2999 << 1.0 << false;
        // 55 of the 220 ms exit are a quarter of it. The curve is then at 1 - 0.75 * 0.75 * 0.75,
        // about 0.578, which leaves an opacity of about 0.422.
        QTest::newRow("leaving") << 3000 + 55 << 1 - easeOutCubic(0.25) << false;
        // The end belongs to the exit: at 3000 + 220 the toast already counts as removed.
        QTest::newRow("gone") << 3220 << 0.0 << true;
    }

    void appearanceOverItsLife()
    {
        QFETCH(int, elapsed);
        QFETCH(qreal, opacity);
        QFETCH(bool, removed);
        // Depends on the elapsed time alone, so the whole life can be checked without a window or
        // a driver.
        const KitToastAppearance appearance = kitToastAppearanceAt(elapsed);
        // For the row at 110 ms the opacity is 0.875, so the slide checked next is -0.12 * 0.125 =
        // -0.015.
        QVERIFY(qAbs(appearance.opacity - opacity) < 1e-9);
        // Slid up by 0.12 of its height exactly as far as it is faded.
        QVERIFY(qAbs(appearance.slide - (-0.12 * (1 - opacity))) < 1e-9);
        QCOMPARE(appearance.removed, removed);
    }

    void toastSlidesInRestsAndLeaves()
    {
        auto window = makeWindow();
        showAppSnackBar(window.get(), QStringLiteral("Entry updated."), AppSnackBarTone::success);
        // Guarded, because the toast is deleted at the end of its life and the test waits for
        // that.
        QPointer<KitToastOverlay> toast = currentAppSnackBar();
        QVERIFY(toast);
        QCOMPARE(toast->parentWidget(), window.get());
        const QRect resting = toast->restingCardGeometry();
        // Starts hidden, 0.12 of its height above its place.
        QCOMPARE(toast->appearance().opacity, 0.0);
        // For this card of one line, 62 high, 0.12 * 62 = 7.44 rounds to 7, so it starts at 3 and
        // comes to rest at 10.
        QCOMPARE(toast->cardGeometry().top(), resting.top() - qRound(0.12 * resting.height()));

        // At 100 of 220 ms the curve gives an opacity of about 0.84, so the card is on its way and
        // not yet in place.
        m_driver->advance(100);
        QVERIFY(toast->appearance().opacity > 0.5 && toast->appearance().opacity < 1.0);
        QVERIFY(toast->cardGeometry().top() < resting.top());
        QVERIFY(toast->cardGeometry().top() > resting.top() - qRound(0.12 * resting.height()));

        m_driver->advance(200);
        QCOMPARE(toast->appearance().opacity, 1.0);
        QCOMPARE(toast->cardGeometry(), resting);

        // Still there just before its three seconds are up.
        m_driver->advance(2650);
        // 100 + 200 + 2650 makes 2950 ms, 50 short of the exit.
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->appearance().opacity, 1.0);
        QCOMPARE(currentAppSnackBar(), toast.data());

        // 3100 ms in all, so 100 ms into the exit: the opacity is down to about 0.16 and the card
        // is moving up again.
        m_driver->advance(150);
        QVERIFY(toast->appearance().opacity < 1.0 && toast->appearance().opacity > 0.0);
        QVERIFY(toast->cardGeometry().top() < resting.top());

        // 3250 ms, past the end at 3220. The widget may be deleted a little later, so its end is
        // waited for.
        m_driver->advance(150);
        QTRY_VERIFY(toast.isNull());
        QCOMPARE(currentAppSnackBar(), nullptr);
    }

    void theCardLiesOnABlurredBackdrop()
    {
        // Sharp black and white stripes behind the toast.
        auto window = makeWindow();
        auto* stripes = new QWidget(window.get());
        stripes->setGeometry(window->rect());
        stripes->setAutoFillBackground(true);
        QPalette palette;
        // The pattern repeats every 8 pixels, half black and half white. The two stops next to
        // each other at the middle keep the edge hard.
        QLinearGradient gradient(0, 0, 8, 0);
        gradient.setSpread(QGradient::RepeatSpread);
        gradient.setStops({{0, Qt::black}, {0.5, Qt::black}, {0.5001, Qt::white}, {1, Qt::white}});
        palette.setBrush(QPalette::Window, gradient);
        stripes->setPalette(palette);
        stripes->show();

        showAppSnackBar(window.get(), QStringLiteral("Entry updated."), AppSnackBarTone::success);
        QPointer<KitToastOverlay> toast = currentAppSnackBar();
        // The card is still partly see-through at this moment, which is when sharp stripes behind
        // it could be seen.
        m_driver->advance(100);
        const QImage backdrop = toast->frostedBackdrop();
        QVERIFY(!backdrop.isNull());
        QVERIFY(toast->frostedBackdropGeometry().contains(toast->cardGeometry()));
        // What lies behind is in it, grey once blurred, and the toast itself is not.
        const QPoint middle = toast->cardGeometry().center() - toast->frostedBackdropGeometry().topLeft();
        // Eight neighbouring pixels cover one full period of the stripes. An even mix of 0 and 255
        // is about 128, so each of them has to come out close to that grey.
        for (int dx = 0; dx < 8; ++dx) {
            const QColor pixel = backdrop.pixelColor(middle + QPoint(dx, 0));
            QVERIFY2(qAbs(pixel.red() - 128) < 24, qPrintable(QString::number(pixel.red())));
        }
        // While it fades in, the stripes do not show through the card sharply.
        const QImage shown = window->grab().toImage();
        const QPoint inCard = toast->cardGeometry().center() + QPoint(40, 0);
        int sharpest = 0;
        // Finds the largest step between neighbouring pixels over one period. A hard edge gives a
        // large step, a blurred one spreads it over many pixels.
        for (int dx = 0; dx < 8; ++dx) {
            sharpest = std::max(sharpest, qAbs(shown.pixelColor(inCard + QPoint(dx + 1, 0)).red() -
                                               shown.pixelColor(inCard + QPoint(dx, 0)).red()));
        }
        // (Without the backdrop they show with the contrast the card lets through, about 55.)
        QVERIFY2(sharpest < 20, qPrintable(QString::number(sharpest)));
    }

    void aNewToastReplacesTheOneOnScreen()
    {
        auto window = makeWindow();
        showAppSnackBar(window.get(), QStringLiteral("First"), AppSnackBarTone::success);
        QPointer<KitToastOverlay> first = currentAppSnackBar();
        // Well inside the resting time, so only the replacement can end the first toast.
        m_driver->advance(1000);
        QVERIFY(first->isVisible());

        // Shown from another window (another screen): still the one toast of the app.
        auto other = makeWindow(500, 400);
        showAppSnackBar(other.get(), QStringLiteral("Second"), AppSnackBarTone::error);
        QPointer<KitToastOverlay> second = currentAppSnackBar();
        QVERIFY(second && second != first);
        // The first goes at once, without its exit transition.
        QVERIFY(!first || !first->isVisible());
        QTRY_VERIFY(first.isNull());

        // The second lives its full three seconds from its own start.
        m_driver->advance(2900);
        // 3900 ms have passed since the first toast was shown. Had the second one taken over its
        // clock, it would be gone by now.
        QVERIFY(second);
        QVERIFY(second->isVisible());
        QCOMPARE(second->appearance().opacity, 1.0);
        // 3300 ms for the second toast, past its end at 3220.
        m_driver->advance(400);
        QTRY_VERIFY(second.isNull());
        QCOMPARE(currentAppSnackBar(), nullptr);
    }

    void anOldToastsEndLeavesTheNewOneRecorded()
    {
        auto window = makeWindow();
        // A toast that was not the recorded one ends, early or on its own: the record stays.
        auto* older = new KitToastOverlay(QStringLiteral("Older"), AppSnackBarTone::warning, window.get());
        // Made and started directly, without showAppSnackBar(), so it runs through its life
        // without being on record.
        older->start();
        m_driver->advance(1000);
        showAppSnackBar(window.get(), QStringLiteral("Recorded"), AppSnackBarTone::success);
        QPointer<KitToastOverlay> recorded = currentAppSnackBar();
        auto* removedEarly = new KitToastOverlay(QStringLiteral("Early"), AppSnackBarTone::error, window.get());
        removedEarly->start();
        // Ending a toast may clear the record only if it is the recorded one; otherwise the app
        // would lose track of the toast still on screen.
        removedEarly->removeNow();
        QCOMPARE(currentAppSnackBar(), recorded.data());
        // The older toast reaches 3400 ms and ends on its own, while the recorded one is at 2400
        // ms and still at rest.
        m_driver->advance(2400);
        QCOMPARE(currentAppSnackBar(), recorded.data());
        QVERIFY(recorded->isVisible());
    }

    void placementAtTheTopCentre_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("cardWidth");
        // The card is at most 460 wide and leaves 16 free on each side: 1000 - 32 is cut to 460,
        // 492 - 32 is exactly 460, and 320 - 32 gives 288.
        QTest::newRow("wide window") << 1000 << 460;
        QTest::newRow("exactly fits") << 492 << 460;
        QTest::newRow("narrow window") << 320 << 288;
    }

    void placementAtTheTopCentre()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, cardWidth);
        auto window = makeWindow(windowWidth, 500);
        showAppSnackBar(window.get(), QStringLiteral("Current location added."), AppSnackBarTone::success);
        KitToastOverlay* toast = currentAppSnackBar();
        // The resting place is compared because a toast that has just been made is still drawn a
        // little higher.
        const QRect card = toast->restingCardGeometry();
        QCOMPARE(card.top(), 10);
        QCOMPARE(card.width(), cardWidth);
        QCOMPARE(card.left(), (windowWidth - cardWidth) / 2);
        QVERIFY(card.left() >= 16);
        // One line: the height of the icon bubble and the card's padding.
        QCOMPARE(card.height(), 12 + 38 + 12);

        // It follows the window's size.
        window->resize(windowWidth + 200, 500);
        // The narrowest window is now 520 wide, and 520 - 32 = 488 is over the limit, so all three
        // rows end at 460.
        QTRY_COMPARE(toast->restingCardGeometry().width(), std::min(460, windowWidth + 200 - 32));
    }

    void longMessagesShowThreeLinesAtMost_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("elided");
        QTest::newRow("one line") << QStringLiteral("Entry saved.") << 1 << false;
        QTest::newRow("three lines") << QStringLiteral("one\ntwo\nthree") << 3 << false;
        QTest::newRow("five lines") << QStringLiteral("one\ntwo\nthree\nfour\nfive") << 3 << true;
        // 324 characters without a line break, so its lines come from wrapping and not from the
        // text itself.
        QTest::newRow("long text") << QStringLiteral("Restore failed: Exception: ").repeated(12) << 3 << true;
    }

    void longMessagesShowThreeLinesAtMost()
    {
        QFETCH(QString, message);
        QFETCH(int, lines);
        QFETCH(bool, elided);
        auto window = makeWindow(600, 400);
        showAppSnackBar(window.get(), message, AppSnackBarTone::error);
        KitToastOverlay* toast = currentAppSnackBar();
        const QStringList shown = toast->visibleLines();
        QCOMPARE(shown.size(), lines);
        // 0x2026 is the ellipsis. It has to mark text that was left out, and must not appear when
        // exactly three lines fit.
        QCOMPARE(shown.back().endsWith(QChar(0x2026)), elided);
        // Line breaks in the message are kept: the first two lines come out unchanged, and the
        // third begins with its own text even where an ellipsis follows.
        if (message.contains(u'\n')) {
            const QStringList given = message.split(u'\n');
            QCOMPARE(shown.mid(0, 2), given.mid(0, 2));
            QVERIFY(shown.back().startsWith(given.at(2)));
        }
        // The card grows with its lines of 1.32 times the text size, over at least the bubble.
        const int textHeight = int(std::ceil(lines * 14 * 1.32));
        // One line needs 18.48, rounded up to 19, so the bubble's 38 decides and the card is 62
        // high. Three lines need 55.44, rounded up to 56, which makes it 80.
        QCOMPARE(toast->restingCardGeometry().height(), 24 + std::max(38, textHeight));
    }

    void clicksPassThroughTheToast()
    {
        auto window = makeWindow(600, 400);
        auto* below = new QPushButton(QStringLiteral("Below"), window.get());
        below->setObjectName(QStringLiteral("below"));
        // Reaches down to 120, past the lower edge of the toast at 10 + 62 = 72, so the button
        // lies under the whole card.
        below->setGeometry(0, 0, 600, 120);
        below->show();
        int clicks = 0;
        connect(below, &QPushButton::clicked, [&clicks] { ++clicks; });

        showAppSnackBar(window.get(), QStringLiteral("Covering the button"), AppSnackBarTone::success);
        KitToastOverlay* toast = currentAppSnackBar();
        m_driver->advance(300);
        const QPoint centre = toast->cardGeometry().center();
        // childAt() passes over widgets that are transparent to the mouse, so it finds the button
        // although the toast lies above it.
        QCOMPARE(window->childAt(centre), below);
        // Sent to the native window, so that Qt itself picks the receiver. A click sent to the
        // button directly would arrive whatever lay above it.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre);
        QCOMPARE(clicks, 1);
        QVERIFY(toast->isVisible());
    }

    void toastStaysAboveWhatTheWindowGainsLater()
    {
        auto window = makeWindow();
        showAppSnackBar(window.get(), QStringLiteral("On top"), AppSnackBarTone::success);
        KitToastOverlay* toast = currentAppSnackBar();
        auto* page = new QWidget(window.get());
        page->setGeometry(window->rect());
        page->show();
        // The last child is drawn on top. The page was added after the toast, so the toast must
        // have raised itself again.
        QCOMPARE(window->children().back(), toast);
    }

    void withoutAContextNothingShows()
    {
        // With no window to appear in, the call has to return quietly and put nothing on record.
        showAppSnackBar(nullptr, QStringLiteral("Nowhere"), AppSnackBarTone::error);
        QCOMPARE(currentAppSnackBar(), nullptr);
    }

private:
    // Set only between init() and cleanup(), with a fresh driver for each test and each data row.
    std::unique_ptr<ManualAnimationDriver> m_driver;
};

QTEST_MAIN(TestThemedSnackbar)
#include "tst_themed_snackbar.moc"
