/*
 * Exercises ContextTooltip with clicks, keys, hover events and a theme change, then checks its
 * size, the place and colours of its tip, and when the tip goes away. In the tests with a window,
 * TooltipWindow builds and shows the widgets first, an input or showTip() raises the tip, and
 * tip() gives access to it. A fresh ManualAnimationDriver is set up before a test starts, so the
 * tip's lifetime is stepped with advance() instead of waiting in real time. The daylight theme is
 * applied again at the same point, which keeps a preset chosen in one test from leaking into the
 * next.
 */
#include "app/context_tooltip.h"
#include "app/theme/app_theme_controller.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "support/animation_driver.h"
#include "support/test_support.h"
#include "support/widget_test_support.h"

#include <QHoverEvent>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace testing;

namespace {

/// A window with a tooltip placed at the given point.
struct TooltipWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Owned by the window as its Qt child, so nothing here deletes it. After a test deletes it
    // itself, this pointer must not be used again.
    ContextTooltip* tooltip = nullptr;

    // The tooltip is made before show(), so it appears together with its window. If the window is
    // not exposed in time, there is only a warning and the test goes on.
    TooltipWindow(const QString& helpText, const QPoint& at, const QSize& size = QSize(600, 400))
    {
        window->resize(size);
        tooltip = new ContextTooltip(helpText, window.get());
        tooltip->move(at);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            qWarning("window not exposed");
        }
    }
};

// The click goes to the native window, not straight to the widget, so Qt's own hit testing has to
// find the icon. That needs window coordinates: an icon of 26 by 26 at (280, 200) has its centre
// at (12, 12), which maps to (292, 212).
void click(ContextTooltip* tooltip)
{
    QTest::mouseClick(tooltip->window()->windowHandle(), Qt::LeftButton, {},
                      tooltip->mapTo(tooltip->window(), tooltip->rect().center()));
}

} // namespace

// QTest runs init() and cleanup() around each data row as well, so rows share neither a theme
// change nor elapsed time.
class TestContextTooltip final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight));
        m_driver = std::make_unique<ManualAnimationDriver>();
    }

    void cleanup() { m_driver.reset(); }

    void blankHelpShowsNothing_data()
    {
        QTest::addColumn<QString>("helpText");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("   ");
        // Line breaks and tabs count as blank too, not just spaces.
        QTest::newRow("white space") << QStringLiteral(" \n\t ");
    }

    void blankHelpShowsNothing()
    {
        QFETCH(QString, helpText);
        TooltipWindow w(helpText, QPoint(100, 200));
        QVERIFY(w.tooltip->isBlank());
        QCOMPARE(w.tooltip->size(), QSize(0, 0));
        QCOMPARE(w.tooltip->sizeHint(), QSize(0, 0));
        QCOMPARE(w.tooltip->focusPolicy(), Qt::NoFocus);
        // Both ways in are tried, the direct call and the key. The key event is sent to the widget
        // itself, so its lack of focus does not keep it away.
        w.tooltip->showTip();
        QTest::keyClick(w.tooltip, Qt::Key_Return);
        QVERIFY(!w.tooltip->isTipShown());
        QCOMPARE(w.tooltip->tip(), nullptr);
        // The tip is a child of the window, so the search starts there. It would also find a tip
        // that was created but left hidden.
        QVERIFY(!w.window->findChild<QWidget*>(QStringLiteral("context-tooltip-tip")));

        // Given text later, it becomes the icon.
        w.tooltip->setHelpText(QStringLiteral("Now there is help."));
        QCOMPARE(w.tooltip->size(), QSize(26, 26));
        QCOMPARE(w.tooltip->focusPolicy(), Qt::StrongFocus);
    }

    void iconIsSmallAndInTheVariantColour()
    {
        const DiaryTheme& theme = buildDiaryTheme(DiaryThemePreset::daylight);
        ContextTooltip tooltip(QStringLiteral("Help"));
        // 18 for the icon and 4 of space on both sides make 26.
        QCOMPARE(tooltip.sizeHint(), QSize(18 + 8, 18 + 8));
        const QImage image = grabOn(tooltip, QColor(Qt::white));
        QVERIFY(containsColor(image, theme.scheme.onSurfaceVariant, 3));
        // Four of space on every side.
        for (int i = 0; i < 26; ++i) {
            // With 26 pixels, the space covers 0 to 3 and 22 to 25. The lines read here lie inside
            // it, as rows with (i, edge) and as columns with (edge, i).
            for (int edge : {0, 1, 2, 24, 25}) {
                QVERIFY(colorsNear(image.pixelColor(i, edge), Qt::white, 0));
                QVERIFY(colorsNear(image.pixelColor(edge, i), Qt::white, 0));
            }
        }
    }

    void clickShowsTheTrimmedTextAboveForFourSeconds()
    {
        TooltipWindow w(QStringLiteral("  You can preview trashed entries, but not edit them.\n"), QPoint(280, 200));
        QVERIFY(!w.tooltip->isTipShown());
        click(w.tooltip);
        // At once, no wait.
        QVERIFY(w.tooltip->isTipShown());
        QWidget* tip = w.tooltip->tip();
        QCOMPARE(tip->objectName(), QStringLiteral("context-tooltip-tip"));
        QCOMPARE(tip->parentWidget(), w.window.get());
        QCOMPARE(w.tooltip->tipText(), QStringLiteral("You can preview trashed entries, but not edit them."));
        QVERIFY(tip->testAttribute(Qt::WA_TransparentForMouseEvents));

        // Centred above the icon, 24 from the icon's centre.
        const QPoint centre = w.tooltip->geometry().center();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. The icon covers
        // rows 200 to 225, its centre is 212, and so the tip has to end at 188, which is 12 above
        // the icon.
        QCOMPARE(tip->geometry().bottom() + 1, centre.y() - 24);
        // One pixel of slack, because whole-number centres of odd and even widths can differ by
        // that much.
        QVERIFY(qAbs(tip->geometry().center().x() - centre.x()) <= 1);

        // 3900 is just short of the four seconds and 3900 + 200 = 4100 just past them, so the two
        // checks enclose the limit.
        m_driver->advance(3900);
        QVERIFY(w.tooltip->isTipShown());
        m_driver->advance(200);
        QVERIFY(!w.tooltip->isTipShown());
        // Once its time is up the tip is given up altogether, not merely hidden.
        QCOMPARE(w.tooltip->tip(), nullptr);
    }

    void anotherClickStartsTheFourSecondsAgain()
    {
        TooltipWindow w(QStringLiteral("Help"), QPoint(280, 200));
        click(w.tooltip);
        m_driver->advance(3000);
        click(w.tooltip);
        // This is 6000 after the first click but 3000 after the second. Had the second click not
        // restarted the time, the tip would have gone at 4000. The next step reaches 7100, past
        // the new end at 7000.
        m_driver->advance(3000);
        QVERIFY(w.tooltip->isTipShown());
        m_driver->advance(1100);
        QVERIFY(!w.tooltip->isTipShown());
    }

    void keyboardShowsTheTip_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("return") << Qt::Key_Return;
        QTest::newRow("enter") << Qt::Key_Enter;
        QTest::newRow("space") << Qt::Key_Space;
    }

    void keyboardShowsTheTip()
    {
        QFETCH(Qt::Key, key);
        TooltipWindow w(QStringLiteral("Keyboard help"), QPoint(280, 200));
        QTest::keyClick(w.tooltip, key);
        QVERIFY(w.tooltip->isTipShown());
    }

    void tipNearTheTopGoesBelowAndStaysInTheWindow()
    {
        // The icon's centre is at (572, 18). Going above would put the tip's lower edge at 18 - 24
        // = -6, so it has to go below, starting at 42. Centred on 572, a tip of several words
        // would also pass the right edge at 600, so it must be pushed left.
        TooltipWindow w(QStringLiteral("A help text long enough to need a few lines when it is kept to its width."),
                        QPoint(560, 6));
        w.tooltip->showTip();
        const QRect tip = w.tooltip->tip()->geometry();
        QCOMPARE(tip.top(), w.tooltip->geometry().center().y() + 24);
        // The tip keeps 8 from both sides of the window, which is 600 wide.
        QVERIFY(tip.right() <= 600 - 8);
        QVERIFY(tip.left() >= 8);
        QVERIFY(tip.width() <= 360);
    }

    void tipIsPaintedInTheThemesTooltipColours()
    {
        // A preset other than the one from init(), so colours left over from daylight would not
        // pass.
        const DiaryTheme& theme = buildDiaryTheme(DiaryThemePreset::spaceLines);
        applyDiaryTheme(theme);
        TooltipWindow w(QStringLiteral("Styled help"), QPoint(280, 200));
        w.tooltip->showTip();
        QWidget* tip = w.tooltip->tip();
        const QImage image = tip->grab().toImage();
        const auto& style = theme.components.tooltip;
        // Inside the padding: the background; somewhere: the text colour.
        QVERIFY(colorsNear(image.pixelColor(tip->width() / 2, 3), style.background));
        QVERIFY(containsColor(image, style.text.color, 40));
        // One line of the small body text inside the vertical padding.
        const int lineHeight = QFontMetrics(style.text.font(tip->font())).height();
        // Together the two bounds allow one line and rule out two. With a line of 16 and a padding
        // of 4, the height must be at least 24 and less than 40.
        QVERIFY(tip->height() >= lineHeight + 2 * style.paddingVertical);
        QVERIFY(tip->height() < 2 * lineHeight + 2 * style.paddingVertical);
    }

    void hoverShowsTheTipWhileThePointerStays()
    {
        TooltipWindow w(QStringLiteral("Hover help"), QPoint(280, 200));
        // Hover events made by hand keep the result independent of where the real pointer is.
        // sendEvent() does not take ownership, so the same event can be sent again below.
        QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
        QCoreApplication::sendEvent(w.tooltip, &enter);
        QVERIFY(w.tooltip->isTipShown());
        QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(5, 5));
        QCoreApplication::sendEvent(w.tooltip, &leave);
        QVERIFY(!w.tooltip->isTipShown());

        // Clicked, it stays its four seconds after the pointer leaves.
        QCoreApplication::sendEvent(w.tooltip, &enter);
        // Stands in for the click: asking for the tip while it is already up through hovering must
        // turn it into one that outlives the leave event.
        w.tooltip->showTip();
        QCoreApplication::sendEvent(w.tooltip, &leave);
        QVERIFY(w.tooltip->isTipShown());
    }

    void tipGoesWithItsIcon()
    {
        TooltipWindow w(QStringLiteral("Help"), QPoint(280, 200));
        w.tooltip->showTip();
        // The tip's parent is the window, so deleting the icon does not delete the tip through
        // Qt's parent rule; the tooltip has to see to it. QPointer turns null when that happens.
        // After hide() the tip must still exist, as it is dereferenced there.
        QPointer<QWidget> tip = w.tooltip->tip();
        w.tooltip->hide();
        QVERIFY(!tip->isVisible());
        delete w.tooltip;
        QVERIFY(tip.isNull());
    }

    void iconRestylesAtOnceWhenThePresetChanges()
    {
        TestEnvironment env;
        ApplicationThemeSync sync(env.container());
        auto controller = env.container().read(appThemeControllerProvider);
        // Waits for the controller's first value, so that the change below starts from a settled
        // state.
        await(controller->future());
        TooltipWindow w(QStringLiteral("Help"), QPoint(280, 200));
        int paints = 0;
        struct Counter final : QObject {
            int* paints;
            explicit Counter(int* counter)
                : paints(counter)
            {
            }
            bool eventFilter(QObject*, QEvent* event) override
            {
                *paints += event->type() == QEvent::Paint ? 1 : 0;
                // False lets the event travel on, so the tooltip still paints itself while being
                // counted.
                return false;
            }
        } counter(&paints);
        w.tooltip->installEventFilter(&counter);

        // The future is kept and awaited only at the end: the new colour must show without waiting
        // for it, yet the work must be over before the environment is destroyed.
        QFuture<void> written = controller->setTheme(DiaryThemePreset::hacker);
        QTRY_VERIFY(paints > 0);
        const QColor hackerIcon = buildDiaryTheme(DiaryThemePreset::hacker).scheme.onSurfaceVariant;
        QVERIFY(containsColor(w.tooltip->grab().toImage(), hackerIcon, 3));
        await(written);
    }

private:
    // Held by pointer so that it can be replaced for each run of a test.
    std::unique_ptr<ManualAnimationDriver> m_driver;
};

QTEST_MAIN(TestContextTooltip)
#include "tst_context_tooltip.moc"
