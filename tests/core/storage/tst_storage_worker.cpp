/*
 * Checks the worker that runs storage jobs one after another on a thread of its own. Submitted
 * jobs hand back a future carrying either a result or the thrown exception, while posted jobs
 * report nothing. The tests cover order, thread identity, exception types, draining, and a worker
 * whose last reference is released by its own job. Semaphores and futures fix the timing, so no
 * test relies on sleeping.
 */
#include "core/errors/app_exception.h"
#include "core/storage/storage_worker.h"
#include "support/test_support.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <numeric>

using namespace testing;

namespace {

/// An error with a type of its own, as the diary's data layer throws them.
class SpecialError final : public AppException {
public:
    explicit SpecialError(const QString& message)
        : AppException(message)
    {
    }
    // Qt carries an exception between threads by cloning it and later raising the copy. Both
    // overrides are needed to keep the type: the inherited versions would copy and throw only the
    // AppException part.
    void raise() const override { throw *this; }
    SpecialError* clone() const override { return new SpecialError(*this); }
};

} // namespace

class TestStorageWorker final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aWorkerReleasedByItsOwnJobShutsDownCleanly()
    {
        auto worker = std::make_shared<StorageWorker>();
        std::weak_ptr<StorageWorker> weak = worker;
        // The lambda is mutable so that it can reset its own captured pointer. The release happens
        // in the middle of the job, and the result 1 must still reach the future afterwards.
        QFuture<int> done = worker->submit([held = worker]() mutable {
            held.reset();
            return 1;
        });
        worker.reset(); // the job now holds the last reference and drops it on the worker thread
        QCOMPARE(await(done), 1);
        // Waits with the event loop running until the worker's last reference is gone. A worker
        // that tried to join its own thread while shutting down would hang or fail here.
        QTRY_VERIFY(weak.expired());
    }

    void workerRunsJobsInOrderOnOneThreadAndCarriesFailures()
    {
        StorageWorker worker;
        // A plain list without a lock is enough: the jobs append one at a time on a single thread,
        // and the test reads it only after all the futures have finished.
        QList<int> order;
        QList<QFuture<Qt::HANDLE>> threads;
        for (int i = 0; i < 20; ++i) {
            threads.append(worker.submit([&order, i] {
                order.append(i);
                return QThread::currentThreadId();
            }));
        }
        const Qt::HANDLE thread = await(threads.last());
        for (auto& future : threads) {
            QCOMPARE(await(future), thread);
        }
        QVERIFY(thread != QThread::currentThreadId());
        QList<int> expected(20);
        std::iota(expected.begin(), expected.end(), 0);
        QCOMPARE(order, expected);

        // The return type is spelled out because a lambda that only throws would be deduced as
        // void. std::runtime_error is no Qt exception, yet its text has to arrive.
        QFuture<int> failing = worker.submit([]() -> int { throw std::runtime_error("plain failure"); });
        QCOMPARE(awaitFailure(failing), QStringLiteral("plain failure"));
        QFuture<void> appFailure = worker.submit([] { throw AppException(QStringLiteral("app failure")); });
        try {
            await(appFailure);
            QFAIL("expected failure");
        } catch (const AppException& error) {
            QCOMPARE(error.toString(), QStringLiteral("Exception: app failure"));
        }
    }

    void aFailureKeepsItsOwnTypeAcrossTheThread()
    {
        StorageWorker worker;
        QFuture<int> failing = worker.submit([]() -> int { throw SpecialError(QStringLiteral("moved nothing")); });
        try {
            // Waiting on the future directly rethrows the stored exception. If it had been reduced
            // to its base class, the handler below would not match and the test would fail.
            failing.waitForFinished();
            QFAIL("expected failure");
        } catch (const SpecialError& error) {
            QCOMPARE(error.message(), QStringLiteral("moved nothing"));
        }
    }

    void drainWaitsForEveryJobSubmittedSoFar()
    {
        StorageWorker worker;
        QSemaphore started;
        QSemaphore proceed;
        std::atomic<int> finished = 0;
        // The first job signals that it is running and then blocks, which keeps the five counting
        // jobs behind it in the queue.
        worker.post([&] {
            started.release();
            proceed.acquire();
            ++finished;
        });
        for (int i = 0; i < 5; ++i) {
            worker.post([&] { ++finished; });
        }
        started.acquire();
        QCOMPARE(finished.load(), 0); // the first job holds the queue
        proceed.release();
        worker.drain();
        // One blocked job and five queued ones make 6, so drain() must not return before the last
        // of them has run.
        QCOMPARE(finished.load(), 6);
    }

    void aPostedJobsFailureIsDroppedAndTheQueueGoesOn()
    {
        StorageWorker worker;
        // A posted job has no future to hold its exception, so the worker itself must swallow it
        // and go on to the next job.
        worker.post([] { throw AppException(QStringLiteral("closing failed")); });
        QFuture<bool> next = worker.submit([&worker] { return worker.isCurrentThread(); });
        QCOMPARE(await(next), true);
        QVERIFY(!worker.isCurrentThread());
    }
};

QTEST_GUILESS_MAIN(TestStorageWorker)
#include "tst_storage_worker.moc"
