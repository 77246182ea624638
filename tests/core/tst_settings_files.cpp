/*
 * Checks how the theme, language, display name and list settings are read from and written to
 * small JSON files below the data root. Some tests call the storage classes directly and compare
 * exact bytes, others go through the controllers taken from the environment's container. Together
 * they separate three cases: a missing file or unusable content gives the default, a file that
 * cannot be read is an error, and a failed write restores the previous value.
 */
#include "app/app_display_name.h"
#include "app/localization/app_language_storage.h"
#include "app/theme/app_theme_controller.h"
#include "app/theme/app_theme_storage.h"
#include "core/storage/settings_file.h"
#include "features/diary/services/diary_list_settings.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace testing;

class TestSettingsFiles final : public QObject {
    Q_OBJECT

private:
    QString settingsPath(const TestEnvironment& env, const QString& name) const
    {
        return QDir(env.dataRoot()).filePath(QStringLiteral("settings/") + name);
    }

private Q_SLOTS:
    void themeFileReadsDefaultsForBadContent_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        // Theme names are matched exactly, so "Night" is as unknown as a number, and both fall
        // back to daylight without an error.
        QTest::newRow("wrong case") << QByteArray(R"({"theme": "Night"})") << QStringLiteral("daylight");
        QTest::newRow("number") << QByteArray(R"({"theme": 3})") << QStringLiteral("daylight");
        QTest::newRow("array") << QByteArray("[]") << QStringLiteral("daylight");
        QTest::newRow("not json") << QByteArray("not json") << QStringLiteral("daylight");
        QTest::newRow("empty") << QByteArray("") << QStringLiteral("daylight");
        QTest::newRow("night") << QByteArray(R"({"theme": "night"})") << QStringLiteral("night");
        // The text is well-formed and names "night", but its brackets are nested 100000 deep. It
        // has to end in the default like other bad content, not exhaust the stack.
        QTest::newRow("nested too deep") << (R"({"theme": "night", "x": )" + QByteArray(100000, '[') +
                                             QByteArray(100000, ']') + "}")
                                         << QStringLiteral("daylight");
        QTest::newRow("extra members") << QByteArray(R"({"x": 1, "theme": "hacker"})") << QStringLiteral("hacker");
    }

    void themeFileReadsDefaultsForBadContent()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        TestEnvironment env;
        const QString path = settingsPath(env, QStringLiteral("theme_settings.json"));
        writeFile(path, content);
        AppThemeStorage storage(env.documents());
        QCOMPARE(themePresetId(storage.read()), expected);
        QCOMPARE(readFile(path), content); // reading never rewrites
    }

    void themeFileIsWrittenInTheExactLayout()
    {
        TestEnvironment env;
        AppThemeStorage storage(env.documents());
        storage.write(DiaryThemePreset::night);
        // The layout is part of the contract: two spaces of indentation and no line break after
        // the closing brace.
        QCOMPARE(readFile(storage.settingsFile()), QByteArray("{\n  \"theme\": \"night\"\n}"));
    }

    void missingSettingsFolderGivesDefaultsAndWritesNothing()
    {
        TestEnvironment env;
        auto& c = env.container();
        QCOMPARE(await(c.read(appThemeControllerProvider)->future()), DiaryThemePreset::daylight);
        QCOMPARE(await(c.read(appLanguageProvider)->future()), AppLanguage::system);
        QCOMPARE(await(c.read(appDisplayNameControllerProvider)->future()), OptionalText());
        QCOMPARE(await(c.read(diaryListVisualMediaVisibilityControllerProvider)->future()), true);
        // Four loads have run by now and all gave defaults. Reading must not create the settings
        // folder as a side effect.
        QVERIFY(!QDir(QDir(env.dataRoot()).filePath(QStringLiteral("settings"))).exists());
    }

    void languageChangeRewritesOnlyItsMember()
    {
        TestEnvironment env;
        const QString path = settingsPath(env, QStringLiteral("language_settings.json"));
        writeFile(path, R"({"language": "chinese", "extra": 1})");
        auto controller = env.container().read(appLanguageProvider);
        QCOMPARE(await(controller->future()), AppLanguage::chinese);
        await(controller->setLanguage(AppLanguage::english));
        // The file is replaced as a whole: the "extra" member it held before is gone, unlike in
        // the list settings, where other members survive.
        QCOMPARE(readFile(path), QByteArray("{\n  \"language\": \"english\"\n}"));
        QCOMPARE(resolveAppLanguage(controller->state()), AppLanguage::english);
    }

    void displayNameIsTrimmedAndBlankDeletesTheFile()
    {
        TestEnvironment env;
        const QString path = settingsPath(env, QStringLiteral("app_settings.json"));
        auto controller = env.container().read(appDisplayNameControllerProvider);
        // Waiting for the load first means that save() starts from a settled state.
        await(controller->future());
        await(controller->save(QStringLiteral("  My Diary  ")));
        QCOMPARE(readFile(path), QByteArray("{\n  \"app_display_name\": \"My Diary\"\n}"));
        QCOMPARE(resolveAppDisplayName(controller->state()), QStringLiteral("My Diary"));
        // Three spaces are trimmed to nothing, which counts as having no name. The file is deleted
        // instead of being kept with an empty string.
        await(controller->save(QStringLiteral("   ")));
        QVERIFY(!QFile::exists(path));
        // There are two levels of optional here: the outer one says that the state has a value,
        // the inner one that this value is "no name". An empty outer optional would mean that
        // nothing had been loaded.
        QCOMPARE(controller->state().value(), std::optional<OptionalText>(OptionalText()));
        QCOMPARE(resolveAppDisplayName(controller->state()), QStringLiteral("日记"));
    }

    void nonAsciiNamesAreWrittenAsTheyAre()
    {
        TestEnvironment env;
        AppDisplayNameStorage storage(env.documents());
        storage.write(QStringLiteral("我的日记"));
        QCOMPARE(readFile(storage.settingsFile()),
                 QStringLiteral("{\n  \"app_display_name\": \"我的日记\"\n}").toUtf8());
    }

    void listMediaFlagKeepsUnknownMembers()
    {
        TestEnvironment env;
        DiaryListSettingsStorage storage(env.documents());
        storage.writeShowVisualMedia(false);
        QCOMPARE(readFile(storage.settingsFile()), QByteArray("{\n  \"show_visual_media\": false\n}"));
        QCOMPARE(storage.readShowVisualMedia(), false);
        // True is the default and is stored by removing the member. As no other member is left,
        // the file goes too.
        storage.writeShowVisualMedia(true);
        QVERIFY(!QFile::exists(storage.settingsFile()));

        writeFile(storage.settingsFile(), R"({"other": [1, "二"], "show_visual_media": false})");
        storage.writeShowVisualMedia(true);
        // The flag is removed but "other" keeps the file alive. Its value is unchanged, although
        // the array is now spread over several lines because the file is written anew.
        QCOMPARE(readFile(storage.settingsFile()),
                 QStringLiteral("{\n  \"other\": [\n    1,\n    \"二\"\n  ]\n}").toUtf8());
    }

    void listMediaFlagAcceptsOnlyBooleans()
    {
        TestEnvironment env;
        DiaryListSettingsStorage storage(env.documents());
        // The text "false" and the number 0 might look like false, but neither is a JSON boolean,
        // so the default true applies to both.
        writeFile(storage.settingsFile(), R"({"show_visual_media": "false"})");
        QCOMPARE(storage.readShowVisualMedia(), true);
        writeFile(storage.settingsFile(), R"({"show_visual_media": 0})");
        QCOMPARE(storage.readShowVisualMedia(), true);
    }

    void unreadableFileEndsTheLoadInErrorAndALaterChangeStillWrites()
    {
        TestEnvironment env;
        const QString path = settingsPath(env, QStringLiteral("theme_settings.json"));
        // This differs from a missing file, which would quietly give the default: something is
        // there, and reading it fails.
        QVERIFY(QDir().mkpath(path)); // a folder where the file should be cannot be read as a file
        auto controller = env.container().read(appThemeControllerProvider);
        QVERIFY(!awaitFailure(controller->future()).isEmpty());
        QVERIFY(controller->state().hasError());
        // The state is an error, yet the resolving function still gives a usable theme, so callers
        // have one to show.
        QCOMPARE(resolveThemePreset(controller->state()), DiaryThemePreset::daylight);

        // The folder has to go before the change, since the file is to be written at the same
        // path.
        QVERIFY(QDir(path).removeRecursively());
        await(controller->setTheme(DiaryThemePreset::hacker));
        QCOMPARE(readFile(path), QByteArray("{\n  \"theme\": \"hacker\"\n}"));
    }

    void invalidUtf8IsAReadFailureNotADefault()
    {
        TestEnvironment env;
        AppThemeStorage storage(env.documents());
        // The bytes 0xff and 0xfe never occur in valid UTF-8. The second escape ends before the
        // "g", which is no hex digit. Unlike text that is not JSON, this must throw and not read
        // as daylight.
        writeFile(storage.settingsFile(), QByteArray("{\"theme\": \"ni\xff\xfeght\"}"));
        QVERIFY_THROWS_EXCEPTION(AppException, storage.read());
    }

    void failedWriteShowsTheNewValueThenRestoresThePrevious()
    {
        TestEnvironment env;
        auto controller = env.container().read(appThemeControllerProvider);
        // This successful write makes "night" the value to return to; daylight, the default, would
        // not show whether the previous value or the fallback came back.
        await(controller->setTheme(DiaryThemePreset::night));
        // A file standing where the settings folder's parent should be makes every write fail.
        const QString settings = QDir(env.dataRoot()).filePath(QStringLiteral("settings"));
        QVERIFY(QDir(settings).removeRecursively());
        writeFile(settings, "in the way");

        QList<QString> seen;
        // Connected after the first change, so only what the failing one causes is recorded.
        connect(controller.get(), &AsyncStateHolderBase::changed, this, [&] {
            const auto& s = controller->state();
            // "!" marks a failure carried with the value.
            seen.append(s.hasError()
                            ? QStringLiteral("error")
                            : themePresetId(resolveThemePreset(s)) + (s.error() ? QStringLiteral("!") : QString()));
        });
        const QString failure = awaitFailure(controller->setTheme(DiaryThemePreset::cyberpunk));
        QVERIFY(!failure.isEmpty());
        // The previous value comes back with the failure in one change: no error status on the way.
        QCOMPARE(seen, (QList<QString>{QStringLiteral("cyberpunk"), QStringLiteral("night!")}));
        QVERIFY(controller->state().hasData());
        // The failure kept in the state is the same one the returned future reported, so a caller
        // can learn of it from either place.
        QCOMPARE(controller->state().error()->message(), failure);
    }
};

QTEST_GUILESS_MAIN(TestSettingsFiles)
#include "tst_settings_files.moc"
