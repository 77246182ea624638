/*
 * Tests the lifetime rules of ProviderContainer and the loading states of AsyncStateHolder. Small
 * providers that depend on one another show what is created, cached, reset and disposed, and they
 * record this in globals that are cleared before each test. A hand-driven holder lets a test
 * choose when a build succeeds or fails, so that loading, refresh, error and out-of-date results
 * can be seen one at a time.
 */
#include "core/state/async_state_holder.h"
#include "core/state/provider_container.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>

using namespace testing;

namespace {

struct Counter {
    int value = 0;
};

// Counts runs of the base factory only; the derived and reader factories leave it alone.
int created = 0;
// Names in the order of disposal, so tests can compare the order as well as the set.
QStringList disposed;

const Provider<Counter> baseProvider(
    "base",
    [](ProviderContainer&) {
        ++created;
        return std::make_shared<Counter>(Counter{1});
    },
    [](const std::shared_ptr<Counter>&, ProviderContainer&) { disposed.append(QStringLiteral("base")); });

const Provider<Counter> derivedProvider(
    "derived",
    [](ProviderContainer& container) {
        // watch ties this value to the base, so a reset of the base disposes it too. With a base
        // of 1 the value is 11.
        return std::make_shared<Counter>(Counter{container.watch(baseProvider)->value + 10});
    },
    [](const std::shared_ptr<Counter>&, ProviderContainer&) { disposed.append(QStringLiteral("derived")); });

const Provider<Counter> readerProvider("reader", [](ProviderContainer& container) {
    // read takes the base value once without such a tie, so a reset of the base leaves this
    // instance in place.
    return std::make_shared<Counter>(Counter{container.read(baseProvider)->value + 100});
});

/// A holder whose build the test resolves by hand.
class ManualHolder final : public AsyncStateHolder<int> {
public:
    QFuture<int> build() override
    {
        ++builds;
        // Every build gets a new promise, and resolve and fail act on the latest one. A test that
        // wants to finish an earlier build must keep its own pointer to it.
        pending = std::make_shared<QPromise<int>>();
        pending->start();
        return pending->future();
    }
    void resolve(int value)
    {
        pending->addResult(value);
        pending->finish();
    }
    void fail(const QString& message)
    {
        // The exception has to be stored before finish, since a finished promise takes no further
        // outcome.
        pending->setException(AppException(message));
        pending->finish();
    }
    int builds = 0;
    std::shared_ptr<QPromise<int>> pending;
};

const Provider<ManualHolder> holderProvider("holder",
                                            [](ProviderContainer&) { return std::make_shared<ManualHolder>(); });

} // namespace

class TestProviderContainer final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init before each test function, so counts and names do not carry over from
        // one to the next.
        created = 0;
        disposed.clear();
    }

    void createsLazilyAndCaches()
    {
        ProviderContainer container;
        QVERIFY(!container.exists(baseProvider));
        auto first = container.read(baseProvider);
        QCOMPARE(container.read(baseProvider), first);
        QCOMPARE(created, 1);
    }

    void resetDisposesWatchersButNotReaders()
    {
        ProviderContainer container;
        auto derived = container.read(derivedProvider);
        auto reader = container.read(readerProvider);
        QCOMPARE(derived->value, 11);
        container.reset(baseProvider);
        // On a reset the base goes first and its watcher after it, the opposite of the order when
        // a container is destroyed.
        QCOMPARE(disposed, (QStringList{QStringLiteral("base"), QStringLiteral("derived")}));
        QVERIFY(!container.exists(baseProvider));
        QVERIFY(!container.exists(derivedProvider));
        // The old instance is still held by derived, so its address cannot be reused and unequal
        // pointers do prove a new object.
        QVERIFY(container.read(derivedProvider) != derived);
        QCOMPARE(container.read(readerProvider), reader);
        // One creation came from the first read of derived, which the reader shared, and one from
        // the read after the reset.
        QCOMPARE(created, 2);
    }

    void overridesReplaceFactories()
    {
        ProviderContainer container;
        // The given instance stands in for the factory's: derived becomes 5 + 10 = 15 and the base
        // factory never runs.
        container.overrideWithValue(baseProvider, std::make_shared<Counter>(Counter{5}));
        QCOMPARE(container.read(derivedProvider)->value, 15);
        QCOMPARE(created, 0);
    }

    void destructionDisposesInReverseOrder()
    {
        {
            ProviderContainer container;
            container.read(derivedProvider);
        }
        // The base was created while derived was being built, yet the dependent is disposed first,
        // while its base is still there.
        QCOMPARE(disposed, (QStringList{QStringLiteral("derived"), QStringLiteral("base")}));
    }

    void holdersStartAndKeepTheLastDataThroughErrors()
    {
        ProviderContainer container;
        auto holder = container.read(holderProvider);
        QCOMPARE(holder->builds, 1);
        QVERIFY(holder->state().isLoading());
        // Taken while the first build is pending; it completes with 7 once that build is resolved.
        QFuture<int> waiting = holder->future();
        holder->resolve(7);
        QCOMPARE(await(waiting), 7);
        QCOMPARE(holder->state().dataOrNull(), std::optional<int>(7));

        // Starts the second build, so the fail below hits the new promise while the 7 stays
        // visible.
        holder->reload();
        QVERIFY(holder->state().hasData());
        QVERIFY(holder->state().isRefreshing());
        holder->fail(QStringLiteral("disk gone"));
        QTRY_VERIFY(holder->state().hasError());
        QCOMPARE(holder->state().error()->toString(), QStringLiteral("Exception: disk gone"));
        // The error sits beside the last good value instead of replacing it.
        QCOMPARE(holder->state().value(), std::optional<int>(7));
        QCOMPARE(awaitFailure(holder->future()), QStringLiteral("disk gone"));

        // A reset keeps the same object and loads it afresh.
        container.reset(holderProvider);
        QCOMPARE(container.read(holderProvider), holder);
        QVERIFY(holder->state().isLoading());
        // One build each for the first read, the reload and the reset.
        QCOMPARE(holder->builds, 3);
    }

    void aStaleBuildDoesNotOverwriteANewerOne()
    {
        ProviderContainer container;
        auto holder = container.read(holderProvider);
        // rebuild replaces pending, so this copy is the only way left to finish the first build
        // later.
        auto first = holder->pending;
        QSignalSpy changes(holder.get(), &AsyncStateHolderBase::changed);
        holder->rebuild();
        holder->resolve(2);
        QCOMPARE(holder->state().dataOrNull(), std::optional<int>(2));
        const qsizetype afterNewer = changes.count();
        // Both promises finish on this thread, so each continuation has run when finish() returns:
        // the stale one ran and changed nothing.
        first->addResult(1);
        first->finish();
        QCOMPARE(changes.count(), afterNewer);
        QCOMPARE(holder->state().dataOrNull(), std::optional<int>(2));
    }
};

QTEST_GUILESS_MAIN(TestProviderContainer)
#include "tst_provider_container.moc"
