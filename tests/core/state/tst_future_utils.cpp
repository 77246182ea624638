/*
 * Tests how work handed to a StorageWorker gets back to the thread that asked for it. A job's
 * future goes through continueOn, whose callback receives the finished future and yields the value
 * or failure of a second future. The tests wait on that second future before they look at
 * variables the callback writes by reference. Ready-made and failed futures are checked as well.
 */
#include "core/state/future_utils.h"
#include "core/storage/storage_worker.h"
#include "support/test_support.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <memory>

using namespace testing;

class TestFutureUtils final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void continuationRunsOnTheUiThreadWithTheResult()
    {
        StorageWorker worker;
        QObject owner;
        Qt::HANDLE ranOn = nullptr;
        QFuture<int> doubled = continueOn(&owner, worker.submit([] { return 21; }), [&](QFuture<int> done) {
            ranOn = QThread::currentThreadId();
            return takeResult(done) * 2;
        });
        // Waiting comes first because ranOn is written only when the callback runs. The job gives
        // 21 and the callback doubles it to 42.
        QCOMPARE(await(doubled), 42);
        QCOMPARE(ranOn, QThread::currentThreadId());
    }

    void continuationSeesTheFailureAndPassesOnWhatItThrows()
    {
        StorageWorker worker;
        QObject owner;
        QString seen;
        QFuture<void> passed =
            continueOn(&owner, worker.submit([]() -> int { throw AppException(QStringLiteral("no disk")); }),
                       [&](QFuture<int> done) {
                           try {
                               // takeResult rethrows the job's failure here, so the callback can
                               // read it and throw its own, which becomes the failure of passed.
                               takeResult(done);
                           } catch (const AppException& error) {
                               seen = error.message();
                               throw AppException(QStringLiteral("told: ") + error.message());
                           }
                       });
        QCOMPARE(awaitFailure(passed), QStringLiteral("told: no disk"));
        QCOMPARE(seen, QStringLiteral("no disk"));
    }

    void continuationIsSkippedWhenTheOwnerIsGone()
    {
        StorageWorker worker;
        // With no permits the job blocks in acquire, so slow cannot finish before the owner is
        // deleted. The job holds its own reference to the gate.
        auto gate = std::make_shared<QSemaphore>(0);
        QFuture<int> slow = worker.submit([gate] {
            gate->acquire();
            return 1;
        });
        auto* owner = new QObject;
        bool ran = false;
        QFuture<int> continued = continueOn(owner, slow, [&](QFuture<int> done) {
            ran = true;
            return takeResult(done);
        });
        // Delete first, release second: the other order could let the callback run while the owner
        // still lives.
        delete owner;
        gate->release();
        QVERIFY(!awaitFailure(continued).isEmpty()); // ends cancelled, with no result
        QVERIFY(continued.isCanceled());
        QVERIFY(!ran);
    }

    void readyFuturesHoldOneResult()
    {
        QFuture<QList<int>> list = readyFuture(QList<int>{1, 2, 3});
        QVERIFY(list.isFinished());
        // The whole list is a single result, not three results of one int each.
        QCOMPARE(list.resultCount(), 1);
        QCOMPARE(list.result(), (QList<int>{1, 2, 3}));

        QFuture<void> done = readyFuture();
        QVERIFY(done.isFinished());
        QVERIFY(!done.isCanceled());

        QCOMPARE(awaitFailure(failedFuture<int>(AppException(QStringLiteral("nope")))), QStringLiteral("nope"));
    }
};

QTEST_GUILESS_MAIN(TestFutureUtils)
#include "tst_future_utils.moc"
