/*
 * Checks the push button and the pill of the kit by drawing them over a known ground and reading
 * pixels back, and by pressing them with mouse and keys. Whether a control can be pressed hangs on
 * its action: without one the button is disabled and dimmed, while the pill becomes a plain label
 * that lets clicks through. Expected colours are worked out from the theme and blended over the
 * ground, so the right theme has to be applied before a control is looked at. The last test
 * changes the theme under living controls and expects them to follow at once.
 */
#include "app/kit/kit_pressable.h"
#include "app/theme/app_theme_controller.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "support/animation_driver.h"
#include "support/test_support.h"
#include "support/widget_test_support.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace testing;

namespace {

/// A point inside a button's box that only its background covers (left of the content, clear
/// of the rounded corners and the border).
QPoint backgroundPoint(const QWidget& widget)
{
    // Eight pixels is half the button's left inset of 16, and half the height keeps away from the
    // corners: (8, 23) for a button 46 high.
    return {8, widget.height() / 2};
}

/// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    // Install it after the widget is on screen when only later repaints matter. The filter passes
    // each event on, so the widget still paints; Qt drops the filter by itself when the counter is
    // destroyed.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        return false;
    }
};

// An opaque middle grey: a see-through colour drawn over it shifts towards lighter or darker, so
// both a missing and a wrong opacity show up in the pixels.
const QColor ground = argb(0xFF808080);

} // namespace

class TestKitPressable final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Several tests apply another preset, which stays in force for the whole process. Starting
    // each row from daylight keeps their order from mattering.
    void init() { applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight)); }

    void actionButtonDrawsItsVariant_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<KitActionButtonVariant>("variant");
        QTest::addColumn<bool>("danger");
        // Three presets, four variants and two danger states make 24 rows.
        for (DiaryThemePreset preset :
             {DiaryThemePreset::daylight, DiaryThemePreset::night, DiaryThemePreset::barbieShockPink}) {
            for (auto [variant, name] : {std::pair(KitActionButtonVariant::filled, "filled"),
                                         std::pair(KitActionButtonVariant::tinted, "tinted"),
                                         std::pair(KitActionButtonVariant::outline, "outline"),
                                         std::pair(KitActionButtonVariant::plain, "plain")}) {
                for (bool danger : {false, true}) {
                    QTest::addRow("%s %s%s", qPrintable(themePresetId(preset)), name, danger ? " danger" : "")
                        << preset << variant << danger;
                }
            }
        }
    }

    void actionButtonDrawsItsVariant()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(KitActionButtonVariant, variant);
        QFETCH(bool, danger);
        const DiaryTheme& theme = buildDiaryTheme(preset);
        applyDiaryTheme(theme);
        const DiaryColorScheme& s = theme.scheme;
        const bool dark = theme.isDark();
        // Danger swaps the accent from the primary to the error colour. The variants below are
        // described in terms of this accent, so most of them need no danger case of their own.
        const QColor accent = danger ? s.error : s.primary;

        // The look of each variant, in the theme's words.
        QColor background = Qt::transparent;
        // Content in the accent colour over nothing is the plain variant. The others change what
        // differs: tinted its background alone, filled and outline both colours.
        QColor content = accent;
        switch (variant) {
        case KitActionButtonVariant::filled:
            background = accent;
            content = danger ? s.onError : s.onPrimary;
            break;
        case KitActionButtonVariant::tinted:
            background = colorAt(accent, dark ? 0.18 : 0.08);
            break;
        case KitActionButtonVariant::outline:
            background = colorAt(theme.cardColor, dark ? 0.6 : 0.52);
            // An outline button keeps the neutral text colour and takes up the accent only when it
            // is dangerous.
            content = danger ? s.error : s.onSurface;
            break;
        case KitActionButtonVariant::plain:
            break;
        }

        KitActionButton button(QStringLiteral("Save"), variant);
        button.setDanger(danger);
        button.setIconName(QStringLiteral("add"));
        // An empty action is enough to enable the button. Without one it would be drawn at half
        // opacity and no pixel would match.
        button.setOnPressed([] {});
        button.resize(button.sizeHint());
        const QImage image = grabOn(button, ground);
        QVERIFY2(colorsNear(image.pixelColor(backgroundPoint(button)), composite(background, ground)),
                 qPrintable(colorHex(image.pixelColor(backgroundPoint(button)))));
        // Edges of letters and icon strokes are blended with what lies behind them, so it is
        // enough that some pixel comes within 4 of the full content colour.
        QVERIFY2(containsColor(image, composite(content, ground), 4), qPrintable(colorHex(content)));
        QCOMPARE(button.look().content, content);
    }

    void buttonBorderIsOneWideInTheVariantsColour()
    {
        const DiaryTheme& theme = buildDiaryTheme(DiaryThemePreset::night);
        applyDiaryTheme(theme);
        KitActionButton button(QStringLiteral("Retry"), KitActionButtonVariant::outline);
        button.setDanger(true);
        button.setOnPressed([] {});
        button.resize(160, 46);
        QCOMPARE(button.look().border, colorAt(theme.scheme.error, 0.2));
        const QImage image = grabOn(button, ground);
        // The border runs along the top edge between the rounded corners; one pixel further in
        // lies the background.
        const QColor fill = composite(button.look().background, ground);
        // Column 80 is the middle of the 160 wide button, far from the corners. Row 0 must differ
        // from the fill by more than rounding could explain, and row 2 must already be the fill.
        QVERIFY(!colorsNear(image.pixelColor(80, 0), fill, 1));
        QVERIFY(colorsNear(image.pixelColor(80, 2), fill));
    }

    void buttonWithoutActionIsDisabledAndDimmed()
    {
        const DiaryTheme& theme = buildDiaryTheme(DiaryThemePreset::daylight);
        KitActionButton button(QStringLiteral("Export"), KitActionButtonVariant::filled);
        button.resize(button.sizeHint());
        QVERIFY(!button.hasOnPressed());
        QVERIFY(!button.isEnabled());
        QVERIFY(button.isDimmed());
        // Half opacity applies to the whole drawing. Over the grey ground, a channel that is 0 in
        // the primary colour comes out near 64, halfway to 128.
        QCOMPARE(button.paintOpacity(), 0.5);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 0);

        const QImage image = grabOn(button, ground);
        QVERIFY(colorsNear(image.pixelColor(backgroundPoint(button)), composite(theme.scheme.primary, ground, 0.5)));

        // Giving it an action enables it and draws it in full.
        button.setOnPressed([] {});
        QVERIFY(button.isEnabled());
        QVERIFY(!button.isDimmed());
        // The filled variant is opaque, so at full opacity nothing of the ground is left and the
        // primary colour is expected unblended.
        QVERIFY(colorsNear(grabOn(button, ground).pixelColor(backgroundPoint(button)), theme.scheme.primary));
    }

    void loadingDisablesWithoutDimmingAndSpins()
    {
        // Created before the button, so the indicator turns when the test advances the time and
        // stands still in between; otherwise two pictures could differ by chance.
        ManualAnimationDriver driver;
        const DiaryTheme& theme = buildDiaryTheme(DiaryThemePreset::daylight);
        int runs = 0;
        KitActionButton button(QStringLiteral("Analyse"), KitActionButtonVariant::filled);
        button.setIconName(QStringLiteral("auto_awesome"));
        button.setOnPressed([&runs] { ++runs; });
        button.resize(200, 46);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        // While it loads, the button refuses input but keeps its full colour, unlike a button
        // without an action. Click, Return and Space must all be swallowed.
        button.setLoading(true);
        QVERIFY(!button.isEnabled());
        QVERIFY(!button.isDimmed());
        QCOMPARE(button.paintOpacity(), 1.0);
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::keyClick(&button, Qt::Key_Return);
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(runs, 0);

        const QImage first = button.grab().toImage();
        QVERIFY(colorsNear(first.pixelColor(backgroundPoint(button)), theme.scheme.primary));
        // The indicator turns: the same button looks different a few frames later.
        driver.advance(200);
        QVERIFY(button.grab().toImage() != first);

        button.setLoading(false);
        QVERIFY(button.isEnabled());
        QTest::mouseClick(&button, Qt::LeftButton);
        // The action is kept while loading and works again without being set anew. The count of
        // one also shows that the earlier presses were dropped and not saved up.
        QCOMPARE(runs, 1);
    }

    void indicatorInPlaceOfTheLabelKeepsTheSizeAndDims()
    {
        ManualAnimationDriver driver;
        const DiaryTheme& theme = buildDiaryTheme(DiaryThemePreset::daylight);
        // White takes the place of the grey ground inside this test, for the picture and the
        // expected blends alike.
        const QColor ground(Qt::white);
        KitActionButton button(QStringLiteral("Unlock"), KitActionButtonVariant::filled);
        button.setOnPressed([] {});
        button.setSpinnerInPlaceOfLabel(true);
        button.setStadium(true);
        button.resize(240, 46);
        // Taken before loading starts. The hint must stay the same when the indicator replaces the
        // label, or the button would change its size and shift its neighbours in a layout.
        const QSize idle = button.sizeHint();
        const QImage idleImage = grabOn(button, ground);

        button.setLoading(true);
        QCOMPARE(button.sizeHint(), idle);
        QVERIFY(!button.isEnabled());
        // With the indicator in the label's place a loading button is dimmed, while one that keeps
        // its label is not.
        QVERIFY(button.isDimmed());
        QCOMPARE(button.paintOpacity(), KitActionButton::dimmedOpacity);
        const QImage busy = grabOn(button, ground);
        // Half the primary colour over the ground, and no label: left of the middle, where the
        // label's first letters were, there is only background.
        QVERIFY(colorsNear(busy.pixelColor(backgroundPoint(button)), composite(theme.scheme.primary, ground, 0.5)));
        const QColor dimmedGround = busy.pixelColor(backgroundPoint(button));
        bool labelGone = true;
        // Scans the middle row from x = 30 to 105 in the 240 wide button. Stopping 14 short of the
        // centre leaves out the indicator itself, which is drawn there.
        for (int x = 30; x < button.width() / 2 - 14; ++x) {
            labelGone = labelGone && colorsNear(busy.pixelColor(x, button.height() / 2), dimmedGround);
        }
        QVERIFY(labelGone);
        QVERIFY(busy != idleImage);
        // A stadium: the corner is outside the shape.
        QCOMPARE(grabOn(button, ground).pixelColor(1, 1), ground);
    }

    void pressingRunsTheAction_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse") << QStringLiteral("mouse");
        QTest::newRow("space") << QStringLiteral("space");
        QTest::newRow("enter") << QStringLiteral("enter");
        QTest::newRow("return") << QStringLiteral("return");
    }

    void pressingRunsTheAction()
    {
        QFETCH(QString, how);
        // The other button gives the focus a place to start from, so that Tab has to find the
        // tested button in the window's focus chain.
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* other = new QPushButton(QStringLiteral("Other"), &window);
        layout->addWidget(other);
        int runs = 0;
        auto* button = new KitActionButton(QStringLiteral("Save"), KitActionButtonVariant::tinted, &window);
        button->setObjectName(QStringLiteral("editor-save"));
        button->setOnPressed([&runs] { ++runs; });
        layout->addWidget(button);
        window.show();
        // Focus is given within an active window; being merely exposed would not be enough for the
        // checks that follow.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.findChild<KitActionButton*>(QStringLiteral("editor-save")), button);

        other->setFocus();
        QTest::keyClick(&window, Qt::Key_Tab);
        QVERIFY(button->hasFocus());
        if (how == u"mouse") {
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (how == u"space") {
            QTest::keyClick(button, Qt::Key_Space);
        } else if (how == u"enter") {
            QTest::keyClick(button, Qt::Key_Enter);
        } else {
            QTest::keyClick(button, Qt::Key_Return);
        }
        // Exactly one run: press and release together make up one action, and the button's own key
        // handling must not add a second to what its base class does.
        QCOMPARE(runs, 1);
    }

    void actionMayDeleteItsButton()
    {
        auto* button = new KitActionButton(QStringLiteral("Close"), KitActionButtonVariant::plain);
        QPointer<KitActionButton> watched(button);
        // The action is stored in the button it deletes, so the button may not use its members
        // once the call returns. The test does the same: after click() the plain pointer is
        // dangling, and only the guarded one may still be asked.
        button->setOnPressed([button] { delete button; });
        button->click();
        QVERIFY(watched.isNull());
    }

    void sizeFollowsMinHeightInsetsAndExpand()
    {
        KitActionButton button(QStringLiteral("Save"), KitActionButtonVariant::filled);
        QCOMPARE(button.minHeight(), 46);
        QCOMPARE(button.sizeHint().height(), 46);
        QCOMPARE(button.insets(), QMargins(16, 12, 16, 12));
        // The width without an icon is the base for the sums below: an icon adds 18 and the gap to
        // the label 8.
        const int plainWidth = button.sizeHint().width();
        button.setIconName(QStringLiteral("save"));
        QCOMPARE(button.sizeHint().width(), plainWidth + 18 + 8);
        button.setMinHeight(60);
        QCOMPARE(button.sizeHint().height(), 60);
        button.setInsets(QMargins(30, 30, 30, 30));
        // The insets grow from 16 to 30 on the left and on the right, so the width gains 2 * 14 =
        // 28.
        QCOMPARE(button.sizeHint().width(), plainWidth + 18 + 8 + 28);
        // 30 above and 30 below with at least 18 of content between them make 78 or more, which
        // outgrows the minimum height of 60: that height is a floor and not a fixed size.
        QVERIFY(button.sizeHint().height() >= 60 + 18);

        // In a wide row, an expanding button takes the width and a plain one keeps its own.
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* fixed = new KitActionButton(QStringLiteral("Cancel"), KitActionButtonVariant::outline, &row);
        auto* wide = new KitActionButton(QStringLiteral("Save"), KitActionButtonVariant::filled, &row);
        // Expanding concerns the width alone. With the margins at zero the button gets exactly
        // what its neighbour and the spacing leave of the 600, but in a row 80 high it stays at
        // 46.
        wide->setExpand(true);
        layout->addWidget(fixed);
        layout->addWidget(wide);
        row.resize(600, 80);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(fixed->width(), fixed->sizeHint().width());
        QCOMPARE(wide->width(), 600 - layout->spacing() - fixed->width());
        QCOMPARE(wide->height(), 46);
    }

    void longLabelStaysOnOneLineWithAnEllipsis()
    {
        const QString label = QStringLiteral("Restore every entry that was moved to the trash this week");
        KitActionButton button(label, KitActionButtonVariant::tinted);
        button.setIconName(QStringLiteral("restore"));
        button.setOnPressed([] {});
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the button to the layout makes it a child of the row, although it lives on the
        // stack. That is undone at the end of the test.
        layout->addWidget(&button);
        row.resize(160, 60);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QVERIFY(button.width() <= 160);
        QCOMPARE(button.height(), 46);
        const QString shown = button.displayedLabel();
        // U+2026 is the ellipsis, a single character. With it chopped off, the rest must be the
        // beginning of the label, so the text is cut at its end and not in the middle.
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(label.startsWith(shown.chopped(1)));
        row.resize(900, 60);
        QTRY_COMPARE(button.displayedLabel(), label);
        // The row was declared after the button and so is destroyed first. It would delete the
        // button as its child, and the button would then be destroyed a second time on leaving the
        // test; taking it out of the row prevents that.
        layout->removeWidget(&button);
        button.setParent(nullptr);
    }

    void pillLooksSelectedOrNot_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<bool>("selected");
        for (DiaryThemePreset preset : {DiaryThemePreset::daylight, DiaryThemePreset::hacker}) {
            QTest::addRow("%s selected", qPrintable(themePresetId(preset))) << preset << true;
            QTest::addRow("%s not selected", qPrintable(themePresetId(preset))) << preset << false;
        }
    }

    void pillLooksSelectedOrNot()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(bool, selected);
        const DiaryTheme& theme = buildDiaryTheme(preset);
        applyDiaryTheme(theme);
        const DiaryColorScheme& s = theme.scheme;
        const bool dark = theme.isDark();
        // Selected pills are tinted with the primary colour and others show the card colour. Dark
        // themes use higher opacities in both cases, and for the border as well.
        const QColor background =
            selected ? colorAt(s.primary, dark ? 0.2 : 0.08) : colorAt(theme.cardColor, dark ? 0.58 : 0.48);
        const QColor content = selected ? s.primary : s.onSurfaceVariant;
        const QColor border =
            selected ? colorAt(s.primary, dark ? 0.28 : 0.16) : colorAt(s.outlineVariant, dark ? 0.42 : 0.28);

        KitPill pill(QStringLiteral("#travel"));
        pill.setIconName(QStringLiteral("sell"));
        pill.setSelected(selected);
        // The last member of the look is the font weight: 700 when selected and 600 when not.
        QCOMPARE(pill.look(), (KitControlLook{background, content, border, selected ? 700 : 600}));
        // 40 pixels more than the pill asks for leave bare background beside the content, where
        // the colour can be read.
        pill.resize(pill.sizeHint().width() + 40, pill.sizeHint().height());
        const QImage image = grabOn(pill, ground);
        // Left of the content, at mid height, inside the stadium's round end.
        const QPoint inside(pill.height() / 2 + 2, pill.height() / 2);
        // The round end is half the height wide, so two pixels beyond that the pill has its full
        // height and the point is clear of the curve.
        QVERIFY2(colorsNear(image.pixelColor(inside), composite(background, ground)),
                 qPrintable(colorHex(image.pixelColor(inside))));
        QVERIFY(containsColor(image, composite(content, ground), 4));
        // A stadium: the corner itself is outside the shape.
        QVERIFY(colorsNear(image.pixelColor(0, 0), ground, 1));
    }

    void pillWithoutActionIsAPlainLabel()
    {
        QWidget window;
        window.resize(300, 120);
        int underneath = 0;
        // Fills the window and is created before the pill, so it lies beneath it and receives
        // whatever click the pill lets through.
        auto* below = new QPushButton(QStringLiteral("below"), &window);
        below->setGeometry(0, 0, 300, 120);
        connect(below, &QPushButton::clicked, [&underneath] { ++underneath; });
        auto* pill = new KitPill(QStringLiteral("Calm"), &window);
        pill->setLeading(QStringLiteral("😌"));
        pill->move(20, 20);
        pill->resize(pill->sizeHint());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(!pill->isPressable());
        QCOMPARE(pill->focusPolicy(), Qt::NoFocus);
        // Unlike an action button, a pill without an action is not disabled: it is a label, and
        // being greyed out would be wrong for it.
        QVERIFY(pill->isEnabled());
        // The click goes to the window and not to the pill, so Qt itself decides which widget at
        // that point receives it. Sent to the pill directly, it would never reach the button
        // beneath.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, pill->geometry().center());
        QCOMPARE(underneath, 1);

        int runs = 0;
        pill->setOnPressed([&runs] { ++runs; });
        QVERIFY(pill->isPressable());
        QCOMPARE(pill->focusPolicy(), Qt::StrongFocus);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, pill->geometry().center());
        QCOMPARE(runs, 1);
        // Now the pill keeps the click for itself, so the count beneath stands still.
        QCOMPARE(underneath, 1);
        pill->setFocus();
        QTest::keyClick(pill, Qt::Key_Return);
        QCOMPARE(runs, 2);

        // An empty function takes the action away again, and the pill goes back to letting clicks
        // through.
        pill->setOnPressed({});
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, pill->geometry().center());
        QCOMPARE(runs, 2);
        QCOMPARE(underneath, 2);
    }

    void pillLeadingTextTakesTheIconsPlaceInColour()
    {
        // The emoji font comes first and the given family second, so a character the first one
        // lacks can still be drawn in the usual font.
        const QFont emoji = kitEmojiFont(QFont(QStringLiteral("DejaVu Sans")));
        QCOMPARE(emoji.families().value(0), QStringLiteral("Noto Color Emoji"));
        QCOMPARE(emoji.families().value(1), QStringLiteral("DejaVu Sans"));

        KitPill withIcon(QStringLiteral("Happy"));
        withIcon.setIconName(QStringLiteral("favorite"));
        KitPill withBoth(QStringLiteral("Happy"));
        withBoth.setIconName(QStringLiteral("favorite"));
        withBoth.setLeading(QStringLiteral("😀"));
        withBoth.resize(withBoth.sizeHint());
        // The emoji stands in for the icon, and comes out in colour: some pixel is far from
        // every grey.
        const QImage image = grabOn(withBoth, QColor(Qt::white));
        bool coloured = false;
        for (int y = 0; y < image.height() && !coloured; ++y) {
            for (int x = 0; x < image.width() && !coloured; ++x) {
                const QColor c = image.pixelColor(x, y);
                // In a grey the three channels are equal and the difference is 0. More than 120
                // needs a strong colour, which the smoothed edges of neutral text on white do not
                // reach. Both loops stop at the first such pixel.
                coloured = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 120;
            }
        }
        QVERIFY(coloured);
        const QColor iconColour = composite(withBoth.look().content, QColor(Qt::white));
        // Looks only at the left inset and the 16 pixels after it, where the icon would be. The
        // label further right has the same colour as an icon and would otherwise be found.
        QVERIFY(!containsColor(image.copy(0, 0, withBoth.insets().left() + 16, image.height()), iconColour, 2));
        QVERIFY(withIcon.sizeHint() != withBoth.sizeHint());
    }

    void kitControlsRestyleAtOnceWhenThePresetChanges()
    {
        TestEnvironment env;
        // Carries the controller's choice over to the application. It is declared after the
        // environment whose container it uses, and so is destroyed before it.
        ApplicationThemeSync sync(env.container());
        auto controller = env.container().read(appThemeControllerProvider);
        // The stored choice has to be loaded before the preset is compared and changed, or a late
        // load could come in between.
        await(controller->future());
        QCOMPARE(appliedThemePreset(), DiaryThemePreset::daylight);

        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* button = new KitActionButton(QStringLiteral("Save"), KitActionButtonVariant::filled, &window);
        button->setOnPressed([] {});
        auto* pill = new KitPill(QStringLiteral("#home"), &window);
        pill->setSelected(true);
        layout->addWidget(button);
        layout->addWidget(pill);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Counting starts once the window is exposed, so the first painting on opening is not
        // mistaken for a reaction to the new theme.
        PaintCounter buttonPaints(button);
        PaintCounter pillPaints(pill);

        const DiaryTheme& night = buildDiaryTheme(DiaryThemePreset::night);
        QFuture<void> written = controller->setTheme(DiaryThemePreset::night);
        // At once, before the choice is even written.
        QCOMPARE(appliedThemePreset(), DiaryThemePreset::night);
        // The looks are compared before the event loop runs again, so they must have changed
        // within the call. The repainting is only scheduled by then and is waited for afterwards.
        QCOMPARE(button->look(), kitActionButtonLook(night, KitActionButtonVariant::filled, false));
        QCOMPARE(pill->look(), kitPillLook(night, true));
        QTRY_VERIFY(buttonPaints.count > 0 && pillPaints.count > 0);
        // The picture is of the whole window, so the button's position is added to the point
        // inside it.
        QVERIFY(colorsNear(window.grab().toImage().pixelColor(button->geometry().topLeft() + backgroundPoint(*button)),
                           night.scheme.primary));
        // Waits until the choice is written, so that the write does not outlast the environment it
        // works in.
        await(written);
    }
};

QTEST_MAIN(TestKitPressable)
#include "tst_kit_pressable.moc"
