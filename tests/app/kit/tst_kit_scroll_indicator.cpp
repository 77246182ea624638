#include "app/kit/kit_scroll_indicator.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

/// A shown scroll area over content three times its height, polished by the app's style.
struct TallArea {
    explicit TallArea(int contentHeight = 1800)
    {
        area.resize(300, 600);
        auto* content = new QWidget;
        content->setMinimumSize(280, contentHeight);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        indicator = KitScrollIndicator::of(&area, Qt::Vertical);
    }

    QScrollArea area;
    KitScrollIndicator* indicator = nullptr;
};

} // namespace

class TestKitScrollIndicator final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight)); }

    void aScrollShowsItAndItFadesAfter()
    {
        TallArea tall;
        QVERIFY(tall.indicator);
        // The scroll bar is hidden; nothing shows at rest, also not right after the page appears.
        QVERIFY(!tall.area.verticalScrollBar()->isVisible());
        QCOMPARE(tall.area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QTest::qWait(KitScrollIndicator::appearMs);
        QVERIFY(!tall.indicator->isShowing());
        QVERIFY(tall.indicator->testAttribute(Qt::WA_TransparentForMouseEvents));

        // The wheel still scrolls, and the indicator shows while it does.
        QWheelEvent wheel(QPointF(150, 300), tall.area.viewport()->mapToGlobal(QPointF(150, 300)), QPoint(),
                          QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tall.area.viewport(), &wheel);
        QVERIFY(tall.area.verticalScrollBar()->value() > 0);
        QTRY_COMPARE(tall.indicator->opacity(), 1.0);
        QVERIFY(!tall.indicator->handleRect().isEmpty());
        QVERIFY(tall.indicator->handleRect().width() <= KitScrollIndicator::activeThickness);
        QVERIFY(tall.indicator->geometry().right() == tall.area.viewport()->geometry().right());

        // Some time after the last scroll it is gone again.
        QTRY_VERIFY_WITH_TIMEOUT(!tall.indicator->isShowing(),
                                 KitScrollIndicator::holdMs + KitScrollIndicator::fadeMs + 1000);
        QVERIFY(tall.indicator->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void contentThatGrowsOrFitsShowsNothing()
    {
        TallArea fits(400);
        QVERIFY(fits.indicator);
        QVERIFY(fits.indicator->handleRect().isEmpty());
        fits.area.widget()->setMinimumHeight(2400); // the range changes, the content does not move
        QTest::qWait(KitScrollIndicator::appearMs * 2);
        QVERIFY(!fits.indicator->isShowing());
        QVERIFY(!fits.indicator->handleRect().isEmpty());
    }

    void theHandleCanBeDragged()
    {
        TallArea tall;
        tall.area.verticalScrollBar()->setValue(1);
        QTRY_COMPARE(tall.indicator->opacity(), 1.0);
        const QRectF handle = tall.indicator->handleRect();
        QTest::mousePress(tall.indicator, Qt::LeftButton, {}, handle.center().toPoint());
        QTest::mouseMove(tall.indicator, QPoint(int(handle.center().x()), tall.indicator->height() - 1));
        QTest::mouseRelease(tall.indicator, Qt::LeftButton, {},
                            QPoint(int(handle.center().x()), tall.indicator->height() - 1));
        QCOMPARE(tall.area.verticalScrollBar()->value(), tall.area.verticalScrollBar()->maximum());
    }

    void anAreaDestroyedWithItsIndicatorsIsLeftAlone()
    {
        // While an area is destroyed it still sends its filters events, as a plain widget: the
        // indicator must not call into it then (the sanitizer build catches such a call).
        auto* tall = new TallArea;
        QPointer<KitScrollIndicator> indicator = tall->indicator;
        tall->area.verticalScrollBar()->setValue(10);
        delete tall;
        QVERIFY(indicator.isNull());
    }

    void attachingTwiceAddsNothing()
    {
        TallArea tall;
        const auto indicators = [&] {
            return tall.area.findChildren<KitScrollIndicator*>(QString(), Qt::FindDirectChildrenOnly).size();
        };
        QCOMPARE(indicators(), 2); // one for each direction the area may scroll in
        KitScrollIndicator::attach(&tall.area);
        QCOMPARE(indicators(), 2);
    }
};

QTEST_MAIN(TestKitScrollIndicator)
#include "tst_kit_scroll_indicator.moc"
