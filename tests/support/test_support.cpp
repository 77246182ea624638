/*
 * Backs the tests with a keyring held in memory, an environment over temporary folders, and
 * helpers that drain storage, run programs and handle files. Keyring answers are queued to the
 * main thread, so a test gets them by spinning the event loop, as await() does. TestEnvironment
 * hands the same folder, clock and data protection to each container it makes, which lets data and
 * master key outlive a restart.
 */
#include "support/test_support.h"

#include "core/storage/storage_worker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPromise>

namespace testing {

#ifndef Q_OS_WIN

namespace {

/// Settles a promise on the main thread's next turn, the way keyring answers arrive.
template <typename T, typename Settle>
QFuture<T> answerLater(Settle settle)
{
    // QPromise can only be moved, so a shared pointer lets the lambda be copied and keeps the
    // promise alive until the queued call has run.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    // Queued even when called on the main thread: the future is still unfinished on return, and
    // blocking that thread on it would wait for ever.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [promise, settle] {
            try {
                settle(*promise);
            } catch (...) {
                // A throwing settle becomes the future's failure instead of escaping into the
                // event loop; finish() follows either way.
                promise->setException(std::current_exception());
            }
            promise->finish();
        },
        Qt::QueuedConnection);
    return promise->future();
}

} // namespace

QFuture<std::optional<QByteArray>> FakeKeyring::read()
{
    // The state is looked at when the answer runs, so a setState() made before the event loop
    // turns still decides this read.
    return answerLater<std::optional<QByteArray>>([state = m_state](QPromise<std::optional<QByteArray>>& promise) {
        std::lock_guard lock(state->mutex);
        switch (state->state) {
        case State::missing:
            throw KeyStoreMissingError(QStringLiteral("No keyring answered (no Secret Service)"));
        case State::refusing:
            throw AppException(QStringLiteral("The keyring is locked or refused access (access denied)"));
        case State::locked:
            // Success with an empty value; a key written earlier stays in the state and can be
            // read again once it is available.
            promise.addResult(std::optional<QByteArray>());
            return;
        case State::available:
            promise.addResult(state->key);
            return;
        }
    });
}

QFuture<void> FakeKeyring::write(const QByteArray& key)
{
    // The key is stored when this answer runs, so storedKey() does not show it right after write()
    // returns.
    return answerLater<void>([state = m_state, key](QPromise<void>&) {
        std::lock_guard lock(state->mutex);
        switch (state->state) {
        case State::missing:
            throw KeyStoreMissingError(QStringLiteral("No keyring answered (no Secret Service)"));
        case State::refusing:
        case State::locked:
            throw AppException(QStringLiteral(
                "The keyring is locked or refused access (Cannot create an item in a locked collection)"));
        case State::available:
            state->key = key;
            return;
        }
    });
}

std::optional<QByteArray> FakeKeyring::storedKey() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->key;
}

void FakeKeyring::setState(State state)
{
    std::lock_guard lock(m_state->mutex);
    m_state->state = state;
}

#endif

TestEnvironment::TestEnvironment()
    : m_clock(std::make_shared<FakeClock>())
    , m_documentsFolder(std::make_shared<FixedDocumentsFolder>(m_documents.path()))
{
#ifdef Q_OS_WIN
    m_dataProtection = std::make_shared<WindowsDataProtection>();
#else
    m_dataProtection = std::make_shared<SodiumDataProtection>(
        std::make_shared<FakeKeyring>(),
        std::make_shared<FileMasterKeyStore>(QDir(m_configuration.path()).filePath(QStringLiteral("quenlow/key"))));
#endif
    makeContainer();
}

QString TestEnvironment::dataRoot() const
{
    return QDir(m_documents.path()).filePath(QStringLiteral("quenlow"));
}

void TestEnvironment::restartContainer()
{
    // The old container goes first; makeContainer() alone would build the new one before its
    // assignment destroyed the old.
    m_container.reset();
    makeContainer();
}

void TestEnvironment::makeContainer()
{
    m_container = std::make_unique<ProviderContainer>();
    m_container->overrideWithValue<DocumentsFolder>(documentsFolderProvider, m_documentsFolder);
    m_container->overrideWithValue<Clock>(clockProvider, m_clock);
    m_container->overrideWithValue<DataProtection>(dataProtectionProvider, m_dataProtection);
}

void drainStorage(ProviderContainer& container)
{
    auto worker = container.read(storageWorkerProvider);
    // A few rounds: an answer may submit the next job (a reload after an operation).
    for (int round = 0; round < 5; ++round) {
        // One round runs the queued jobs, delivers their answers and deletes objects left to
        // deleteLater(), which processEvents() may not do by itself.
        worker->drain();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

ProgramRun runProgram(const QString& program, const QString& home, const QStringList& arguments,
                      const QStringList& unset)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral(".config")));
    environment.remove(QStringLiteral("DISPLAY"));
    for (const QString& name : unset) {
        environment.remove(name);
    }
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Also false when the program could not be started; qFatal() then ends the whole test program.
    if (!process.waitForFinished(120000)) {
        qFatal("%s did not finish", qPrintable(program));
    }
    // An exit code means nothing after a crash, so -1 takes its place and fails a check for 0.
    return ProgramRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                      QString::fromUtf8(process.readAllStandardOutput()),
                      QString::fromUtf8(process.readAllStandardError())};
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        qFatal("could not write %s", qPrintable(path));
    }
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened reads like an empty one.
        return {};
    }
    return file.readAll();
}

} // namespace testing
