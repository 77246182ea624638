/*
 * Drives a scrolling column that holds widgets just for the items near the view and reuses them as
 * it scrolls. The fake source guesses one height for all items while their real heights differ
 * from it, so measuring an item changes the layout; it also counts the widgets it creates. The
 * tests scroll, press keys or reload, then compare which indexes hold a widget and where those
 * widgets stand. Each test declares the source before the column, so the source outlives the
 * column that was given its address.
 */
#include "app/kit/kit_lazy_column.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

/// An item whose real height differs from the column's guess, as a card with more or less text does.
class Item final : public QWidget {
public:
    using QWidget::QWidget;
    int index = -1;
    // Hides QWidget::height(): through an Item pointer this is the height the item asks for, while
    // a QWidget pointer gives the height the column has laid out.
    int height = 0;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return height; }
    QSize sizeHint() const override { return {100, height}; }
};

class Source final : public KitLazyColumn::Source {
public:
    explicit Source(int count)
        : count(count)
    {
    }
    // Cycles through 60, 85, 110, 135 and 160; item 7 gives 60 + 2 * 25 = 110. None equals the
    // guess of 100, so measuring an item shifts what follows it.
    static int realHeight(int index) { return 60 + (index % 5) * 25; }
    int itemCount() const override { return count; }
    int estimatedHeight(int, int) const override { return 100; }
    QWidget* createItem(QWidget* parent) override
    {
        ++created;
        return new Item(parent);
    }
    void bindItem(QWidget* widget, int index) override
    {
        // The cast holds because createItem() returns nothing but Item. A reused widget still
        // carries its former index and height, so both are overwritten.
        auto* item = static_cast<Item*>(widget);
        item->index = index;
        item->height = realHeight(index);
    }

    // Public so that a test can change the number of items and then call reload().
    int count;
    int created = 0;
};

// The item's top edge in its parent's coordinates, or -1 when the index has no widget at the
// moment.
int screenTop(KitLazyColumn& column, int index)
{
    QWidget* widget = column.itemWidget(index);
    return widget ? widget->geometry().top() : -1;
}

} // namespace

class TestKitLazyColumn final : public QObject {
    Q_OBJECT

private slots:
    void onlyItemsInViewExistAndWidgetsAreReused()
    {
        Source source(5000);
        KitLazyColumn column;
        column.setSpacing(10);
        column.resize(400, 600);
        column.setSource(&source);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));

        const QList<int> first = column.materializedIndexes();
        QVERIFY(!first.isEmpty());
        QCOMPARE(first.first(), 0);
        // An item with its spacing takes 120 on average, so about five fill the 600 high view; the
        // limit leaves room for a margin around it.
        QVERIFY2(first.size() < 20, qPrintable(QString::number(first.size())));
        // Each item is laid out at its real height, one under the other.
        for (int index = 0; index + 1 < first.size(); ++index) {
            QWidget* widget = column.itemWidget(first[index]);
            QCOMPARE(widget->height(), Source::realHeight(first[index]));
            QCOMPARE(column.itemWidget(first[index + 1])->y(), widget->geometry().bottom() + 1 + 10);
        }

        // Scrolling through everything keeps a small, steady number of widgets.
        QScrollBar* bar = column.verticalScrollBar();
        // The maximum is read afresh on each pass because measured heights replace guesses and
        // change the scroll range. setValue() stops at the maximum, which ends the loop.
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + 500);
        }
        QVERIFY(column.materializedIndexes().contains(4999));
        QVERIFY2(source.created < 40, qPrintable(QString::number(source.created)));
        // The last item ends at the bottom of the view: the content height was right once measured.
        QCOMPARE(column.itemWidget(4999)->geometry().bottom() + 1, column.viewport()->height());
    }

    void itemAtTheTopStaysPutWhenHeightsAboveAreMeasured()
    {
        Source source(3000);
        KitLazyColumn column;
        column.resize(400, 600);
        column.setSource(&source);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        // Jump into the middle, where nothing above was measured yet.
        column.verticalScrollBar()->setValue(150000);
        const QList<int> shown = column.materializedIndexes();
        // Taken from the middle of the bound items, so that it still has a widget after the short
        // scroll that follows.
        const int anchor = shown[shown.size() / 2];
        const int before = screenTop(column, anchor);
        // Scrolling up a little measures items above, whose real heights differ from the guess.
        column.verticalScrollBar()->setValue(column.verticalScrollBar()->value() - 300);
        // Scrolling up by 300 has to move the item down by exactly 300. If an item above went from
        // the guessed 100 to a real 160 with no correction of the scroll position, the anchor
        // would land 60 too low.
        QCOMPARE(screenTop(column, anchor), before + 300);
    }

    void itemsAheadOfTheScrollAreBoundBetweenFrames_data()
    {
        QTest::addColumn<int>("direction");
        QTest::newRow("down") << 1;
        QTest::newRow("up") << -1;
    }

    void itemsAheadOfTheScrollAreBoundBetweenFrames()
    {
        QFETCH(int, direction);
        Source source(3000);
        KitLazyColumn column;
        column.setSpacing(10);
        column.resize(400, 600);
        column.setSource(&source);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        QScrollBar* bar = column.verticalScrollBar();
        bar->setValue(150000);
        // Gives the work that follows the jump time to settle, so that the next scroll decides
        // what gets bound ahead.
        QTest::qWait(50);

        bar->setValue(bar->value() + direction * 120);
        // Read before the event loop runs again, so nothing bound between frames after this scroll
        // is in the list yet.
        const QList<int> inFrame = column.materializedIndexes();
        const int anchor = inFrame[inFrame.size() / 2];
        const int anchorTop = screenTop(column, anchor);
        // Within a frame only the view and a short margin are bound; between frames the column
        // reaches a whole viewport further in the direction of the scroll.
        const auto reachedAhead = [&] {
            const QList<int> bound = column.materializedIndexes();
            QWidget* outer = column.itemWidget(direction > 0 ? bound.last() : bound.first());
            // Scrolling down, the last item must start at least 500 below the view, at 1100 for a
            // view 600 high; scrolling up, the first item must end at least 500 above it.
            return direction > 0 ? outer->geometry().top() >= column.viewport()->height() + 500
                                 : outer->geometry().bottom() <= -500;
        };
        QTRY_VERIFY(reachedAhead());
        // The items bound ahead were measured without moving what is in view...
        QCOMPARE(screenTop(column, anchor), anchorTop);
        const QList<int> ready = column.materializedIndexes();
        for (int index = 0; index + 1 < ready.size(); ++index) {
            QCOMPARE(column.itemWidget(ready[index])->height(), Source::realHeight(ready[index]));
            QCOMPARE(column.itemWidget(ready[index + 1])->y(),
                     column.itemWidget(ready[index])->geometry().bottom() + 11);
        }
        // ...and the next scroll in that direction finds its items bound already.
        const int created = source.created;
        const QList<int> before = column.materializedIndexes();
        bar->setValue(bar->value() + direction * 120);
        const QList<int> after = column.materializedIndexes();
        // The step of 120 is well inside the 500 already reached, so each index bound now must
        // have been bound before the scroll.
        for (int index : after) {
            if (!before.contains(index)) {
                QFAIL(qPrintable(QStringLiteral("item %1 was bound inside the frame").arg(index)));
            }
        }
        QCOMPARE(source.created, created);
        // What is kept stays bounded however long the user scrolls.
        QVERIFY2(after.size() < 40, qPrintable(QString::number(after.size())));
    }

    void keyboardMovesActivatesAndDeletes()
    {
        Source source(200);
        KitLazyColumn column;
        column.resize(400, 600);
        column.setSource(&source);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        column.setFocus();
        QTRY_VERIFY(column.hasFocus());
        QCOMPARE(column.currentIndex(), 0);
        QVERIFY(column.itemWidget(0)->property(KitLazyColumn::currentProperty).toBool());

        QTest::keyClick(&column, Qt::Key_Down);
        QTest::keyClick(&column, Qt::Key_Down);
        QCOMPARE(column.currentIndex(), 2);
        // The mark has to leave the old item as the current one moves, or two items would show as
        // current.
        QVERIFY(!column.itemWidget(0)->property(KitLazyColumn::currentProperty).toBool());
        QVERIFY(column.itemWidget(2)->property(KitLazyColumn::currentProperty).toBool());

        QTest::keyClick(&column, Qt::Key_End);
        QCOMPARE(column.currentIndex(), 199);
        QWidget* last = column.itemWidget(199);
        QVERIFY(last);
        QVERIFY(column.viewport()->rect().contains(last->geometry()));

        // The spies are attached after the earlier moves and record just the keys below. Up goes
        // from 199 to 198 before Delete is pressed, hence the two different indexes.
        QSignalSpy activated(&column, &KitLazyColumn::itemActivated);
        QSignalSpy deleteRequested(&column, &KitLazyColumn::itemDeleteRequested);
        QTest::keyClick(&column, Qt::Key_Return);
        QTest::keyClick(&column, Qt::Key_Up);
        QTest::keyClick(&column, Qt::Key_Delete);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toInt(), 199);
        QCOMPARE(deleteRequested.size(), 1);
        QCOMPARE(deleteRequested.first().first().toInt(), 198);

        QTest::keyClick(&column, Qt::Key_Home);
        QCOMPARE(column.currentIndex(), 0);
        QCOMPARE(column.verticalScrollBar()->value(), 0);
    }

    void reloadWithFewerItemsKeepsACurrentItem()
    {
        Source source(50);
        KitLazyColumn column;
        column.resize(400, 600);
        column.setSource(&source);
        column.show();
        column.setCurrentIndex(40);
        source.count = 3;
        column.reload();
        // Index 40 no longer exists, so the current item falls back to the last one left, 2. With
        // no items at all it becomes -1.
        QCOMPARE(column.currentIndex(), 2);
        QCOMPARE(column.materializedIndexes(), (QList<int>{0, 1, 2}));
        source.count = 0;
        column.reload();
        QCOMPARE(column.currentIndex(), -1);
        QVERIFY(column.materializedIndexes().isEmpty());
    }

    void headerAndFooterFrameTheItems()
    {
        Source source(2);
        KitLazyColumn column;
        column.resize(1200, 800);
        // At a width of 1200 the content is held to 860 and centred, (1200 - 860) / 2 = 170 from
        // the left; at 900, which is below 960, it takes the full width.
        column.setContentWidthLimit(960, 860);
        column.setHeaderSpacing(18);
        auto* header = new Item;
        header->height = 120;
        column.setHeader(header);
        column.setSource(&source);
        column.show();
        QCOMPARE(header->geometry(), QRect(170, 0, 860, 120));
        // The header's 120 and the header spacing of 18 put the first item at 138.
        QCOMPARE(column.itemWidget(0)->geometry(), QRect(170, 138, 860, Source::realHeight(0)));
        column.resize(900, 800);
        QCOMPARE(header->geometry(), QRect(0, 0, 900, 120));
    }
};

QTEST_MAIN(TestKitLazyColumn)
#include "tst_kit_lazy_column.moc"
