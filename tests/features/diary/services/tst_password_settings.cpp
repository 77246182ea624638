/*
 * Checks passcode hashing, the JSON settings file and the startup session that stays locked while
 * a passcode is set. The hashing functions are tested as plain calls first, then the same data
 * goes through storage, the settings controller and the session, with a test environment giving
 * each case its own data root. The disk is what links them: the controller writes the file, a new
 * storage object reads it back, and a session built afterwards takes its first state from it.
 */
#include "features/diary/services/password_settings.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace testing;

class TestPasswordSettings final : public QObject {
    Q_OBJECT

private:
    QString settingsPath(const TestEnvironment& env) const
    {
        return QDir(env.dataRoot()).filePath(QStringLiteral("settings/password_settings.json"));
    }

private Q_SLOTS:
    void passcodeFunctions()
    {
        // Blank means nothing but whitespace: spaces around a letter are fine, three spaces are
        // not, and a null string is rejected like a blank one.
        QVERIFY(isValidPassword(QStringLiteral(" a ")));
        QVERIFY(!isValidPassword(QStringLiteral("   ")));
        QVERIFY(!isValidPassword(QString()));

        const QString salt = generatePasswordSalt();
        // Sixteen bytes in base64 take 24 characters: 22 that carry data and two "=" of padding.
        // The pattern below also pins the URL form of the alphabet, with "-" and "_" in place of
        // "+" and "/".
        QCOMPARE(salt.size(), 24);
        QVERIFY(salt.endsWith(QStringLiteral("==")));
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{22}==$")).match(salt).hasMatch());
        QVERIFY(generatePasswordSalt() != salt);

        // SHA-256 of "salt:passcode" with the passcode as typed (spaces kept).
        const PasswordHashData known =
            hashPassword(QStringLiteral(" secret "), QStringLiteral("c2JsnDOngXMyZKg1d5YikY=="));
        // The fixed pair pins the stored format: a change to the joining, the encoding or the
        // trimming would lock out whoever already has a passcode saved.
        QCOMPARE(known.hash, QStringLiteral("5d08e02ee3c250b38f9f6b3e57fc6cd86b962b406ef7c2f6ce1925526aa90461"));
        QCOMPARE(known.salt, QStringLiteral("c2JsnDOngXMyZKg1d5YikY=="));

        const PasswordHashData first = hashPassword(QStringLiteral("same"));
        const PasswordHashData second = hashPassword(QStringLiteral("same"));
        QVERIFY(first.salt != second.salt);
        QVERIFY(first.hash != second.hash);
        for (const PasswordHashData& data : {first, second}) {
            QVERIFY(verifyPassword(QStringLiteral("same"), PasswordSettingsState{true, data.salt, data.hash}));
        }
        const PasswordSettingsState spaced{true, known.salt, known.hash};
        QVERIFY(verifyPassword(QStringLiteral(" secret "), spaced));
        QVERIFY(!verifyPassword(QStringLiteral("secret"), spaced));
        // The right passcode with the right salt still fails when the state is disabled, so a
        // caller can't take a true result from leftover hash data.
        QVERIFY(!verifyPassword(QStringLiteral(" secret "), PasswordSettingsState{false, known.salt, known.hash}));
    }

    void readingTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("hasPassword");
        // The salt is trimmed on reading, so " s " comes back as "s", and one made of spaces
        // counts as missing.
        QTest::newRow("valid") << QByteArray(R"({"enabled": true, "salt": " s ", "password_hash": "h"})") << true;
        QTest::newRow("blank salt") << QByteArray(R"({"enabled": true, "salt": "  ", "password_hash": "h"})") << false;
        // The text "true" is not the JSON boolean, so it doesn't turn the passcode on.
        QTest::newRow("enabled as text") << QByteArray(R"({"enabled": "true", "salt": "s", "password_hash": "h"})")
                                         << false;
        QTest::newRow("disabled") << QByteArray(R"({"enabled": false, "salt": "s", "password_hash": "h"})") << false;
        QTest::newRow("hash missing") << QByteArray(R"({"enabled": true, "salt": "s"})") << false;
        QTest::newRow("not json") << QByteArray("{oops") << false;
        QTest::newRow("array") << QByteArray("[]") << false;
    }

    void readingTheFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, hasPassword);
        TestEnvironment env;
        writeFile(settingsPath(env), content);
        PasswordSettingsStorage storage(env.documents());
        const PasswordSettingsState state = storage.read();
        QCOMPARE(state.hasPassword(), hasPassword);
        if (hasPassword) {
            QCOMPARE(state.salt, QStringLiteral("s"));
        }
        // The session's first value means "unlocked", hence the negation: a file that gives no
        // usable passcode opens the app and doesn't raise an error.
        auto session = env.container().read(startupUnlockSessionControllerProvider);
        QCOMPARE(await(session->future()), !hasPassword);
    }

    void settingChangingAndDisabling()
    {
        TestEnvironment env;
        auto controller = env.container().read(passwordSettingsControllerProvider);
        await(controller->setPassword(QStringLiteral(" pass ")));
        // Reads through a second storage object, so the comparison with the controller's state
        // covers what reached the disk.
        const PasswordSettingsState stored = PasswordSettingsStorage(env.documents()).read();
        QVERIFY(stored.hasPassword());
        QCOMPARE(*controller->state().value(), stored);
        QVERIFY(verifyPassword(QStringLiteral(" pass "), stored));
        const QByteArray file = readFile(settingsPath(env));
        QVERIFY(file.startsWith("{\n  \"enabled\": true,\n  \"salt\": \""));
        QVERIFY(!file.contains("pass\""));

        try {
            await(controller->changePassword(QStringLiteral("wrong"), QStringLiteral("next")));
            QFAIL("the change should fail");
        } catch (const PasswordSettingsException& error) {
            QCOMPARE(error.failure(), PasswordSettingsFailure::invalidCurrentPassword);
            QCOMPARE(error.toString(),
                     QStringLiteral("PasswordSettingsException(PasswordSettingsFailure.invalidCurrentPassword)"));
        }
        // Byte equality shows that a refused change writes nothing, not even the same passcode
        // under a new salt.
        QCOMPARE(readFile(settingsPath(env)), file);

        await(controller->changePassword(QStringLiteral(" pass "), QStringLiteral("next")));
        const PasswordSettingsState changed = PasswordSettingsStorage(env.documents()).read();
        QVERIFY(changed.salt != stored.salt);
        QVERIFY(verifyPassword(QStringLiteral("next"), changed));

        await(controller->disablePassword());
        // Disabling drops the salt and the hash from the file as well as clearing the flag.
        QCOMPARE(readFile(settingsPath(env)), QByteArray("{\n  \"enabled\": false\n}"));
        QVERIFY(!controller->state().value()->hasPassword());
    }

    void aFailedWriteKeepsThePreviousState()
    {
        TestEnvironment env;
        auto controller = env.container().read(passwordSettingsControllerProvider);
        await(controller->setPassword(QStringLiteral("first")));
        const PasswordSettingsState before = *controller->state().value();
        const QString settings = QDir(env.dataRoot()).filePath(QStringLiteral("settings"));
        // With a plain file where the folder was, the next write has nowhere to put the settings,
        // so it fails without any change to permissions.
        QVERIFY(QDir(settings).removeRecursively());
        writeFile(settings, "a file in the way");
        QVERIFY(!awaitFailure(controller->setPassword(QStringLiteral("second"))).isEmpty());
        // The failure reaches the caller through the future, while the controller goes on showing
        // the last good value and not an error state.
        QVERIFY(controller->state().hasData());
        QCOMPARE(*controller->state().value(), before);
    }

    void theSessionUnlocksWithTheRightPasscode()
    {
        TestEnvironment env;
        const PasswordHashData hashed = hashPassword(QStringLiteral("open sesame"));
        PasswordSettingsStorage(env.documents()).write(PasswordSettingsState{true, hashed.salt, hashed.hash});
        auto session = env.container().read(startupUnlockSessionControllerProvider);
        QCOMPARE(await(session->future()), false);
        // A wrong passcode is an ordinary false result, not an exception, and leaves the session
        // locked for another try. "open" is the start of the real passcode, so a prefix match
        // would show here.
        QCOMPARE(await(session->unlock(QStringLiteral("open"))), false);
        QCOMPARE(*session->state().value(), false);
        QCOMPARE(await(session->unlock(QStringLiteral("open sesame"))), true);
        QCOMPARE(*session->state().value(), true);

        // Setting a passcode while running never locks the running app.
        TestEnvironment fresh;
        auto freshSession = fresh.container().read(startupUnlockSessionControllerProvider);
        QCOMPARE(await(freshSession->future()), true);
        await(fresh.container().read(passwordSettingsControllerProvider)->setPassword(QStringLiteral("x")));
        freshSession->keepUnlocked();
        QCOMPARE(*freshSession->state().value(), true);
        // A new container over the same data root stands for the next start of the app: the
        // passcode set above takes effect from here on.
        fresh.restartContainer();
        QCOMPARE(await(fresh.container().read(startupUnlockSessionControllerProvider)->future()), false);
    }
};

QTEST_GUILESS_MAIN(TestPasswordSettings)
#include "tst_password_settings.moc"
