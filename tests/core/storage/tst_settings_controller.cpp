/*
 * Checks how a settings controller shows a new value at once, writes it on the storage worker, and
 * puts an older value back if the write fails. A small integer controller supplies the load and
 * write jobs, and an in-memory store shared with those jobs decides whether they throw. The tests
 * record each change signal as text, then compare that sequence, the final state and the stored
 * number.
 */
#include "core/storage/settings_controller.h"
#include "core/storage/storage_worker.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>

using namespace testing;

namespace {

/// A setting kept in memory "on disk": the test decides whether loads and writes fail.
struct FakeStore {
    // These members are atomic because the jobs use them on the worker's thread while the test
    // sets and reads them on its own.
    std::atomic<int> stored = 5;
    std::atomic<bool> failLoad = false;
    std::atomic<bool> failWrite = false;
};

class NumberController final : public SettingsController<int> {
public:
    NumberController(std::shared_ptr<StorageWorker> worker, std::shared_ptr<FakeStore> store)
        : SettingsController<int>(std::move(worker))
        , m_store(std::move(store))
    {
    }

    QFuture<void> set(int value)
    {
        auto store = m_store;
        // The second argument, -1, is the value to fall back to when a write fails and no load has
        // succeeded. The job captures its own shared pointer to the store rather than the
        // controller, so it does not depend on the controller's lifetime.
        return update(value, -1, [store, value] {
            if (store->failWrite) {
                throw AppException(QStringLiteral("disk full"));
            }
            store->stored = value;
        });
    }

protected:
    QFuture<int> build() override
    {
        auto store = m_store;
        return load([store] {
            // Throwing inside the job is how a failed load is played; the message travels through
            // the future and is compared in the test.
            if (store->failLoad) {
                throw AppException(QStringLiteral("unreadable"));
            }
            return store->stored.load();
        });
    }

private:
    std::shared_ptr<FakeStore> m_store;
};

/// What observers see on each change: the value, "!" when a failure comes with it, or "error".
QString describe(const AsyncValue<int>& state)
{
    // hasError() means an error state without a usable value, so it is asked first. A value put
    // back after a failed write has hasError() false but error() set, and becomes for example
    // "5!".
    if (state.hasError()) {
        return QStringLiteral("error");
    }
    if (state.isLoading()) {
        return QStringLiteral("loading");
    }
    return QString::number(*state.value()) + (state.error() ? QStringLiteral("!") : QString());
}

} // namespace

class TestSettingsController final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restoreRule_data()
    {
        // The store starts at 5 and each row sets 9. A failed write shows 9, then the loaded 5, or
        // -1 if the load failed too. In that last case the store still holds 5, since nothing was
        // written.
        QTest::addColumn<bool>("loadFails");
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<int>("finalValue");
        QTest::addColumn<int>("stored");
        QTest::newRow("write succeeds") << false << false << QStringList{QStringLiteral("9")} << 9 << 9;
        QTest::newRow("write fails: the loaded value comes back with the failure")
            << false << true << QStringList{QStringLiteral("9"), QStringLiteral("5!")} << 5 << 5;
        QTest::newRow("write fails after a failed load: the fallback comes back")
            << true << true << QStringList{QStringLiteral("9"), QStringLiteral("-1!")} << -1 << 5;
        QTest::newRow("write succeeds after a failed load")
            << true << false << QStringList{QStringLiteral("9")} << 9 << 9;
    }

    void restoreRule()
    {
        QFETCH(bool, loadFails);
        QFETCH(bool, writeFails);
        QFETCH(QStringList, seen);
        QFETCH(int, finalValue);
        QFETCH(int, stored);
        auto worker = std::make_shared<StorageWorker>();
        auto store = std::make_shared<FakeStore>();
        // This has to be set before start(), which begins the load.
        store->failLoad = loadFails;
        NumberController controller(worker, store);
        controller.start();
        if (loadFails) {
            QCOMPARE(awaitFailure(controller.future()), QStringLiteral("unreadable"));
        } else {
            QCOMPARE(await(controller.future()), 5);
        }

        store->failWrite = writeFails;
        QStringList observed;
        // Connected only after the load has ended, so the list holds just the changes caused by
        // set(9).
        connect(&controller, &AsyncStateHolderBase::changed, this,
                [&] { observed.append(describe(controller.state())); });
        const QString failure = awaitFailure(controller.set(9));
        QCOMPARE(failure, writeFails ? QStringLiteral("disk full") : QString());
        // One change for the optimistic value and, on failure, one for the value put back.
        QCOMPARE(observed, seen);
        QVERIFY(controller.state().hasData());
        QCOMPARE(*controller.state().value(), finalValue);
        QCOMPARE(controller.state().error().has_value(), writeFails);
        QCOMPARE(store->stored.load(), stored);
    }

    void aLoadStillRunningDoesNotOverwriteAChange()
    {
        auto worker = std::make_shared<StorageWorker>();
        auto store = std::make_shared<FakeStore>();
        NumberController controller(worker, store);
        controller.start(); // the load of 5 is queued on the worker
        QFuture<void> written = controller.set(7);
        await(written);
        // Draining lets the queued load finish, and processing events then delivers anything it
        // sent to this thread. Without both steps, a late 5 replacing the 7 could go unseen.
        worker->drain();
        QCoreApplication::processEvents();
        QCOMPARE(controller.state().dataOrNull(), std::optional<int>(7));
    }
};

QTEST_GUILESS_MAIN(TestSettingsController)
#include "tst_settings_controller.moc"
