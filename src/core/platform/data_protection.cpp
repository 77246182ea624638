#include "core/platform/data_protection.h"

#include "core/errors/app_exception.h"
#include "core/platform/keyring_log.h"
#include "core/state/future_utils.h"

#include <QPromise>

#ifdef Q_OS_WIN

#include <windows.h>
// dpapi.h uses the types and macros of windows.h: it must come second, in its own block.
#include <dpapi.h>

#else

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <qt6keychain/keychain.h>

#include <mutex>
#include <sodium.h>
#include <unistd.h>
#include <vector>

#endif

const Provider<DataProtection> dataProtectionProvider("dataProtectionProvider",
                                                      [](ProviderContainer&) -> std::shared_ptr<DataProtection> {
#ifdef Q_OS_WIN
                                                          return std::make_shared<WindowsDataProtection>();
#else
        return std::make_shared<SodiumDataProtection>(std::make_shared<KeyringMasterKeyStore>(),
                                                      std::make_shared<FileMasterKeyStore>(FileMasterKeyStore::defaultPath()));
#endif
                                                      });

#ifdef Q_OS_WIN

// DPAPI answers at once; the futures are ready when returned.

QFuture<QByteArray> WindowsDataProtection::protect(const QByteArray& plain)
{
    DATA_BLOB input{DWORD(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.constData()))};
    DATA_BLOB output{};
    if (!CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)) {
        qCWarning(lcKeyring) << "DPAPI could not protect the data, error" << GetLastError();
        return QtFuture::makeExceptionalFuture<QByteArray>(
            AppException(QStringLiteral("Could not protect the data (error %1)").arg(GetLastError())));
    }
    QByteArray result(reinterpret_cast<const char*>(output.pbData), qsizetype(output.cbData));
    LocalFree(output.pbData);
    return readyFuture(std::move(result));
}

QFuture<std::optional<QByteArray>> WindowsDataProtection::unprotect(const QByteArray& protectedBytes)
{
    DATA_BLOB input{DWORD(protectedBytes.size()),
                    reinterpret_cast<BYTE*>(const_cast<char*>(protectedBytes.constData()))};
    DATA_BLOB output{};
    if (!CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)) {
        qCDebug(lcKeyring) << "DPAPI could not unprotect the data, error" << GetLastError();
        return readyFuture(std::optional<QByteArray>());
    }
    std::optional<QByteArray> result =
        QByteArray(reinterpret_cast<const char*>(output.pbData), qsizetype(output.cbData));
    SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    return readyFuture(std::move(result));
}

#else

namespace {

constexpr qsizetype masterKeySize = crypto_secretbox_KEYBYTES;
constexpr qsizetype headerSize = 1 + crypto_secretbox_NONCEBYTES;

bool isMasterKey(const std::optional<QByteArray>& key)
{
    return key && key->size() == masterKeySize;
}

QByteArray seal(const QByteArray& plain, const QByteArray& key)
{
    QByteArray sealed(headerSize + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    out[0] = static_cast<unsigned char>(SodiumDataProtection::formatVersion);
    unsigned char* nonce = out + 1;
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + headerSize, reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return sealed;
}

bool hasSealedForm(const QByteArray& sealed)
{
    return sealed.size() >= headerSize + qsizetype(crypto_secretbox_MACBYTES) &&
           sealed.at(0) == SodiumDataProtection::formatVersion;
}

std::optional<QByteArray> open(const QByteArray& sealed, const QByteArray& key)
{
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
    const qsizetype cipherSize = sealed.size() - headerSize;
    QByteArray plain(cipherSize - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), in + headerSize,
                                   static_cast<unsigned long long>(cipherSize), in + 1,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0) {
        return std::nullopt;
    }
    return plain;
}

} // namespace

// --- keyring ---------------------------------------------------------------------------------

KeyringMasterKeyStore::KeyringMasterKeyStore(QString service, QString key)
    : m_service(std::move(service))
    , m_key(std::move(key))
{
}

namespace {

/// Runs a keyring job on the main thread (QtKeychain needs an event loop) and hands its
/// finished job to `done`, which settles the promise.
template <typename JobType, typename Result, typename Prepare, typename Done>
QFuture<Result> runKeyringJob(const QString& service, const QString& key, Prepare prepare, Done done)
{
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> future = promise->future();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        promise->setException(AppException(QStringLiteral("The keyring needs a running application")));
        promise->finish();
        return future;
    }
    QMetaObject::invokeMethod(
        app,
        [promise, service, key, prepare, done] {
            auto* job = new JobType(service);
            job->setAutoDelete(true);
            job->setKey(key);
            prepare(*job);
            QObject::connect(job, &QKeychain::Job::finished, job, [promise, done](QKeychain::Job* finished) {
                try {
                    done(*static_cast<JobType*>(finished), *promise);
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            });
            job->start();
        },
        Qt::QueuedConnection);
    return future;
}

/// Throws the failure of a keyring job. Without a session bus or a Secret Service (or KWallet) to
/// activate, QtKeychain reports "no backend", "not implemented" or a plain other error (also
/// when the user declines to create a keyring at all); a locked collection or a refused prompt
/// comes back as access denied. Thrown here, not returned, so that the kind is not sliced off.
[[noreturn]] void throwKeyringError(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        throw KeyStoreMissingError(QStringLiteral("No keyring answered (%1)").arg(job.errorString()));
    default:
        throw AppException(QStringLiteral("The keyring is locked or refused access (%1)").arg(job.errorString()));
    }
}

} // namespace

QFuture<std::optional<QByteArray>> KeyringMasterKeyStore::read()
{
    using Result = std::optional<QByteArray>;
    return runKeyringJob<QKeychain::ReadPasswordJob, Result>(
        m_service, m_key, [](QKeychain::ReadPasswordJob&) {},
        [](QKeychain::ReadPasswordJob& job, QPromise<Result>& promise) {
            switch (job.error()) {
            case QKeychain::NoError:
                promise.addResult(Result(job.binaryData()));
                return;
            case QKeychain::EntryNotFound:
                promise.addResult(Result());
                return;
            default:
                throwKeyringError(job);
            }
        });
}

QFuture<void> KeyringMasterKeyStore::write(const QByteArray& key)
{
    return runKeyringJob<QKeychain::WritePasswordJob, void>(
        m_service, m_key, [key](QKeychain::WritePasswordJob& job) { job.setBinaryData(key); },
        [](QKeychain::WritePasswordJob& job, QPromise<void>&) {
            if (job.error() != QKeychain::NoError) {
                throwKeyringError(job);
            }
        });
}

// --- key file --------------------------------------------------------------------------------

FileMasterKeyStore::FileMasterKeyStore(QString path)
    : m_path(std::move(path))
{
}

QString FileMasterKeyStore::defaultPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty()) {
        return {};
    }
    return QDir(config).filePath(QStringLiteral("quenlow/data_protection.key"));
}

QFuture<std::optional<QByteArray>> FileMasterKeyStore::read()
{
    return QtConcurrent::run([path = m_path]() -> std::optional<QByteArray> {
        if (path.isEmpty()) {
            throw AppException(QStringLiteral("There is no configuration folder for the key file"));
        }
        QFile file(path);
        if (!file.exists()) {
            return std::nullopt;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            throw AppException(QStringLiteral("Cannot open the key file (%1)").arg(file.errorString()));
        }
        QByteArray key = file.read(masterKeySize + 1);
        if (key.size() != masterKeySize) {
            throw AppException(QStringLiteral("The key file is damaged"));
        }
        return key;
    });
}

QFuture<void> FileMasterKeyStore::write(const QByteArray& key)
{
    return QtConcurrent::run([path = m_path, key] {
        if (path.isEmpty()) {
            throw AppException(QStringLiteral("There is no configuration folder for the key file"));
        }
        const QFileInfo target(path);
        const QString folder = target.absolutePath();
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (!QDir(folder).exists()) {
            if (!QDir().mkpath(QFileInfo(folder).absolutePath()) ||
                !QDir().mkdir(folder, ownerOnly | QFileDevice::ExeOwner)) {
                throw AppException(QStringLiteral("Cannot create the folder of the key file"));
            }
        }
        // Written under a temporary name and renamed, so the key file is either whole or absent.
        const QString temporary = QDir(folder).filePath(
            QStringLiteral(".%1.%2").arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) {
            throw AppException(QStringLiteral("Cannot create the key file (%1)").arg(file.errorString()));
        }
        const bool written = file.write(key) == key.size() && file.flush() && ::fsync(file.handle()) == 0;
        file.close();
        // QFile::rename never replaces an existing file: a key that is already there stays.
        if (!written || !QFile::rename(temporary, path)) {
            QFile::remove(temporary);
            throw AppException(QStringLiteral("Cannot write the key file"));
        }
    });
}

// --- libsodium -------------------------------------------------------------------------------

namespace {

/// What the two stores hold, read together.
struct StoredKeys {
    std::optional<QByteArray> keyring;
    std::optional<QByteArray> file;
    /// There is no keyring on this machine: the key file stands in for it.
    bool keyringMissing = false;
    /// The keyring exists but refused to answer (locked, access denied): its message.
    std::optional<QString> keyringRefusal;

    /// The key that protects new secrets: the keyring's, else the file's unless the keyring
    /// refused (it may hold the real key behind its lock).
    std::optional<QByteArray> forProtecting() const
    {
        if (keyring) {
            return keyring;
        }
        return keyringRefusal ? std::nullopt : file;
    }

    /// Every key that may open protected bytes, the keyring's first. Both can exist: a key file
    /// made while no keyring answered stays readable after a keyring appears.
    QList<QByteArray> forOpening() const
    {
        QList<QByteArray> keys;
        if (keyring) {
            keys.append(*keyring);
        }
        if (file && file != keyring) {
            keys.append(*file);
        }
        return keys;
    }
};

QString unlockAdvice(const QString& refusal)
{
    return refusal + QStringLiteral(". Unlock the keyring and try again.");
}

/// Calls start() on the main thread and hands the future it returns, once finished, to done on
/// the thread pool. Qt 6.4 runs a continuation twice, the second time on a spent promise that
/// crashes, when it is attached to a future that another thread is finishing at that moment. So
/// done is attached to a promise of its own before anything can finish it, and the answer of a
/// keyring is continued on the main thread, the one that finishes it. A future of the key file,
/// finished by a pool thread, is waited for inside done and never continued. When the event
/// loop is gone before start() runs (at quit), done is skipped and the callers' futures end
/// cancelled (those of protect() once the protection itself goes).
template <typename T, typename Start, typename Done>
void startOnMainThread(Start start, Done done)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    promise->future().then(QtFuture::Launch::Async, std::move(done));
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        promise->setException(AppException(QStringLiteral("The keyring needs a running application")));
        promise->finish();
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [promise, start] {
            start().then(QtFuture::Launch::Sync, [promise](QFuture<T> answer) {
                try {
                    if constexpr (std::is_void_v<T>) {
                        takeResult(answer);
                    } else {
                        promise->addResult(takeResult(answer));
                    }
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            });
        },
        Qt::QueuedConnection);
}

} // namespace

struct SodiumDataProtection::Shared {
    std::shared_ptr<MasterKeyStore> keyring;
    std::shared_ptr<MasterKeyStore> keyFile;
    std::mutex mutex;
    /// The key that protects, once found or made.
    std::optional<QByteArray> key;
    /// Callers waiting for the search or creation of the master key in progress; they all get
    /// the same key, so two protections at once cannot make two different keys. (A QFuture
    /// takes one continuation only, hence a promise for each caller.)
    std::vector<std::shared_ptr<QPromise<QByteArray>>> waiting;
    bool creating = false;

    /// Reads both stores and hands what they hold to done, on the thread pool.
    template <typename Done>
    static void readKeys(const std::shared_ptr<Shared>& self, Done done);
    static void createKey(const std::shared_ptr<Shared>& self, const StoredKeys& keys);
    static QFuture<QByteArray> findOrCreateKey(const std::shared_ptr<Shared>& self);
    void keepInFile(const QByteArray& fresh);
    void settle(const std::optional<QByteArray>& found, std::exception_ptr failure);
    void remember(const StoredKeys& keys);
};

SodiumDataProtection::SodiumDataProtection(std::shared_ptr<MasterKeyStore> keyring,
                                           std::shared_ptr<MasterKeyStore> keyFile)
    : m_shared(std::make_shared<Shared>())
{
    if (sodium_init() < 0) {
        throw AppException(QStringLiteral("The cryptography library could not start"));
    }
    m_shared->keyring = std::move(keyring);
    m_shared->keyFile = std::move(keyFile);
}

template <typename Done>
void SodiumDataProtection::Shared::readKeys(const std::shared_ptr<Shared>& self, Done done)
{
    using Found = std::optional<QByteArray>;
    startOnMainThread<Found>([self] { return self->keyring->read(); },
                             [self, done](QFuture<Found> answer) mutable {
                                 StoredKeys keys;
                                 try {
                                     Found found = takeResult(answer);
                                     if (isMasterKey(found)) {
                                         qCDebug(lcKeyring) << "Master key found in the keyring";
                                         keys.keyring = std::move(found);
                                     }
                                 } catch (const KeyStoreMissingError& error) {
                                     qCDebug(lcKeyring).noquote() << "No keyring on this machine:" << error.message();
                                     keys.keyringMissing = true;
                                 } catch (...) {
                                     keys.keyringRefusal = AppException::current().message();
                                     qCWarning(lcKeyring).noquote() << "The keyring refused:" << *keys.keyringRefusal;
                                 }
                                 try {
                                     QFuture<Found> read = self->keyFile->read();
                                     Found found = takeResult(read);
                                     if (isMasterKey(found)) {
                                         qCDebug(lcKeyring) << "Master key found in the key file";
                                         keys.file = std::move(found);
                                     }
                                 } catch (...) {
                                     qCWarning(lcKeyring).noquote()
                                         << "Cannot read the key file:" << AppException::current().message();
                                 }
                                 done(keys);
                             });
}

void SodiumDataProtection::Shared::remember(const StoredKeys& keys)
{
    if (const std::optional<QByteArray> found = keys.forProtecting()) {
        std::lock_guard lock(mutex);
        if (!key) {
            key = found;
        }
    }
}

void SodiumDataProtection::Shared::settle(const std::optional<QByteArray>& found, std::exception_ptr failure)
{
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (...) {
            qCWarning(lcKeyring).noquote()
                << "No master key could be found or kept:" << AppException::current().message();
        }
    }
    std::vector<std::shared_ptr<QPromise<QByteArray>>> settled;
    {
        std::lock_guard lock(mutex);
        if (found) {
            key = found;
        }
        creating = false;
        settled.swap(waiting);
    }
    for (const auto& waiter : settled) {
        if (found) {
            waiter->addResult(*found);
        } else {
            waiter->setException(failure);
        }
        waiter->finish();
    }
}

void SodiumDataProtection::Shared::keepInFile(const QByteArray& fresh)
{
    // Waited for here, on the thread pool, rather than continued (see startOnMainThread).
    QFuture<void> written = keyFile->write(fresh);
    takeResult(written);
}

void SodiumDataProtection::Shared::createKey(const std::shared_ptr<Shared>& self, const StoredKeys& keys)
{
    if (keys.keyringRefusal) {
        // A key made now would be a second one beside the keyring's, which is only out of reach.
        throw AppException(unlockAdvice(*keys.keyringRefusal));
    }
    QByteArray fresh(masterKeySize, Qt::Uninitialized);
    randombytes_buf(fresh.data(), size_t(fresh.size()));
    if (keys.keyringMissing) {
        qCDebug(lcKeyring) << "Creating a new master key in the key file";
        self->keepInFile(fresh);
        self->settle(fresh, {});
        return;
    }
    qCDebug(lcKeyring) << "Creating a new master key in the keyring";
    startOnMainThread<void>([self, fresh] { return self->keyring->write(fresh); },
                            [self, fresh](QFuture<void> stored) {
                                try {
                                    try {
                                        takeResult(stored);
                                        qCDebug(lcKeyring) << "The new master key is kept in the keyring";
                                    } catch (const KeyStoreMissingError& error) {
                                        qCDebug(lcKeyring).noquote()
                                            << "The keyring is gone, so the key file keeps the new master key:"
                                            << error.message();
                                        self->keepInFile(fresh);
                                    } catch (const AppException& error) {
                                        // A locked keyring reads as empty; only the write shows the lock.
                                        throw AppException(unlockAdvice(error.message()));
                                    }
                                    self->settle(fresh, {});
                                } catch (...) {
                                    self->settle(std::nullopt, std::current_exception());
                                }
                            });
}

QFuture<QByteArray> SodiumDataProtection::Shared::findOrCreateKey(const std::shared_ptr<Shared>& self)
{
    auto promise = std::make_shared<QPromise<QByteArray>>();
    promise->start();
    {
        std::lock_guard lock(self->mutex);
        if (self->key) {
            return readyFuture(*self->key);
        }
        self->waiting.push_back(promise);
        if (self->creating) {
            return promise->future();
        }
        self->creating = true;
    }
    readKeys(self, [self](const StoredKeys& keys) {
        try {
            if (const std::optional<QByteArray> found = keys.forProtecting()) {
                self->settle(found, {});
                return;
            }
            createKey(self, keys);
        } catch (...) {
            self->settle(std::nullopt, std::current_exception());
        }
    });
    return promise->future();
}

QFuture<QByteArray> SodiumDataProtection::protect(const QByteArray& plain)
{
    return Shared::findOrCreateKey(m_shared).then(QtFuture::Launch::Sync,
                                                  [plain](const QByteArray& key) { return seal(plain, key); });
}

QFuture<std::optional<QByteArray>> SodiumDataProtection::unprotect(const QByteArray& protectedBytes)
{
    using Opened = std::optional<QByteArray>;
    if (!hasSealedForm(protectedBytes)) {
        qCDebug(lcKeyring) << "The bytes are not in the protected form";
        return readyFuture(Opened());
    }
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->key) {
            if (Opened opened = open(protectedBytes, *m_shared->key)) {
                return readyFuture(std::move(opened));
            }
        }
    }
    auto result = std::make_shared<QPromise<Opened>>();
    result->start();
    Shared::readKeys(m_shared, [shared = m_shared, protectedBytes, result](const StoredKeys& keys) {
        shared->remember(keys);
        const QList<QByteArray> candidates = keys.forOpening();
        Opened opened;
        for (const QByteArray& key : candidates) {
            opened = open(protectedBytes, key);
            if (opened) {
                break;
            }
        }
        if (!opened) {
            qCDebug(lcKeyring) << "No master key opens the protected bytes," << candidates.size() << "tried";
        }
        result->addResult(std::move(opened));
        result->finish();
    });
    return result->future();
}

#endif
