/*
 * Applies diary themes to the running QApplication and checks what shows, often by drawing widgets
 * into images and reading single pixels. applicationShows() is the shared yardstick: palette,
 * style sheet and proxy style must all belong to one preset. The drawing tests call
 * applyDiaryTheme() themselves, while the later ones build a DiaryApp or an ApplicationThemeSync
 * on a TestEnvironment and let the theme controller drive the change. The theme belongs to the
 * whole process and is not reset between tests, so a new test must bring in the preset it relies
 * on.
 */
#include "app/app.h"
#include "app/icons/material_icons.h"
#include "app/theme/app_theme_controller.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style.h"
#include "app/theme/diary_style_sheet.h"
#include "app/theme/diary_theme.h"
#include "support/color_test_support.h"
#include "support/storage_worker_gate.h"
#include "support/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>

using namespace testing;

namespace {

// Where the stored choice lives under the environment's data root. Tests put JSON here before they
// build the app, or a directory in its place to make the load fail.
QString themeFile(const TestEnvironment& env)
{
    return QDir(env.dataRoot()).filePath(QStringLiteral("settings/theme_settings.json"));
}

// An application style sheet can make Qt wrap the style in one of its own, so the proxy is looked
// for first as the style itself and then among the wrapper's children. Returns null when neither
// holds it.
DiaryProxyStyle* applicationDiaryStyle()
{
    QStyle* style = QApplication::style();
    if (auto* diaryStyle = qobject_cast<DiaryProxyStyle*>(style)) {
        return diaryStyle;
    }
    return style->findChild<DiaryProxyStyle*>();
}

/// Whether the application's palette, style sheet and style all show the preset's theme.
bool applicationShows(DiaryThemePreset preset)
{
    const DiaryTheme& theme = buildDiaryTheme(preset);
    const DiaryProxyStyle* style = applicationDiaryStyle();
    // The style's theme is compared by address, which relies on buildDiaryTheme() returning the
    // same object each time for a preset. The null check must come before theme() is called, as
    // the lookup above can find nothing.
    return QApplication::palette().color(QPalette::Window) == theme.pageBackground &&
           qApp->styleSheet() == diaryStyleSheet(theme) && style && &style->theme() == &theme;
}

/// The widget as it shows on a window: laid on an opaque host filled with the window colour.
QImage onWindow(QWidget& widget)
{
    QWidget host;
    host.setAutoFillBackground(true);
    // Host and widget have the same size and the widget sits at the origin, so image coordinates
    // are widget coordinates at a device pixel ratio of 1.
    host.resize(widget.size());
    QWidget* previousParent = widget.parentWidget();
    widget.setParent(&host);
    widget.move(0, 0);
    // Changing the parent hides a widget, so it has to be shown again to be drawn. The host itself
    // is never shown, as grab() renders it off screen.
    widget.show();
    const QImage image = host.grab().toImage();
    // The widget must leave the host before the function ends. A QWidget deletes its children, and
    // the callers' widgets are locals that must not be deleted that way.
    widget.setParent(previousParent);
    return image;
}

QColor centreColor(QWidget& widget)
{
    const QImage image = onWindow(widget);
    // Integer halves: a card of 120 by 80 is read at (60, 40).
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

/// Collects the warnings Qt prints while the block runs (an unparsable style sheet is one).
class WarningCollector final {
public:
    WarningCollector()
    {
        // The list is static and outlives each collector, so messages from an earlier one have to
        // be dropped first.
        s_warnings.clear();
        m_previous = qInstallMessageHandler(&WarningCollector::handle);
    }
    // Puts back the handler that was active before, also when a failed check returns early from
    // the test.
    ~WarningCollector() { qInstallMessageHandler(m_previous); }
    Q_DISABLE_COPY_MOVE(WarningCollector)
    QStringList warnings() const { return s_warnings; }

private:
    // Takes the place of the former handler and does not pass messages on, so nothing is printed
    // through that handler while a collector lives.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg) {
            s_warnings.append(message);
        }
    }
    // Qt accepts only a plain function as handler, which has no object to store into. That makes
    // the list static and allows just one collector at a time.
    static inline QStringList s_warnings;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class TestApplicationTheme final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void styleSheetsParseForEveryPreset()
    {
        for (DiaryThemePreset preset : allThemePresets()) {
            // A fresh collector for each preset, in place before the theme is applied, so a
            // warning is counted against the preset that caused it.
            WarningCollector collector;
            applyDiaryTheme(buildDiaryTheme(preset));
            QLineEdit field;
            QPushButton button(QStringLiteral("Save"));
            setDiaryStyleRole(&button, DiaryStyleRole::filledButton);
            // Grabbing polishes and paints the widget, which brings out warnings that appear only
            // once the rules are used on a real widget.
            field.grab();
            button.grab();
            QVERIFY2(collector.warnings().isEmpty(), qPrintable(collector.warnings().join(u'\n')));
            QVERIFY(applicationShows(preset));
        }
    }

    // Looks only at the palette that diaryPalette() returns and applies nothing, so the
    // application keeps the theme it had.
    void paletteCarriesTheSchemeColours()
    {
        const DiaryTheme& theme = buildDiaryTheme(DiaryThemePreset::night);
        const QPalette palette = diaryPalette(theme);
        QCOMPARE(colorHex(palette.color(QPalette::Window)), colorHex(theme.pageBackground));
        QCOMPARE(colorHex(palette.color(QPalette::WindowText)), colorHex(theme.scheme.onSurface));
        QCOMPARE(colorHex(palette.color(QPalette::Text)), colorHex(theme.scheme.onSurface));
        QCOMPARE(colorHex(palette.color(QPalette::Highlight)), colorHex(theme.scheme.primary));
        QCOMPARE(colorHex(palette.color(QPalette::ToolTipBase)), colorHex(theme.scheme.inverseSurface));
        QCOMPARE(colorHex(palette.color(QPalette::ToolTipText)), colorHex(theme.scheme.onInverseSurface));
        QCOMPARE(colorHex(palette.color(QPalette::PlaceholderText)),
                 colorHex(colorAt(theme.scheme.onSurfaceVariant, 0.72)));
        // Base must be fully opaque, or a view that fills itself with it would let whatever lies
        // beneath show through.
        QCOMPARE(palette.color(QPalette::Base).alpha(), 255);
        QVERIFY(palette.color(QPalette::Disabled, QPalette::Text) != palette.color(QPalette::Text));
    }

    void componentRolesTakeTheirColours_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::newRow("daylight") << DiaryThemePreset::daylight;
        QTest::newRow("night") << DiaryThemePreset::night;
        QTest::newRow("spaceLines") << DiaryThemePreset::spaceLines;
    }

    void componentRolesTakeTheirColours()
    {
        QFETCH(DiaryThemePreset, preset);
        const DiaryTheme& theme = buildDiaryTheme(preset);
        applyDiaryTheme(theme);
        // Theme fills may be translucent, so expected colours are blended over the window colour,
        // just as onWindow() lays the widget on a filled host.
        const QColor window = theme.pageBackground;

        QFrame card;
        setDiaryStyleRole(&card, DiaryStyleRole::card);
        card.resize(120, 80);
        QVERIFY2(colorsNear(centreColor(card), blendOver(theme.components.card.background, window)),
                 qPrintable(colorHex(centreColor(card)) + u" expected " +
                            colorHex(blendOver(theme.components.card.background, window))));
        // A border runs along the edge; it stands out from the card's fill.
        const QColor edge = onWindow(card).pixelColor(60, 0);
        const QColor fill = blendOver(theme.components.card.background, window);
        // A distance of 3 is a low bar: the edge only has to differ from the fill, whatever border
        // colour the preset uses.
        QVERIFY2(colorDistance(edge, fill) >= 3, qPrintable(colorHex(edge) + u" vs fill " + colorHex(fill)));

        QPushButton filled(QStringLiteral("OK"));
        setDiaryStyleRole(&filled, DiaryStyleRole::filledButton);
        filled.resize(160, 60);
        const QImage filledImage = onWindow(filled);
        // The point is halfway down the button but near its left end, clear of the centred
        // caption.
        QVERIFY(colorsNear(filledImage.pixelColor(20, 30), theme.scheme.primary));

        QLineEdit field;
        field.resize(200, 60);
        // The field is empty, so its middle shows the bare fill with no text in the way.
        QVERIFY(colorsNear(onWindow(field).pixelColor(100, 30), blendOver(theme.components.textField.fill, window)));
        QCOMPARE(colorHex(field.palette().color(QPalette::Text)), colorHex(theme.scheme.onSurface));
    }

    void switchesAndCheckBoxesAreDrawnInTheTheme()
    {
        const DiaryTheme& theme = buildDiaryTheme(DiaryThemePreset::happyBoy);
        applyDiaryTheme(theme);
        QCheckBox toggle;
        setDiaryStyleRole(&toggle, DiaryStyleRole::switchToggle);
        toggle.setChecked(true);
        QStyleOptionButton option;
        option.initFrom(&toggle);
        // The widget is passed along with the option so that the style can see its role. The same
        // metric must give switchWidth here and checkBoxSize for the plain check box further down.
        QCOMPARE(toggle.style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, &toggle),
                 DiaryProxyStyle::switchWidth);
        QCOMPARE(toggle.style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, &toggle),
                 DiaryProxyStyle::switchHeight);
        // Shrinks the toggle to its size hint. The sample points below count on a widget that
        // closely fits the indicator.
        toggle.adjustSize();
        // The track's left end, away from the thumb on the right: primary when on.
        const QImage on = onWindow(toggle);
        QVERIFY2(colorsNear(on.pixelColor(8, on.height() / 2), theme.components.switchStyle.selectedTrack),
                 qPrintable(colorHex(on.pixelColor(8, on.height() / 2))));
        toggle.setChecked(false);
        const QImage off = onWindow(toggle);
        // When off, the thumb rests on the left, so the track is read towards its right end. The
        // exact column depends on how wide the widget turned out.
        QVERIFY(colorsNear(off.pixelColor(off.width() > 60 ? 42 : 40, off.height() / 2),
                           blendOver(theme.components.switchStyle.track, theme.pageBackground), 6));

        QCheckBox box;
        QStyleOptionButton boxOption;
        boxOption.initFrom(&box);
        QCOMPARE(box.style()->pixelMetric(QStyle::PM_IndicatorWidth, &boxOption, &box), DiaryProxyStyle::checkBoxSize);
        box.setChecked(true);
        box.adjustSize();
        const QImage checked = onWindow(box);
        // Near the box's corner, off the check mark: the fill is primary.
        QVERIFY(colorsNear(checked.pixelColor(5, checked.height() / 2 - 5), theme.components.checkBox.checkedFill, 6));
    }

    // The clear button is the theme's close glyph, so turning it on reads no image file (which
    // loads every image format plugin) and it follows the theme's colour.
    void textFieldClearButtonIsTheThemesGlyph()
    {
        // Two presets, so an icon kept from the first theme would fail on the second.
        for (const DiaryThemePreset preset : {DiaryThemePreset::night, DiaryThemePreset::daylight}) {
            const DiaryTheme& theme = buildDiaryTheme(preset);
            applyDiaryTheme(theme);
            QLineEdit field;
            const QIcon icon = field.style()->standardIcon(QStyle::SP_LineEditClearButton, nullptr, &field);
            const QImage glyph = icon.pixmap(18).toImage();
            // QImage treats images of different formats as unequal, so the expected glyph is
            // converted to the format of the icon's image first.
            const QImage expected = materialIcon(QStringLiteral("close"), theme.scheme.onSurfaceVariant, 18, 1.0)
                                        .toImage()
                                        .convertToFormat(glyph.format());
            QCOMPARE(glyph, expected);
        }
    }

    void errorFieldsShowTheErrorBorder()
    {
        const DiaryTheme& theme = buildDiaryTheme(DiaryThemePreset::kidPink);
        applyDiaryTheme(theme);
        QLineEdit field;
        field.resize(200, 60);
        // The middle of the top edge, where the border runs. The same point is read again after
        // the error is set.
        const QColor idle = onWindow(field).pixelColor(100, 0);
        setDiaryError(&field, true);
        // The state is kept as a dynamic property on the widget. The pixel read next shows that
        // the drawing followed it.
        QCOMPARE(field.property(diaryStyleProperty::error).toBool(), true);
        const QColor error = onWindow(field).pixelColor(100, 0);
        QVERIFY(idle != error);
        QVERIFY2(colorsNear(error, blendOver(theme.components.textField.errorBorder.color, theme.pageBackground), 6),
                 qPrintable(colorHex(error) + u" idle " + colorHex(idle) + u" expected " +
                            colorHex(blendOver(theme.components.textField.errorBorder.color, theme.pageBackground))));
    }

    void rootAppliesTheStoredPresetAfterDaylight()
    {
        // Locals are destroyed in reverse order: first the app, then the gate, then the drain, and
        // the environment last. Keep the declarations in this order.
        TestEnvironment env;
        // The root starts the home screen's loads; they end before the environment goes.
        DrainStorageOnExit drain(env.container());
        writeFile(themeFile(env), R"({"theme": "night"})");
        // Holds back the storage work so that the loading phase can be observed. It must exist
        // before the app, or the load could finish before the checks.
        StorageWorkerGate gate(env.container());
        DiaryApp app(env.container());
        // While the choice loads the whole application is in daylight.
        QVERIFY(env.container().read(appThemeControllerProvider)->state().isLoading());
        QVERIFY(applicationShows(DiaryThemePreset::daylight));
        gate.release();
        // The loaded choice arrives through the event loop, so this check is repeated until it
        // holds or times out.
        QTRY_VERIFY(applicationShows(DiaryThemePreset::night));
        QCOMPARE(colorHex(app.palette().color(QPalette::Window)),
                 colorHex(buildDiaryTheme(DiaryThemePreset::night).pageBackground));
    }

    void rootShowsDaylightAfterAFailedLoad()
    {
        // Starts from a different preset, so that daylight at the end is the work of the root and
        // not a leftover from an earlier test.
        applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::hacker));
        TestEnvironment env;
        // The root starts the home screen's loads; they end before the environment goes.
        DrainStorageOnExit drain(env.container());
        // Creates a directory at the path of the settings file. It cannot be read as a file, so
        // the load fails.
        QVERIFY(QDir().mkpath(themeFile(env)));
        DiaryApp app(env.container());
        auto controller = env.container().read(appThemeControllerProvider);
        QVERIFY(!awaitFailure(controller->future()).isEmpty());
        QVERIFY(applicationShows(DiaryThemePreset::daylight));
    }

    void everyOpenScreenRestylesAtOnceWithoutAMix()
    {
        TestEnvironment env;
        // The root starts the home screen's loads; they end before the environment goes.
        DrainStorageOnExit drain(env.container());
        writeFile(themeFile(env), R"({"theme": "night"})");
        DiaryApp app(env.container());
        auto controller = env.container().read(appThemeControllerProvider);
        // Night must be in place before the screen is created, since the test is about changing a
        // screen that is already open.
        QTRY_VERIFY(applicationShows(DiaryThemePreset::night));

        // A screen open in another window.
        QWidget screen;
        auto* field = new QLineEdit(&screen);
        field->setObjectName(QStringLiteral("screen-field"));
        field->setGeometry(0, 0, 200, 60);
        screen.resize(200, 60);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const DiaryTheme& night = buildDiaryTheme(DiaryThemePreset::night);
        const DiaryTheme& day = buildDiaryTheme(DiaryThemePreset::daylight);
        QCOMPARE(colorHex(field->palette().color(QPalette::Text)), colorHex(night.scheme.onSurface));

        // Whenever the choice changes, the application is already entirely in the new preset.
        QStringList mixes;
        // Runs while the signal is being delivered, so it sees the application in the middle of
        // the change. It only notes the preset, because a failing QVERIFY in here would return
        // from the lambda and not from the test.
        connect(controller.get(), &AsyncStateHolderBase::changed, this, [&] {
            const DiaryThemePreset resolved = resolveThemePreset(controller->state());
            if (!applicationShows(resolved) ||
                field->palette().color(QPalette::Text) != buildDiaryTheme(resolved).scheme.onSurface) {
                mixes.append(themePresetId(resolved));
            }
        });
        // The future stands for the write to disk. It is kept and awaited only after the checks
        // that must already hold without it.
        QFuture<void> written = controller->setTheme(DiaryThemePreset::daylight);
        // At once, before the file is written.
        QVERIFY(applicationShows(DiaryThemePreset::daylight));
        QCOMPARE(colorHex(field->palette().color(QPalette::Text)), colorHex(day.scheme.onSurface));
        QVERIFY(colorsNear(field->grab().toImage().pixelColor(100, 30),
                           blendOver(day.components.textField.fill, day.pageBackground)));
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() > night.pageBackground.lightness());
        await(written);
        // A second change, this time awaited in full, so the lambda above also sees a switch that
        // starts from daylight.
        await(controller->setTheme(DiaryThemePreset::cyberpunk));
        QVERIFY(applicationShows(DiaryThemePreset::cyberpunk));
        QVERIFY2(mixes.isEmpty(), qPrintable(mixes.join(u", ")));
    }

    void syncReportsEachRestyle()
    {
        TestEnvironment env;
        auto controller = env.container().read(appThemeControllerProvider);
        // The first load has to end before the sync is built, so that appliedPreset() is already
        // settled when it is read.
        await(controller->future());
        ApplicationThemeSync sync(env.container());
        QCOMPARE(sync.appliedPreset(), DiaryThemePreset::daylight);
        // The spy is attached after construction, so whatever the sync applied at the start is not
        // counted.
        QSignalSpy applied(&sync, &ApplicationThemeSync::themeApplied);
        await(controller->setTheme(DiaryThemePreset::barbieShockPink));
        // Exactly one signal for the whole change, even though the future ends only after the
        // write.
        QCOMPARE(applied.count(), 1);
        QCOMPARE(applied.first().first().value<DiaryThemePreset>(), DiaryThemePreset::barbieShockPink);
        QCOMPARE(sync.appliedPreset(), DiaryThemePreset::barbieShockPink);
        // The same preset again restyles nothing.
        await(controller->setTheme(DiaryThemePreset::barbieShockPink));
        QCOMPARE(applied.count(), 1);
    }
};

// Starts a full QApplication, which widgets, styles and pixmaps need, so a platform plugin must be
// available when this runs.
QTEST_MAIN(TestApplicationTheme)
#include "tst_application_theme.moc"
