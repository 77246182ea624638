#pragma once

#include "core/platform/clock.h"
#include "core/platform/data_protection.h"
#include "core/platform/documents_folder.h"
#include "core/state/future_utils.h"
#include "core/state/provider_container.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFuture>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <mutex>

namespace testing {

/// Spins the event loop until the future finishes (continuations on the UI thread run), then
/// gives its result or rethrows its failure.
template <typename T>
T await(QFuture<T> future, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!future.isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (!future.isFinished()) {
        throw AppException(QStringLiteral("Timed out waiting for a future"));
    }
    // Let continuations attached on the UI thread run before the caller looks at state.
    QCoreApplication::processEvents();
    return takeResult(future);
}

/// The failure text of a future that is expected to fail; empty when it succeeded.
template <typename T>
QString awaitFailure(QFuture<T> future)
{
    try {
        await(std::move(future));
    } catch (const AppException& error) {
        return error.message();
    }
    return {};
}

/// A clock that stands still until the test moves it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(const QDateTime& start = QDateTime(QDate(2026, 3, 14), QTime(9, 30)))
        : m_millis(start.toMSecsSinceEpoch())
    {
    }
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_millis.load(), Qt::LocalTime); }
    void set(const QDateTime& time) { m_millis = time.toMSecsSinceEpoch(); }
    void advance(qint64 millis) { m_millis += millis; }

private:
    std::atomic<qint64> m_millis;
};

#ifndef Q_OS_WIN
/// A keyring for machines that have none: keeps the master key in memory and answers later on
/// the main thread, as a real keyring does. A missing one fails every call as a desktop without
/// a keyring service does; a locked one answers reads with "nothing stored" and refuses writes,
/// as the Secret Service does when its unlock prompt cannot be shown; a refusing one fails
/// every call with access denied.
class FakeKeyring final : public MasterKeyStore {
public:
    enum class State { available, missing, locked, refusing };

    explicit FakeKeyring(bool available = true)
        : FakeKeyring(available ? State::available : State::missing)
    {
    }
    explicit FakeKeyring(State state)
        : m_state(std::make_shared<Shared>())
    {
        m_state->state = state;
    }

    QFuture<std::optional<QByteArray>> read() override;
    QFuture<void> write(const QByteArray& key) override;

    std::optional<QByteArray> storedKey() const;
    void setState(State state);

private:
    /// Shared with the answers still on their way, which may arrive after the keyring is gone.
    struct Shared {
        std::mutex mutex;
        State state = State::available;
        std::optional<QByteArray> key;
    };
    std::shared_ptr<Shared> m_state;
};
#endif

/// A temporary Documents folder and a container whose providers use it, a fake clock and a data
/// protection that keeps its master key away from the real keyring and configuration folder.
class TestEnvironment {
public:
    TestEnvironment();

    QString documentsPath() const { return m_documents.path(); }
    /// The data root: Documents/quenlow.
    QString dataRoot() const;
    ProviderContainer& container() { return *m_container; }
    FakeClock& clock() { return *m_clock; }
    std::shared_ptr<FakeClock> clockPtr() const { return m_clock; }
    std::shared_ptr<DocumentsFolder> documents() const { return m_documentsFolder; }
    std::shared_ptr<DataProtection> dataProtection() const { return m_dataProtection; }

    /// A fresh container over the same folder and clock (for a "next start").
    void restartContainer();

private:
    void makeContainer();

    QTemporaryDir m_documents;
    QTemporaryDir m_configuration;
    std::shared_ptr<FakeClock> m_clock;
    std::shared_ptr<DocumentsFolder> m_documentsFolder;
    std::shared_ptr<DataProtection> m_dataProtection;
    std::unique_ptr<ProviderContainer> m_container;
};

/// Runs every storage job submitted so far and what their answers start on the UI thread, until
/// no state holder has work left on the worker. Call it before a container goes away while its
/// state holders may still be loading.
void drainStorage(ProviderContainer& container);

/// Calls drainStorage when it goes out of scope, also when a check failed half-way. Declare it
/// right after the environment, so that it runs after the widgets and before the environment go.
class DrainStorageOnExit final {
public:
    explicit DrainStorageOnExit(ProviderContainer& container)
        : m_container(container)
    {
    }
    ~DrainStorageOnExit() { drainStorage(m_container); }
    DrainStorageOnExit(const DrainStorageOnExit&) = delete;
    DrainStorageOnExit& operator=(const DrainStorageOnExit&) = delete;

private:
    ProviderContainer& m_container;
};

/// What a program of the build did: its exit code (-1 when it crashed) and its two outputs.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

/// Runs a program of the build with HOME (and so the Documents folder) and the configuration
/// folder in home, without a display and without the environment variables named in unset;
/// fails the test run when it does not finish within two minutes.
ProgramRun runProgram(const QString& program, const QString& home, const QStringList& arguments,
                      const QStringList& unset = {});

/// Writes a file with the given bytes, creating its folder; fails the test on error.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace testing
