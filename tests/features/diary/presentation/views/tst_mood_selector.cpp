/*
 * Builds a mood selector from a list of moods and checks what its pills show, what a tap reports
 * and how the pills wrap. Each case makes its own widgets, so no state passes between them. Pills
 * are reached either by position in pills() or by the object name "mood-pill-" plus the mood's id,
 * so the order and that name format are both relied on. Cases that click or compare positions show
 * the selector first; the rest read properties and size hints.
 */
#include "app/kit/kit_flow_layout.h"
#include "app/kit/kit_pressable.h"
#include "features/diary/presentation/views/mood_selector.h"

#include <QTest>

class TestMoodSelector final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onePillPerMoodInOrder()
    {
        QList<DiaryMood> moods = DiaryMood::defaults();
        // The padded label must come out trimmed, as "Tired" below.
        moods.append(DiaryMood{u"tired"_qs, u"😴"_qs, u"  Tired "_qs, false, 9});
        MoodSelector selector(moods, u"calm"_qs, {});
        QCOMPARE(selector.pills().size(), moods.size());
        for (qsizetype i = 0; i < moods.size(); ++i) {
            KitPill* pill = selector.pills()[i];
            QCOMPARE(pill->objectName(), u"mood-pill-"_qs + moods[i].id);
            QCOMPARE(pill->leadingText(), moods[i].emoji);
            QCOMPARE(pill->leadingPixelSize(), 18);
            QCOMPARE(pill->isSelected(), moods[i].id == u"calm");
            QVERIFY(pill->isPressable());
        }
        QCOMPARE(selector.findChild<KitPill*>(u"mood-pill-calm"_qs)->label(), u"Calm"_qs);
        QCOMPARE(selector.findChild<KitPill*>(u"mood-pill-tired"_qs)->label(), u"Tired"_qs);

        // The label is read straight after the call, with no event loop turn between, so the
        // change must be applied synchronously.
        selector.setLocale(QLocale(u"zh"_qs));
        QCOMPARE(selector.findChild<KitPill*>(u"mood-pill-calm"_qs)->label(), u"平静"_qs);
    }

    void tappingAnyPillCallsBackEvenTheSelectedOne()
    {
        QList<DiaryMood> chosen;
        // The callback holds chosen by reference, so the list is declared before the selector and
        // outlives it.
        MoodSelector selector(DiaryMood::defaults(), u"happy"_qs, [&](const DiaryMood& mood) { chosen.append(mood); });
        selector.resize(600, selector.heightForWidth(600));
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QTest::mouseClick(selector.findChild<KitPill*>(u"mood-pill-sad"_qs), Qt::LeftButton);
        QTest::mouseClick(selector.findChild<KitPill*>(u"mood-pill-happy"_qs), Qt::LeftButton);
        QTest::mouseClick(selector.findChild<KitPill*>(u"mood-pill-happy"_qs), Qt::LeftButton);
        QCOMPARE(chosen.size(), 3);
        QCOMPARE(chosen[0].id, u"sad"_qs);
        QCOMPARE(chosen[1].id, u"happy"_qs);
        QCOMPARE(chosen[2], chosen[1]);
        // The selection is the caller's: it changes when the caller says so.
        QVERIFY(selector.findChild<KitPill*>(u"mood-pill-happy"_qs)->isSelected());
        selector.setSelectedMoodId(u"sad"_qs);
        QVERIFY(selector.findChild<KitPill*>(u"mood-pill-sad"_qs)->isSelected());
        QVERIFY(!selector.findChild<KitPill*>(u"mood-pill-happy"_qs)->isSelected());
    }

    void pillsWrapIntoRowsTwelveApart()
    {
        MoodSelector selector(DiaryMood::defaults(), u"calm"_qs, {});
        const QList<KitPill*> pills = selector.pills();
        int oneRow = 0;
        for (KitPill* pill : pills) {
            oneRow += pill->sizeHint().width();
        }
        // Gaps lie only between pills: widths of 50, 60 and 70 would give 180 + 2 * 12 = 204.
        oneRow += 12 * (pills.size() - 1);
        const int rowHeight = pills.first()->sizeHint().height();
        QCOMPARE(selector.heightForWidth(oneRow), rowHeight);
        // One pixel less and the last pill starts a second row, 12 below.
        QCOMPARE(selector.heightForWidth(oneRow - 1), 2 * rowHeight + 12);

        selector.resize(oneRow - 1, selector.heightForWidth(oneRow - 1));
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QCOMPARE(pills[0]->pos(), QPoint(0, 0));
        QCOMPARE(pills[1]->x(), pills[0]->width() + 12);
        QCOMPARE(pills.last()->pos(), QPoint(0, rowHeight + 12));
    }

    void aFlowLayoutOfNothingTakesNoHeight()
    {
        // With no items there is no row, so the spacing of 8 must not be counted either.
        QWidget host;
        auto* flow = new KitFlowLayout(&host, 8, 8);
        QCOMPARE(flow->heightForWidth(300), 0);
        QCOMPARE(flow->sizeHint(), QSize(0, 0));
    }
};

QTEST_MAIN(TestMoodSelector)
#include "tst_mood_selector.moc"
