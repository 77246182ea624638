#include "core/platform/data_protection.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace testing;

namespace {

const QByteArray secret = QStringLiteral("sk-秘密-0123456789").toUtf8();

#ifndef Q_OS_WIN

std::shared_ptr<SodiumDataProtection> protectionWith(std::shared_ptr<MasterKeyStore> keyring, const QString& keyFile)
{
    return std::make_shared<SodiumDataProtection>(std::move(keyring), std::make_shared<FileMasterKeyStore>(keyFile));
}

/// A protection whose master key can live only in the key file, as on a desktop without keyring.
std::shared_ptr<SodiumDataProtection> fileOnlyProtection(const QString& keyFile)
{
    return protectionWith(std::make_shared<FakeKeyring>(false), keyFile);
}

/// A key file whose futures end the way a thread-pool task's do, in two steps: each future reads
/// as finished at once, but what is attached to it runs only on the main thread's next turn, as
/// when the pool thread is held up between the two. Qt 6.4 runs a continuation attached in
/// between twice, the second time on a spent promise, so the protection must never continue
/// these futures, only wait for them.
class TwoStepKeyFile final : public MasterKeyStore {
public:
    explicit TwoStepKeyFile(const QString& path)
        : m_file(path)
    {
    }

    QFuture<std::optional<QByteArray>> read() override { return finishInTwoSteps(m_file.read()); }
    QFuture<void> write(const QByteArray& key) override { return finishInTwoSteps(m_file.write(key)); }

    /// How many futures have taken their second step.
    int finished() const { return m_finished->load(); }

private:
    template <typename T>
    class Stepped final : public QFutureInterface<T> {
    public:
        void runContinuationNow() const { this->runContinuation(); }
    };

    template <typename T>
    QFuture<T> finishInTwoSteps(QFuture<T> inner)
    {
        Stepped<T> stepped;
        stepped.reportStarted();
        try {
            if constexpr (std::is_void_v<T>) {
                takeResult(inner);
            } else {
                stepped.reportResult(takeResult(inner));
            }
        } catch (const AppException& error) {
            stepped.reportException(error);
        }
        stepped.QFutureInterfaceBase::reportFinished();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [stepped, finished = m_finished] {
                stepped.runContinuationNow();
                ++*finished;
            },
            Qt::QueuedConnection);
        return stepped.future();
    }

    FileMasterKeyStore m_file;
    std::shared_ptr<std::atomic<int>> m_finished = std::make_shared<std::atomic<int>>(0);
};

constexpr QFileDevice::Permissions groupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther;

#endif

} // namespace

#ifndef Q_OS_WIN
Q_DECLARE_METATYPE(FakeKeyring::State)
#endif

class TestDataProtection final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void protectedBytesRoundTripThroughTheKeyFile()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows protects with DPAPI");
#else
        QTemporaryDir config;
        const QString keyFile = QDir(config.path()).filePath(QStringLiteral("quenlow/data_protection.key"));
        auto protection = fileOnlyProtection(keyFile);

        const QByteArray sealed = await(protection->protect(secret));
        QVERIFY(!sealed.contains(secret));
        QCOMPARE(sealed.at(0), SodiumDataProtection::formatVersion);
        QCOMPARE(sealed.size(), 1 + 24 + 16 + secret.size());
        QCOMPARE(await(protection->unprotect(sealed)), std::optional<QByteArray>(secret));

        // The key file holds the 32 key bytes, readable and writable by its owner only, in a
        // folder that only its owner may enter.
        QCOMPARE(readFile(keyFile).size(), 32);
        QCOMPARE(QFileInfo(keyFile).permissions() & groupOrOther, QFileDevice::Permissions());
        QVERIFY(QFileInfo(keyFile).permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(QFileInfo(QFileInfo(keyFile).absolutePath()).permissions() & groupOrOther, QFileDevice::Permissions());
        QCOMPARE(QDir(QFileInfo(keyFile).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("data_protection.key")});

        // The next start of the app finds the same key in the file.
        auto nextStart = fileOnlyProtection(keyFile);
        QCOMPARE(await(nextStart->unprotect(sealed)), std::optional<QByteArray>(secret));
        // Each protection uses a fresh nonce.
        QVERIFY(await(nextStart->protect(secret)) != sealed);
#endif
    }

    void bytesFromAnotherUsersKeyReadAsNothing()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows protects with DPAPI");
#else
        QTemporaryDir config;
        auto mine = fileOnlyProtection(QDir(config.path()).filePath(QStringLiteral("mine/key")));
        auto theirs = fileOnlyProtection(QDir(config.path()).filePath(QStringLiteral("theirs/key")));
        const QByteArray sealedByThem = await(theirs->protect(secret));

        // Without any master key of its own, unprotecting neither fails nor creates a key.
        QCOMPARE(await(mine->unprotect(sealedByThem)), std::optional<QByteArray>());
        QVERIFY(!QFile::exists(QDir(config.path()).filePath(QStringLiteral("mine/key"))));

        // With a master key of its own, the other user's bytes still read as nothing.
        const QByteArray sealedByMe = await(mine->protect(secret));
        QCOMPARE(await(mine->unprotect(sealedByThem)), std::optional<QByteArray>());
        QCOMPARE(await(theirs->unprotect(sealedByMe)), std::optional<QByteArray>());
#endif
    }

    void damagedBytesReadAsNothing_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("empty") << 0;
        QTest::newRow("unknown format version") << 1;
        QTest::newRow("cut short") << 2;
        QTest::newRow("one bit of the text flipped") << 3;
        QTest::newRow("one bit of the nonce flipped") << 4;
        QTest::newRow("header only") << 5;
    }

    void damagedBytesReadAsNothing()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows protects with DPAPI");
#else
        QFETCH(int, damage);
        QTemporaryDir config;
        auto protection = fileOnlyProtection(QDir(config.path()).filePath(QStringLiteral("key")));
        QByteArray sealed = await(protection->protect(secret));
        switch (damage) {
        case 0:
            sealed.clear();
            break;
        case 1:
            sealed[0] = 0x02;
            break;
        case 2:
            sealed.chop(1);
            break;
        case 3:
            sealed[sealed.size() - 1] = char(sealed.at(sealed.size() - 1) ^ 0x01);
            break;
        case 4:
            sealed[5] = char(sealed.at(5) ^ 0x10);
            break;
        default:
            sealed.truncate(1 + 24 + 16);
            break;
        }
        QCOMPARE(await(protection->unprotect(sealed)), std::optional<QByteArray>());
#endif
    }

    void aKeyringThatAnswersKeepsTheKeyInsteadOfAFile()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows protects with DPAPI");
#else
        QTemporaryDir config;
        const QString keyFile = QDir(config.path()).filePath(QStringLiteral("quenlow/key"));
        auto keyring = std::make_shared<FakeKeyring>();
        const QByteArray sealed = await(protectionWith(keyring, keyFile)->protect(secret));
        QVERIFY(keyring->storedKey().has_value());
        QCOMPARE(keyring->storedKey()->size(), 32);
        QVERIFY(!QFile::exists(keyFile));
        QCOMPARE(await(protectionWith(keyring, keyFile)->unprotect(sealed)), std::optional<QByteArray>(secret));
#endif
    }

    void aKeyFileIsFoundWhenTheKeyringHasNoKey()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows protects with DPAPI");
#else
        // The key was made while no keyring answered; later a keyring answers, without the key.
        QTemporaryDir config;
        const QString keyFile = QDir(config.path()).filePath(QStringLiteral("quenlow/key"));
        const QByteArray sealed = await(fileOnlyProtection(keyFile)->protect(secret));
        auto keyring = std::make_shared<FakeKeyring>();
        auto later = protectionWith(keyring, keyFile);
        QCOMPARE(await(later->unprotect(sealed)), std::optional<QByteArray>(secret));
        // It keeps using that key rather than making a second one.
        QCOMPARE(await(later->unprotect(await(later->protect(secret)))), std::optional<QByteArray>(secret));
        QVERIFY(!keyring->storedKey().has_value());
#endif
    }

    void aLockedKeyringNeverForksTheMasterKey_data()
    {
#ifndef Q_OS_WIN
        QTest::addColumn<FakeKeyring::State>("state");
        QTest::newRow("locked: reads as empty, refuses the write") << FakeKeyring::State::locked;
        QTest::newRow("refusing every call") << FakeKeyring::State::refusing;
#endif
    }

    void aLockedKeyringNeverForksTheMasterKey()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows protects with DPAPI");
#else
        QFETCH(FakeKeyring::State, state);
        QTemporaryDir config;
        const QString keyFile = QDir(config.path()).filePath(QStringLiteral("quenlow/key"));
        auto keyring = std::make_shared<FakeKeyring>();
        const QByteArray sealed = await(protectionWith(keyring, keyFile)->protect(secret));
        const std::optional<QByteArray> masterKey = keyring->storedKey();

        // The next start finds the keyring locked. Saving a new secret fails with advice and
        // makes no second key anywhere; it used to make one in the key file.
        keyring->setState(state);
        auto lockedStart = protectionWith(keyring, keyFile);
        const QString failure = awaitFailure(lockedStart->protect(QByteArrayLiteral("new secret")));
        QVERIFY2(failure.contains(QStringLiteral("Unlock the keyring and try again")), qPrintable(failure));
        QVERIFY(!QFile::exists(keyFile));
        QCOMPARE(keyring->storedKey(), masterKey);
        QCOMPARE(await(lockedStart->unprotect(sealed)), std::optional<QByteArray>());

        // Once unlocked, the same run reads and saves with the one key.
        keyring->setState(FakeKeyring::State::available);
        QCOMPARE(await(lockedStart->unprotect(sealed)), std::optional<QByteArray>(secret));
        const QByteArray later = await(lockedStart->protect(QByteArrayLiteral("new secret")));
        QCOMPARE(await(protectionWith(keyring, keyFile)->unprotect(later)),
                 std::optional<QByteArray>(QByteArrayLiteral("new secret")));
        QCOMPARE(keyring->storedKey(), masterKey);
        QVERIFY(!QFile::exists(keyFile));
#endif
    }

    void bytesOpenWithTheKeyringKeyOrTheFileKey()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows protects with DPAPI");
#else
        // A diary from before the mend may hold both keys: the keyring's, and one made in the key
        // file while the keyring was locked. Whatever either protected must still open.
        QTemporaryDir config;
        const QString keyFile = QDir(config.path()).filePath(QStringLiteral("quenlow/key"));
        const QByteArray byFile = await(fileOnlyProtection(keyFile)->protect(QByteArrayLiteral("by file")));
        auto keyring = std::make_shared<FakeKeyring>();
        await(keyring->write(QByteArray(32, 'k')));
        auto both = protectionWith(keyring, keyFile);
        const QByteArray byKeyring = await(both->protect(QByteArrayLiteral("by keyring")));
        QCOMPARE(await(both->unprotect(byFile)), std::optional<QByteArray>(QByteArrayLiteral("by file")));
        QCOMPARE(await(both->unprotect(byKeyring)), std::optional<QByteArray>(QByteArrayLiteral("by keyring")));
        auto nextStart = protectionWith(keyring, keyFile);
        QCOMPARE(await(nextStart->unprotect(byFile)), std::optional<QByteArray>(QByteArrayLiteral("by file")));
        QCOMPARE(await(nextStart->unprotect(byKeyring)), std::optional<QByteArray>(QByteArrayLiteral("by keyring")));
#endif
    }

    void protectionsStartedTogetherShareOneMasterKey()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows protects with DPAPI");
#else
        QTemporaryDir config;
        const QString keyFile = QDir(config.path()).filePath(QStringLiteral("quenlow/key"));
        auto protection = fileOnlyProtection(keyFile);
        QList<QFuture<QByteArray>> started;
        for (int i = 0; i < 4; ++i) {
            started.append(protection->protect(secret + QByteArray::number(i)));
        }
        auto nextStart = fileOnlyProtection(keyFile);
        for (int i = 0; i < started.size(); ++i) {
            QCOMPARE(await(nextStart->unprotect(await(started[i]))),
                     std::optional<QByteArray>(secret + QByteArray::number(i)));
        }
#endif
    }

    void keyFileFuturesThatEndInTwoStepsAreOnlyWaitedFor_data()
    {
        QTest::addColumn<bool>("keyringAvailable");
        QTest::newRow("the keyring keeps the key") << true;
        QTest::newRow("the key file keeps the key") << false;
    }

    void keyFileFuturesThatEndInTwoStepsAreOnlyWaitedFor()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows protects with DPAPI");
#else
        QFETCH(bool, keyringAvailable);
        QTemporaryDir config;
        const QString keyFile = QDir(config.path()).filePath(QStringLiteral("quenlow/key"));
        auto keyring = std::make_shared<FakeKeyring>(keyringAvailable);
        auto file = std::make_shared<TwoStepKeyFile>(keyFile);
        const QByteArray sealed = await(std::make_shared<SodiumDataProtection>(keyring, file)->protect(secret));
        auto nextStart = std::make_shared<SodiumDataProtection>(keyring, file);
        QCOMPARE(await(nextStart->unprotect(sealed)), std::optional<QByteArray>(secret));
        // Every second step has run: a continuation attached in between would have run twice.
        QCoreApplication::processEvents();
        QCOMPARE(file->finished(), keyringAvailable ? 2 : 3);
        QCOMPARE(QFileInfo::exists(keyFile), !keyringAvailable);
#endif
    }

    void anExistingKeyFileIsNeverReplaced()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows protects with DPAPI");
#else
        QTemporaryDir config;
        const QString keyFile = QDir(config.path()).filePath(QStringLiteral("key"));
        FileMasterKeyStore store(keyFile);
        const QByteArray first(32, 'a');
        await(store.write(first));
        QVERIFY(!awaitFailure(store.write(QByteArray(32, 'b'))).isEmpty());
        QCOMPARE(await(store.read()), std::optional<QByteArray>(first));
        QCOMPARE(QDir(config.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("key")});
#endif
    }

    void aDamagedKeyFileFailsToRead()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows protects with DPAPI");
#else
        QTemporaryDir config;
        const QString keyFile = QDir(config.path()).filePath(QStringLiteral("key"));
        writeFile(keyFile, QByteArray(31, 'x'));
        QVERIFY(!awaitFailure(FileMasterKeyStore(keyFile).read()).isEmpty());
        // Nothing protected under the damaged key can be read, and nothing replaces the file.
        auto protection = fileOnlyProtection(keyFile);
        QCOMPARE(await(protection->unprotect(QByteArray(1, SodiumDataProtection::formatVersion) + QByteArray(60, 'z'))),
                 std::optional<QByteArray>());
        QVERIFY(!awaitFailure(protection->protect(secret)).isEmpty());
        QCOMPARE(readFile(keyFile), QByteArray(31, 'x'));
#endif
    }

    void protectFailsWhenNoStoreKeepsTheKey()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows protects with DPAPI");
#else
        QTemporaryDir config;
        const QString blocker = QDir(config.path()).filePath(QStringLiteral("blocker"));
        writeFile(blocker, "a file where the key folder should be");
        auto protection = fileOnlyProtection(QDir(blocker).filePath(QStringLiteral("quenlow/key")));
        QVERIFY(!awaitFailure(protection->protect(secret)).isEmpty());
        // A later attempt tries again instead of repeating the cached failure.
        QVERIFY(!awaitFailure(protection->protect(secret)).isEmpty());
#endif
    }

    void theDefaultKeyFileIsInTheConfigurationFolder()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows protects with DPAPI");
#else
        const QString path = FileMasterKeyStore::defaultPath();
        QVERIFY(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/'));
        QVERIFY(path.endsWith(QStringLiteral("/quenlow/data_protection.key")));
        QVERIFY(!path.startsWith(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/'));
#endif
    }

    void withoutAnyKeyringTheRealStoreSaysSoAndTheKeyFileServes()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows protects with DPAPI");
#else
        if (qEnvironmentVariable("QUENLOW_KEYRING_TEST") == u"1") {
            QSKIP("runs without the private keyring only");
        }
        // No session bus to reach a keyring through, as on a desktop without one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quenlow-test-bus");
        qunsetenv("DISPLAY");
        auto keyring = std::make_shared<KeyringMasterKeyStore>(QStringLiteral("quenlow-test"), QStringLiteral("k"));
        // The kind of the failure reaches the caller: a missing store, not a refusal.
        bool missing = false;
        try {
            await(keyring->read());
        } catch (const KeyStoreMissingError&) {
            missing = true;
        } catch (const AppException& error) {
            QFAIL(qPrintable(QStringLiteral("a refusal instead of a missing keyring: ") + error.message()));
        }
        QVERIFY(missing);
        // So the key file keeps the master key and the secret round-trips.
        QTemporaryDir config;
        const QString keyFile = QDir(config.path()).filePath(QStringLiteral("quenlow/key"));
        const QByteArray sealed = await(protectionWith(keyring, keyFile)->protect(secret));
        QCOMPARE(readFile(keyFile).size(), 32);
        QCOMPARE(await(protectionWith(keyring, keyFile)->unprotect(sealed)), std::optional<QByteArray>(secret));
#endif
    }

    void theRealKeyringKeepsTheMasterKey()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows protects with DPAPI");
#else
        // Needs a real Secret Service: tests/support/with_keyring.sh starts a private one
        // (CTest runs this case that way as tst_data_protection_keyring).
        if (qEnvironmentVariable("QUENLOW_KEYRING_TEST") != u"1") {
            QSKIP("runs only inside tests/support/with_keyring.sh");
        }
        QTemporaryDir config;
        const QString keyFile = QDir(config.path()).filePath(QStringLiteral("quenlow/key"));
        const QString account = QStringLiteral("test-master-key-%1").arg(QCoreApplication::applicationPid());
        auto keyring = std::make_shared<KeyringMasterKeyStore>(QStringLiteral("quenlow-test"), account);
        const QByteArray sealed = await(protectionWith(keyring, keyFile)->protect(secret));
        QVERIFY(!QFile::exists(keyFile));
        const std::optional<QByteArray> stored = await(keyring->read());
        QVERIFY(stored.has_value());
        QCOMPARE(stored->size(), 32);
        QCOMPARE(await(protectionWith(keyring, keyFile)->unprotect(sealed)), std::optional<QByteArray>(secret));
        QCOMPARE(await(KeyringMasterKeyStore(QStringLiteral("quenlow-test"), account + u"-missing").read()),
                 std::optional<QByteArray>());
#endif
    }

    void windowsProtectionRoundTrips()
    {
#ifdef Q_OS_WIN
        WindowsDataProtection protection;
        const QByteArray sealed = await(protection.protect(secret));
        QVERIFY(!sealed.contains(secret));
        QCOMPARE(await(protection.unprotect(sealed)), std::optional<QByteArray>(secret));
        QByteArray damaged = sealed;
        damaged[damaged.size() - 1] = char(damaged.at(damaged.size() - 1) ^ 0x01);
        QCOMPARE(await(protection.unprotect(damaged)), std::optional<QByteArray>());
        QCOMPARE(await(protection.unprotect(QByteArray("not a blob"))), std::optional<QByteArray>());
#else
        QSKIP("DPAPI exists only on Windows");
#endif
    }
};

QTEST_GUILESS_MAIN(TestDataProtection)
#include "tst_data_protection.moc"
