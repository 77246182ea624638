#include "app/kit/kit_activity_indicator.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "support/animation_driver.h"
#include "support/test_support.h"

#include <QTest>

using namespace testing;

class TestKitActivityIndicator final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight)); }

    void activityIndicatorTurnsOnlyWhileShown()
    {
        ManualAnimationDriver driver;
        QWidget host;
        auto* indicator = new KitActivityIndicator(&host, 20);
        QCOMPARE(indicator->size(), QSize(20, 20));
        QVERIFY(!indicator->isSpinning());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(indicator->isSpinning());
        const QImage first = indicator->grab().toImage();
        driver.advance(200);
        QVERIFY(indicator->grab().toImage() != first);
        indicator->hide();
        QVERIFY(!indicator->isSpinning());
    }
};

QTEST_MAIN(TestKitActivityIndicator)
#include "tst_kit_activity_indicator.moc"
