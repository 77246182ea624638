/*
 * Checks how the language setting, the operating-system locale and Qt's own translations combine
 * into the language the app shows. A test builds a TestEnvironment, reads the locale and the
 * setting from its one container, switches the setting, and watches the forced locale, the
 * effective locale and the changed signal follow. Later tests put a DiaryApp on the same container
 * and look at real widgets instead. Stored files and a replaced locale provider go in before the
 * first read that depends on them. The default locale and installed translations are process-wide,
 * so they would reach into the next test unless reset.
 */
#include "app/app.h"
#include "app/localization/app_language_storage.h"
#include "app/localization/app_locale.h"
#include "app/localization/app_strings.h"
#include "app/router.h"
#include "app/router_outlet.h"
#include "support/storage_worker_gate.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace testing;

// QTest identifies a data column by its metatype, and two of the _data slots below have a column
// of this enum.
Q_DECLARE_METATYPE(AppLanguage)

namespace {

QString languageCode(const QLocale& locale)
{
    return QLocale::languageToCode(locale.language());
}

// An empty string stands for no forced locale, so one comparison covers both whether a locale is
// forced and which.
QString forcedCode(const AppLocale& locale)
{
    const std::optional<QLocale> forced = locale.forcedLocale();
    return forced ? languageCode(*forced) : QString();
}

/// Replaces the locale provider with one that sees the given operating-system locale.
std::shared_ptr<AppLocale> localeOnSystem(TestEnvironment& env, const QLocale& system)
{
    // The inner lambda keeps its own copy of system, since AppLocale may ask for it long after
    // this call has returned and the caller's temporary is gone.
    env.container().overrideWith(appLocaleProvider, [system](ProviderContainer& container) {
        return std::make_shared<AppLocale>(container, [system] { return system; });
    });
    return env.container().read(appLocaleProvider);
}

// Without a translator for this Qt context, translate() hands back the source text, so the result
// tells whether the Chinese texts are installed.
QString toolkitCancelText()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

/// Counts the locale-change events a widget receives.
class LocaleChangeCounter final : public QObject {
public:
    using QObject::QObject;
    int count = 0;

protected:
    // The base class returns false, so the event still goes on to the watched widget after it is
    // counted.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LocaleChange) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestAppLocale final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also when a check has failed
    // and left the test early, which a reset at the end of a test body would miss.
    void cleanup()
    {
        // The root sets the process-wide default; later tests start from the system's again.
        QLocale::setDefault(QLocale::system());
    }

    void forcedLocaleFollowsTheLanguageSetting()
    {
        TestEnvironment env;
        auto locale = env.container().read(appLocaleProvider);
        auto language = env.container().read(appLanguageProvider);
        QCOMPARE(await(language->future()), AppLanguage::system);
        QSignalSpy changed(locale.get(), &AppLocale::changed);

        QCOMPARE(forcedCode(*locale), QString());
        QCOMPARE(languageCode(locale->effectiveLocale()), QStringLiteral("en"));

        // The new language is in effect at once, before the setting is written.
        QFuture<void> written = language->setLanguage(AppLanguage::chinese);
        QCOMPARE(forcedCode(*locale), QStringLiteral("zh"));
        QCOMPARE(languageCode(locale->effectiveLocale()), QStringLiteral("zh"));
        // The announcement may come a little later than the value, so it is polled; the same count
        // after the write shows that finishing the write announces nothing more.
        QTRY_COMPARE(changed.count(), 1);
        await(written);
        QCOMPARE(changed.count(), 1);

        await(language->setLanguage(AppLanguage::english));
        QCOMPARE(forcedCode(*locale), QStringLiteral("en"));
        QCOMPARE(changed.count(), 2);

        // Choosing the language in effect again changes nothing.
        await(language->setLanguage(AppLanguage::english));
        QCOMPARE(changed.count(), 2);

        await(language->setLanguage(AppLanguage::system));
        QCOMPARE(locale->forcedLocale(), std::nullopt);
        QCOMPARE(locale->language(), AppLanguage::system);
        // The signal follows the forced locale, not the resulting language: the code was "en"
        // under the system setting at the start too, yet dropping the forced English raises the
        // count from 2 to 3.
        QCOMPARE(changed.count(), 3);
    }

    void effectiveLocaleOnEachSystem_data()
    {
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<AppLanguage>("setting");
        QTest::addColumn<QString>("expected");
        const QLocale taiwan(QStringLiteral("zh_TW"));
        const QLocale mainland(QStringLiteral("zh_Hans_CN"));
        const QLocale japan(QStringLiteral("ja_JP"));
        QTest::newRow("system on zh_TW") << taiwan << AppLanguage::system << QStringLiteral("zh");
        QTest::newRow("system on zh_Hans_CN") << mainland << AppLanguage::system << QStringLiteral("zh");
        // A system language that is neither Chinese nor English ends up as English; the C locale
        // below goes the same way.
        QTest::newRow("system on ja") << japan << AppLanguage::system << QStringLiteral("en");
        QTest::newRow("system on en_GB") << QLocale(QStringLiteral("en_GB")) << AppLanguage::system
                                         << QStringLiteral("en");
        QTest::newRow("system on C") << QLocale::c() << AppLanguage::system << QStringLiteral("en");
        QTest::newRow("english on zh_TW") << taiwan << AppLanguage::english << QStringLiteral("en");
        QTest::newRow("chinese on ja") << japan << AppLanguage::chinese << QStringLiteral("zh");
    }

    void effectiveLocaleOnEachSystem()
    {
        QFETCH(QLocale, system);
        QFETCH(AppLanguage, setting);
        QFETCH(QString, expected);
        TestEnvironment env;
        auto locale = localeOnSystem(env, system);
        auto language = env.container().read(appLanguageProvider);
        await(language->future());
        await(language->setLanguage(setting));
        QCOMPARE(languageCode(locale->effectiveLocale()), expected);
        QCOMPARE(AppStrings(locale->effectiveLocale()).homeNav(),
                 expected == u"zh" ? QStringLiteral("首页") : QStringLiteral("Home"));
    }

    void storedLanguageTakesOverWhenLoaded()
    {
        TestEnvironment env;
        writeFile(QDir(env.dataRoot()).filePath(QStringLiteral("settings/language_settings.json")),
                  R"({"language": "chinese"})");
        // The worker is held until the checks below have looked at the locale before the load.
        StorageWorkerGate worker(env.container());
        auto locale = localeOnSystem(env, QLocale(QStringLiteral("en_US")));
        QSignalSpy changed(locale.get(), &AppLocale::changed);
        // Until the setting has loaded, the system decides.
        QVERIFY(env.container().read(appLanguageProvider)->state().isLoading());
        QCOMPARE(locale->forcedLocale(), std::nullopt);
        QCOMPARE(languageCode(locale->effectiveLocale()), QStringLiteral("en"));

        // The release has to come before the await: the load cannot finish while the worker is
        // held.
        worker.release();
        await(env.container().read(appLanguageProvider)->future());
        QCOMPARE(forcedCode(*locale), QStringLiteral("zh"));
        QCOMPARE(changed.count(), 1);
    }

    void failedLoadCountsAsSystem()
    {
        TestEnvironment env;
        // Not UTF-8: reading the setting fails instead of falling back silently.
        writeFile(QDir(env.dataRoot()).filePath(QStringLiteral("settings/language_settings.json")),
                  QByteArray("{\"language\": \"chinese\", \"x\": \"\xff\"}"));
        auto locale = localeOnSystem(env, QLocale(QStringLiteral("zh_TW")));
        QSignalSpy changed(locale.get(), &AppLocale::changed);
        auto language = env.container().read(appLanguageProvider);
        QVERIFY(!awaitFailure(language->future()).isEmpty());
        QVERIFY(language->state().hasError());
        // The broken file names Chinese and the system is Chinese as well, so the effective code
        // alone cannot tell which one decided; the empty forced locale shows it was the system.
        QCOMPARE(locale->forcedLocale(), std::nullopt);
        QCOMPARE(languageCode(locale->effectiveLocale()), QStringLiteral("zh"));
        QCOMPARE(changed.count(), 0);
    }

    void failedSwitchGoesBack()
    {
        TestEnvironment env;
        auto locale = env.container().read(appLocaleProvider);
        auto language = env.container().read(appLanguageProvider);
        // English gives the rollback a value of its own to return to: a fall back to the system
        // setting would show as an empty forced code instead of "en".
        await(language->setLanguage(AppLanguage::english));
        // A file where the settings folder should be makes the next write fail.
        const QString settingsFolder = QDir(env.dataRoot()).filePath(QStringLiteral("settings"));
        QVERIFY(QDir(settingsFolder).removeRecursively());
        writeFile(settingsFolder, "not a folder");

        // What the root would apply at each announcement.
        QStringList announced;
        connect(locale.get(), &AppLocale::changed, this, [&] { announced.append(forcedCode(*locale)); });
        QVERIFY(!awaitFailure(language->setLanguage(AppLanguage::chinese)).isEmpty());
        QCOMPARE(forcedCode(*locale), QStringLiteral("en"));
        // Lets announcements still waiting in the event loop arrive before the list is examined.
        QCoreApplication::processEvents();
        // Either Chinese and back to English, or, when the write failed before anyone looked,
        // nothing at all; never the system's language on the way back.
        if (!announced.isEmpty()) {
            QCOMPARE(announced, QStringList({QStringLiteral("zh"), QStringLiteral("en")}));
        }
    }

    void toolkitTextsFollowTheEffectiveLocale()
    {
        QCOMPARE(toolkitCancelText(), QStringLiteral("Cancel"));
        {
            TestEnvironment env;
            auto locale = env.container().read(appLocaleProvider);
            auto language = env.container().read(appLanguageProvider);
            await(language->setLanguage(AppLanguage::chinese));
            // No window exists here to react to the switch, so the test applies the texts itself
            // after each one.
            locale->applyToolkitTexts();
            QVERIFY(locale->toolkitTextsInstalled());
            QCOMPARE(toolkitCancelText(), QStringLiteral("取消"));

            await(language->setLanguage(AppLanguage::english));
            locale->applyToolkitTexts();
            QVERIFY(!locale->toolkitTextsInstalled());
            QCOMPARE(toolkitCancelText(), QStringLiteral("Cancel"));

            // Ends the block with Chinese installed, so that the check after it has a translation
            // whose removal can be seen.
            await(language->setLanguage(AppLanguage::chinese));
            locale->applyToolkitTexts();
            QCOMPARE(toolkitCancelText(), QStringLiteral("取消"));
        }
        // Disposing the container takes the translation away with it.
        QCOMPARE(toolkitCancelText(), QStringLiteral("Cancel"));
    }

    void standardControlsSpeakTheAppLanguage_data()
    {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("selectAll");
        QTest::addColumn<QString>("paste");
        QTest::addColumn<QString>("open");
        QTest::newRow("english") << AppLanguage::english << QStringLiteral("Select All") << QStringLiteral("&Paste")
                                 << QStringLiteral("&Open");
        QTest::newRow("chinese") << AppLanguage::chinese << QStringLiteral("全选") << QStringLiteral("粘贴(&P)")
                                 << QStringLiteral("打开(&O)");
        // After Chinese, English again: the translation must be gone with the window.
        QTest::newRow("english again") << AppLanguage::english << QStringLiteral("Select All")
                                       << QStringLiteral("&Paste") << QStringLiteral("&Open");
    }

    /// Texts Qt itself gives its controls: a text field's context menu and a file dialog.
    void standardControlsSpeakTheAppLanguage()
    {
        QFETCH(AppLanguage, language);
        QFETCH(QString, selectAll);
        QFETCH(QString, paste);
        QFETCH(QString, open);
        TestEnvironment env;
        // The root starts the home screen's loads; they end before the environment goes.
        DrainStorageOnExit drain(env.container());
        await(env.container().read(appLanguageProvider)->setLanguage(language));
        // Built after the language is set, so the window starts in it, and declared after drain,
        // so it is destroyed first, then the drain runs, and the environment goes last.
        DiaryApp app(env.container());

        QLineEdit field(&app);
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        // Each entry's text ends with a tab and its shortcut, which tells the entries apart.
        const auto actionText = [&menu](QKeySequence::StandardKey key) {
            const QString shortcut = u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
            for (const QAction* action : menu->actions()) {
                // Where the shortcut is Ctrl+A, the entry reads "Select All", a tab and "Ctrl+A";
                // cutting off the last 7 characters leaves "Select All".
                if (action->text().endsWith(shortcut)) {
                    return action->text().chopped(shortcut.size());
                }
            }
            // A missing entry yields a text that matches none of the expected ones, so the
            // QCOMPARE fails and names the shortcut.
            return QStringLiteral("(no entry for %1)").arg(shortcut.trimmed());
        };
        QCOMPARE(actionText(QKeySequence::SelectAll), selectAll);
        QCOMPARE(actionText(QKeySequence::Paste), paste);

        QFileDialog dialog(&app);
        // Only Qt's own dialog is made of widgets; the native one would offer no QDialogButtonBox
        // with an Open button to read.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        const auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), open);
    }

    void rootWindowSwitchesEveryScreenAtOnce()
    {
        TestEnvironment env;
        // The root starts the home screen's loads; they end before the environment goes.
        DrainStorageOnExit drain(env.container());
        auto language = env.container().read(appLanguageProvider);
        await(language->future());
        DiaryApp app(env.container());
        QWidget* page = app.outlet()->currentPage();
        QVERIFY(page);
        // Made before the switch, so its text later shows whether controls that already exist are
        // translated again, not only new ones.
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, page);
        auto* counter = new LocaleChangeCounter(page);
        page->installEventFilter(counter);
        QCOMPARE(page->locale().language(), QLocale::English);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

        await(language->setLanguage(AppLanguage::chinese));
        QTRY_COMPARE(page->locale().language(), QLocale::Chinese);
        QCOMPARE(AppStrings(page->locale()).homeNav(), QStringLiteral("首页"));
        // A default-constructed QLocale is the process-wide default, which the root changes along
        // with its widgets; cleanup() puts it back.
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QTRY_VERIFY(counter->count >= 1);
        QTRY_COMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QCOMPARE(app.windowTitle(), QStringLiteral("日记"));

        // A screen opened after the switch starts in the new language.
        env.container().read(appRouterProvider)->go(QStringLiteral("/settings"));
        // From here on the page is fetched from the outlet each time; the old pointer is only
        // compared, as the navigation may have removed that page.
        QTRY_VERIFY(app.outlet()->currentPage() != page);
        QCOMPARE(app.outlet()->currentPage()->locale().language(), QLocale::Chinese);

        await(language->setLanguage(AppLanguage::english));
        QTRY_COMPARE(app.outlet()->currentPage()->locale().language(), QLocale::English);
        QCOMPARE(app.windowTitle(), QStringLiteral("日记"));
    }

    void rootStartsInTheStoredLanguage()
    {
        TestEnvironment env;
        // The root starts the home screen's loads; they end before the environment goes.
        DrainStorageOnExit drain(env.container());
        writeFile(QDir(env.dataRoot()).filePath(QStringLiteral("settings/language_settings.json")),
                  R"({"language": "chinese"})");
        // The file is written before the root is built, because nothing earlier in this test reads
        // the setting and the load must find it.
        DiaryApp app(env.container());
        QWidget* page = app.outlet()->currentPage();
        QVERIFY(page);
        // The page exists before the stored setting is known to have loaded, so it may start in
        // another language and turn Chinese a moment later; hence the polling.
        QTRY_COMPARE(page->locale().language(), QLocale::Chinese);
        // Created only once the page is Chinese, so its text can be compared directly without
        // polling.
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, page);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    }
};

QTEST_MAIN(TestAppLocale)
#include "tst_app_locale.moc"
