/*
 * Drives the settings page as a user would, against real files in a temporary test environment,
 * and checks three results of an action: what the page shows, what the toast says and what is
 * stored. SettingsHost builds the page on the environment's container with scripted dialogs, so
 * answers must be queued before the click that asks for them. Storage runs on a worker; a
 * StorageWorkerGate holds it back where a loading or saving state has to be seen. Toasts are
 * shared between steps, so they are removed before the next message is awaited. The last test runs
 * the whole app twice over one data folder.
 */
#include "app/app.h"
#include "app/app_display_name.h"
#include "app/icon_option_card.h"
#include "app/kit/kit_dialog.h"
#include "app/kit/kit_pressable.h"
#include "app/modal_dialogs.h"
#include "app/router.h"
#include "app/router_outlet.h"
#include "app/startup_lock_gate.h"
#include "app/theme/app_theme_controller.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "app/themed_snackbar.h"
#include "app/window_identity.h"
#include "app/windows_build_identity_service.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/pages/settings_page.h"
#include "features/diary/presentation/pages/startup_lock_screen.h"
#include "features/diary/presentation/views/app_identity_settings.h"
#include "features/diary/presentation/views/diary_ai_settings_form.h"
#include "features/diary/presentation/views/mood_dialog.h"
#include "features/diary/presentation/views/mood_library_settings.h"
#include "features/diary/presentation/views/passcode_dialog.h"
#include "features/diary/presentation/views/passcode_fields.h"
#include "features/diary/presentation/views/settings_toggle_tile.h"
#include "features/diary/presentation/views/wrap_panel.h"
#include "features/diary/services/diary_ai_settings.h"
#include "features/diary/services/diary_list_settings.h"
#include "features/diary/services/password_settings.h"
#include "support/fake_modal_dialogs.h"
#include "support/passcode_test_support.h"
#include "support/storage_worker_gate.h"
#include "support/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace testing;

namespace {

/// The settings page in a shown window, with confirmations answered by the test.
struct SettingsHost {
    // Both overrides are placed before the page is built, so that the page finds them in the
    // container. For the same reason a test that needs stored settings writes them before it makes
    // the host. Pass false for outsideProject when the test has installed its own build identity
    // service, otherwise this one would replace it.
    explicit SettingsHost(TestEnvironment& env, bool outsideProject = true)
        : dialogs(std::make_shared<FakeModalDialogs>())
        , projectless(QDir(env.documentsPath()).filePath(QStringLiteral("elsewhere")))
    {
        env.container().overrideWithValue<ModalDialogs>(modalDialogsProvider, dialogs);
        // Started outside any source project, unless the test placed one.
        if (outsideProject) {
            // Copied into a local so that the lambdas hold the path itself and not the host, which
            // is destroyed before the container.
            const QString start = projectless;
            env.container().overrideWith(windowsBuildIdentityServiceProvider, [start](ProviderContainer& container) {
                return std::make_shared<WindowsBuildIdentityService>(
                    container.read(storageWorkerProvider),
                    WindowsBuildIdentityService::SearchStarts{[start] { return start; }, {}});
            });
        }
        page = new SettingsPage(env.container());
        page->resize(900, 700);
        page->show();
    }
    // The page has no parent, so the host owns it. Tests declare the host after the environment,
    // which means the page is gone before the container it uses.
    ~SettingsHost() { delete page; }

    /// Opens the password section and waits for the passcode state.
    bool expandPasscodeSection()
    {
        section()->setExpanded(true);
        // Which button appears depends on whether a passcode is stored, so either one ends the
        // wait. When the state can't be read neither appears and this returns false after the
        // timeout; the test for that case expands the section itself.
        return QTest::qWaitFor([this] { return setButton()->isVisible() || changeButton()->isVisible(); });
    }

    // Finds the button by object name and gives null for an unknown one. The tests call methods on
    // the result directly, so a renamed object name ends in a crash and not in a failed
    // comparison.
    KitActionButton* button(const QString& name) const { return page->findChild<KitActionButton*>(name); }
    KitActionButton* setButton() const { return button(QStringLiteral("settings-set-passcode-button")); }
    KitActionButton* changeButton() const { return button(QStringLiteral("settings-change-passcode-button")); }
    KitActionButton* disableButton() const { return button(QStringLiteral("settings-disable-passcode-button")); }
    SettingsSectionCard* section() const { return page->passcodeSection(); }

    // Shared with the container, so answers set by the test reach the page and the requests it
    // makes can be read back here.
    std::shared_ptr<FakeModalDialogs> dialogs;
    // A path below the documents folder that the host does not create; it serves as the place
    // where the search for a source project starts.
    QString projectless;
    SettingsPage* page = nullptr;
};

/// The mood dialog on screen, if any.
MoodDialog* shownMoodDialog()
{
    // The dialog is a top-level window of its own, so it is looked up in the application and not
    // among the page's children. A hidden one still waiting for deletion doesn't count.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<MoodDialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

QString toastText()
{
    // Gives an empty text when no toast is up, so QTRY_COMPARE can poll this before the toast
    // appears without touching a null pointer.
    return currentAppSnackBar() ? currentAppSnackBar()->message() : QString();
}

void dismissToast()
{
    // Several steps expect the same text twice in a row. Without removing the first toast, the
    // second wait would pass at once on the old one.
    if (currentAppSnackBar()) {
        currentAppSnackBar()->removeNow();
    }
}

/// The moods as the library holds them now.
QList<DiaryMood> storedMoods(TestEnvironment& env)
{
    // Reads through the repository on the storage worker, not from the page, so the result shows
    // what was stored and not what the tiles display. The lambda keeps its own reference to the
    // repository while the job waits.
    auto repository = env.container().read(diaryRepositoryProvider);
    return await(
        env.container().read(storageWorkerProvider)->submit([repository] { return repository->listMoodLibrary(); }));
}

void fillAndSubmit(PasscodeDialog* dialog, const QString& current, const QString& passcode)
{
    // The dialog has a field for the current passcode only when one is being changed. When a first
    // passcode is set the pointer is null and the given text is ignored.
    if (dialog->currentField()) {
        QTest::keyClicks(dialog->currentField(), current);
    }
    QTest::keyClicks(dialog->newField(), passcode);
    QTest::keyClicks(dialog->confirmField(), passcode);
    // Return in the last field submits, so this path needs no click on the save button.
    QTest::keyClick(dialog->confirmField(), Qt::Key_Return);
}

} // namespace

class TestSettingsPage final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so a test that
    // changes the theme doesn't colour the next one.
    void init() { applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight)); }
    // Runs after a failed test as well. A failed check returns early and may leave its toast up,
    // which the next test would take for its own.
    void cleanup() { dismissToast(); }

    void withoutAFileThePasscodeIsOff()
    {
        TestEnvironment env;
        // The gate has to be in place before the page exists, otherwise the passcode state could
        // be loaded before the collapsed and loading views are checked.
        StorageWorkerGate worker(env.container());
        SettingsHost host(env);
        // Collapsed at first; the summary counts the passcode as off while its state loads.
        QVERIFY(host.section()->isCollapsible());
        QVERIFY(!host.section()->isExpanded());
        QCOMPARE(host.section()->title(), QStringLiteral("Password"));
        QCOMPARE(host.section()->summary(), QStringLiteral("Password：Off"));
        QVERIFY(!host.setButton()->isVisible());
        host.section()->chevron()->click();
        QVERIFY(host.section()->isExpanded());
        // With the worker still held the state is unknown, so the open section shows the loading
        // view in place of a button that might be the wrong one.
        auto* loading = host.page->findChild<QWidget*>(QStringLiteral("settings-passcode-loading"));
        QVERIFY(loading->isVisible());
        QVERIFY(!host.setButton()->isVisible());

        // Lets the held read run; the section then swaps the loading view for the button that fits
        // the stored state, here none stored.
        worker.release();
        QTRY_VERIFY(host.setButton()->isVisible());
        QVERIFY(!loading->isVisible());
        QCOMPARE(host.setButton()->label(), QStringLiteral("Set password"));
        QCOMPARE(host.setButton()->iconName(), QStringLiteral("lock"));
        QCOMPARE(host.setButton()->variant(), KitActionButtonVariant::filled);
        QVERIFY(!host.changeButton()->isVisible());
        QVERIFY(!host.disableButton()->isVisible());
        QCOMPARE(host.section()->summary(), QStringLiteral("Password：Off"));

        // The header text toggles the section as well.
        auto* header = host.page->findChild<QWidget*>(QStringLiteral("settings-section-passcode-header"));
        // The section is open at this point, so one click on the header has to close it and hide
        // the button with it.
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!host.section()->isExpanded());
        QVERIFY(!host.setButton()->isVisible());
    }

    void settingAndChangingThroughTheDialog()
    {
        TestEnvironment env;
        SettingsHost host(env);
        QVERIFY(host.expandPasscodeSection());

        QTest::mouseClick(host.setButton(), Qt::LeftButton);
        // Asked once and without waiting: the click must return with the dialog already on screen.
        // A dialog that ran its own event loop inside the click would block the test here.
        PasscodeDialog* dialog = shownPasscodeDialog();
        QVERIFY(dialog);
        QVERIFY(!dialog->isChange());
        // There is no current passcode to type, so the second argument is empty and unused.
        fillAndSubmit(dialog, {}, QStringLiteral("first"));
        QTRY_VERIFY(currentAppSnackBar());
        QCOMPARE(currentAppSnackBar()->message(), QStringLiteral("Password saved."));
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::success);
        // The section changes after the toast may already be up, so the first check of the new
        // state waits and the ones below can compare directly.
        QTRY_VERIFY(host.changeButton()->isVisible());
        QVERIFY(!host.setButton()->isVisible());
        QCOMPARE(host.changeButton()->label(), QStringLiteral("Change password"));
        QCOMPARE(host.changeButton()->iconName(), QStringLiteral("edit"));
        QVERIFY(host.disableButton()->isVisible());
        QCOMPARE(host.disableButton()->variant(), KitActionButtonVariant::outline);
        QCOMPARE(host.section()->summary(), QStringLiteral("Password：On"));
        // Checked against the file with a fresh storage object, so a page that merely claims to
        // have saved would fail here.
        QVERIFY(verifyPassword(QStringLiteral("first"), PasswordSettingsStorage(env.documents()).read()));
        // Removed by hand so that the next wait for a toast can't be satisfied by this one.
        currentAppSnackBar()->removeNow();

        QTest::mouseClick(host.changeButton(), Qt::LeftButton);
        dialog = shownPasscodeDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isChange());
        fillAndSubmit(dialog, QStringLiteral("first"), QStringLiteral("second"));
        QTRY_VERIFY(currentAppSnackBar());
        QCOMPARE(currentAppSnackBar()->message(), QStringLiteral("Password updated."));
        QVERIFY(verifyPassword(QStringLiteral("second"), PasswordSettingsStorage(env.documents()).read()));
        currentAppSnackBar()->removeNow();

        // A cancelled dialog says nothing.
        QTest::mouseClick(host.changeButton(), Qt::LeftButton);
        dialog = shownPasscodeDialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // To show that nothing is said, the test first waits for the dialog to go and then runs
        // the pending events. Checked straight after the click, a toast still on its way would go
        // unnoticed.
        QTRY_VERIFY(!shownPasscodeDialog());
        QCoreApplication::processEvents();
        QVERIFY(!currentAppSnackBar());
    }

    void turningThePasscodeOff()
    {
        TestEnvironment env;
        // Stored before the host is made, so the section opens with the change and disable
        // buttons.
        storePasscode(env, QStringLiteral("secret"));
        SettingsHost host(env);
        QVERIFY(host.expandPasscodeSection());
        auto session = env.container().read(startupUnlockSessionControllerProvider);
        // The session starts as not unlocked because a passcode exists. Its value is taken now so
        // that the change to true further down can be put down to turning the passcode off.
        QCOMPARE(await(session->future()), false);

        // Declined: nothing changes.
        host.dialogs->answerConfirmation(false);
        QTest::mouseClick(host.disableButton(), Qt::LeftButton);
        // Gives the declined answer the chance to travel back to the page before the test looks
        // for things that must not have happened.
        QCoreApplication::processEvents();
        // The whole list is compared, so this checks the wording and also that exactly one
        // question was asked.
        QCOMPARE(host.dialogs->confirmationRequests(),
                 (QList<KitConfirmationRequest>{{QStringLiteral("Turn off the startup password?"),
                                                 QStringLiteral("After turning it off, the app will no longer "
                                                                "require unlocking on startup."),
                                                 QStringLiteral("Turn off password"), QStringLiteral("Cancel")}}));
        QVERIFY(PasswordSettingsStorage(env.documents()).read().hasPassword());
        QVERIFY(!currentAppSnackBar());

        host.dialogs->answerConfirmation(true);
        {
            // The write can't finish while the gate stands, which keeps the busy state visible for
            // the checks. Leaving the block lifts the gate and lets the write through.
            StorageWorkerGate worker(env.container());
            QTest::mouseClick(host.disableButton(), Qt::LeftButton);
            // The page becomes busy only once the confirmation has been answered, so this waits;
            // the button states below follow from it.
            QTRY_VERIFY(host.page->isDisablingPasscode());
            QVERIFY(host.disableButton()->isLoading());
            QVERIFY(!host.changeButton()->isEnabled());
        }
        QTRY_VERIFY(currentAppSnackBar());
        QCOMPARE(currentAppSnackBar()->message(), QStringLiteral("Password turned off."));
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::success);
        // The exact bytes matter: after turning off, the file holds the flag alone and nothing
        // derived from the old passcode.
        QCOMPARE(readFile(passcodeFile(env)), QByteArray("{\n  \"enabled\": false\n}"));
        // Turning the passcode off also marks the session as unlocked, from false above to true
        // here.
        QCOMPARE(*session->state().value(), true);
        QVERIFY(!host.page->isDisablingPasscode());
        QTRY_VERIFY(host.setButton()->isVisible());
        QVERIFY(host.setButton()->isEnabled());
        QVERIFY(!host.disableButton()->isVisible());
        QCOMPARE(host.section()->summary(), QStringLiteral("Password：Off"));
        currentAppSnackBar()->removeNow();
    }

    void aFailedTurnOffKeepsThePasscode()
    {
        TestEnvironment env;
        storePasscode(env, QStringLiteral("secret"));
        SettingsHost host(env);
        QVERIFY(host.expandPasscodeSection());
        auto session = env.container().read(startupUnlockSessionControllerProvider);
        QCOMPARE(await(session->future()), false);
        // Blocked only now, because the disable button needs a passcode state that was read
        // successfully first. From here on the write that turns the passcode off fails.
        QVERIFY(blockSettingsFolder(env));

        host.dialogs->answerConfirmation(true);
        QTest::mouseClick(host.disableButton(), Qt::LeftButton);
        QTRY_VERIFY(currentAppSnackBar());
        // Just the start is compared, since the rest of the message comes from the error itself.
        // QVERIFY2 prints the full text when the check fails.
        QVERIFY2(currentAppSnackBar()->message().startsWith(QStringLiteral("Failed to save the password: Exception: ")),
                 qPrintable(currentAppSnackBar()->message()));
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::error);
        QVERIFY(!host.page->isDisablingPasscode());
        // The section settles one event after the state holder has put the old value back.
        QTRY_VERIFY(host.disableButton()->isVisible());
        QTRY_VERIFY(host.disableButton()->isEnabled());
        QTRY_VERIFY(host.changeButton()->isEnabled());
        QTRY_COMPARE(host.section()->summary(), QStringLiteral("Password：On"));
        // Still locked at the next start: the session was not touched.
        QCOMPARE(*session->state().value(), false);
        currentAppSnackBar()->removeNow();
    }

    void anUnreadableStateIsShownInTheSection()
    {
        TestEnvironment env;
        // Creates a folder where the passcode file belongs, so reading it as a file fails. That is
        // a different case from no file at all, which simply means the passcode is off.
        QVERIFY(QDir().mkpath(passcodeFile(env)));
        SettingsHost host(env);
        // Expanded directly, because expandPasscodeSection() waits for a button and none appears
        // in this state.
        host.section()->setExpanded(true);
        auto* error = host.page->findChild<QLabel*>(QStringLiteral("settings-passcode-state-error"));
        QTRY_VERIFY(error->isVisible());
        QVERIFY2(error->text().startsWith(QStringLiteral("Failed to initialize the password state: Exception: ")),
                 qPrintable(error->text()));
        QVERIFY(!host.setButton()->isVisible());
        // The error is told inside the section; the summary falls back to the same text as without
        // a passcode.
        QCOMPARE(host.section()->summary(), QStringLiteral("Password：Off"));
    }

    void theDiaryAiFormIsFilledOnceFromTheStoredConfiguration()
    {
        TestEnvironment env;
        auto config = env.container().read(diaryAiConfigControllerProvider);
        // Saved before the page is built, so the form has something to be filled from. The key is
        // given with spaces around it and must come back without them, " sk-1 " as "sk-1".
        await(config->save(DiaryAiProviderConfig{QStringLiteral("openai"), QStringLiteral("https://ai.example/v1/"),
                                                 QStringLiteral("m-1"), QStringLiteral(" sk-1 ")}));
        SettingsHost host(env);
        DiaryAiSettingsForm* form = host.page->diaryAiForm();
        QTRY_VERIFY(form->isFilled());
        QCOMPARE(form->selectedPreset(), DiaryAiProviderPreset::openAi);
        QVERIFY(form->presetPill(DiaryAiProviderPreset::openAi)->isSelected());
        QVERIFY(!form->presetPill(DiaryAiProviderPreset::dashScope)->isSelected());
        QCOMPARE(form->baseUrlField()->text(), QStringLiteral("https://ai.example/v1/"));
        QCOMPARE(form->modelField()->text(), QStringLiteral("m-1"));
        QCOMPARE(form->apiKeyField()->text(), QStringLiteral("sk-1"));
        // The key is present in the field but masked from the start.
        QVERIFY(!form->apiKeyField()->isTextVisible());
        QTRY_COMPARE(host.page->diaryAiSection()->summary(), QStringLiteral("AI analysis: On · OpenAI · m-1"));

        // A later change of the stored value leaves what the user is typing alone.
        QTest::keyClicks(form->modelField(), QStringLiteral("-typed"));
        // Changes the stored provider behind the form's back. The form keeps its typed model and
        // its chosen preset, while the section's summary, which describes the stored value, moves
        // on to Gemini.
        await(config->save(DiaryAiProviderConfig{QStringLiteral("gemini"), QString(), QString(), std::nullopt}));
        QCOMPARE(form->modelField()->text(), QStringLiteral("m-1-typed"));
        QCOMPARE(form->selectedPreset(), DiaryAiProviderPreset::openAi);
        QTRY_VERIFY(host.page->diaryAiSection()->summary().contains(QStringLiteral("Gemini")));
    }

    void theClearTextWarningFollowsTheBaseUrl_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<bool>("warned");
        // Scheme and host decide together. An https address brings no warning, and neither does
        // plain http to this same computer, by name or by loopback address; plain http to another
        // host does.
        QTest::newRow("https") << QStringLiteral("https://ai.example/v1") << false;
        QTest::newRow("http to another computer") << QStringLiteral("http://ai.example/v1") << true;
        QTest::newRow("http on this computer") << QStringLiteral("http://localhost:11434/v1") << false;
        QTest::newRow("http to a loopback address") << QStringLiteral("http://127.0.0.1:8080/v1") << false;
    }

    void theClearTextWarningFollowsTheBaseUrl()
    {
        QFETCH(QString, baseUrl);
        QFETCH(bool, warned);
        TestEnvironment env;
        SettingsHost host(env);
        // isVisible() is false for anything inside a collapsed section, so without this the
        // warning could not be seen in the rows that expect it.
        host.page->diaryAiSection()->setExpanded(true);
        DiaryAiSettingsForm* form = host.page->diaryAiForm();
        // Waits for the form to take over the stored values, so that the fill can't land on top of
        // the address typed below.
        QTRY_VERIFY(form->isFilled());
        QVERIFY(!form->clearTextWarning()->isVisible());
        // The field starts with the preset's address and has to be emptied first. The warning is
        // compared once, after the last key, so what it does for half an address is left open.
        form->baseUrlField()->clear();
        QTest::keyClicks(form->baseUrlField(), baseUrl);
        QCOMPARE(form->clearTextWarning()->isVisible(), warned);
        // The hidden label must not carry the text either, so visibility and wording are both tied
        // to the row's flag.
        QCOMPARE(form->clearTextWarning()->text().contains(QStringLiteral("unencrypted")), warned);
        // Back to the preset's https address: the warning goes.
        form->presetPill(DiaryAiProviderPreset::openAi)->click();
        QCOMPARE(form->baseUrlField()->text(), QStringLiteral("https://api.openai.com/v1/"));
        QVERIFY(!form->clearTextWarning()->isVisible());
    }

    void theDiaryAiFormSavesAndResets()
    {
        TestEnvironment env;
        SettingsHost host(env);
        host.page->diaryAiSection()->setExpanded(true);
        DiaryAiSettingsForm* form = host.page->diaryAiForm();
        QTRY_VERIFY(form->isFilled());
        // Nothing stored: the DashScope form without a key.
        QCOMPARE(form->selectedPreset(), DiaryAiProviderPreset::dashScope);
        QCOMPARE(form->modelField()->text(), QStringLiteral("qwen-plus"));
        QVERIFY(form->apiKeyField()->text().isEmpty());

        // "custom" keeps what is typed; another preset brings its own address and model.
        form->baseUrlField()->setText(QStringLiteral("https://mine.example/"));
        // Picking the custom preset leaves the address as it is; picking OpenAI right after
        // replaces both address and model. The order of the two clicks shows the difference on the
        // same typed address.
        form->presetPill(DiaryAiProviderPreset::custom)->click();
        QCOMPARE(form->baseUrlField()->text(), QStringLiteral("https://mine.example/"));
        form->presetPill(DiaryAiProviderPreset::openAi)->click();
        QCOMPARE(form->modelField()->text(), QStringLiteral("gpt-4.1-mini"));

        // A blank model is saved as the preset's default; Enter in the key field saves.
        form->modelField()->clear();
        QTest::keyClicks(form->apiKeyField(), QStringLiteral("  sk-2 "));
        QTest::keyClick(form->apiKeyField(), Qt::Key_Return);
        // No wait here: saving has to be marked as running by the time Return is handled. The
        // presets are locked meanwhile, so the choice can't change under the running save.
        QVERIFY(form->isSaving());
        QVERIFY(!form->presetPill(DiaryAiProviderPreset::gemini)->isEnabled());
        QTRY_VERIFY(!form->isSaving());
        // The form shows the values as they were saved, not as they were typed, so the fields and
        // the file agree after a save.
        QCOMPARE(form->modelField()->text(), QStringLiteral("gpt-4.1-mini"));
        QCOMPARE(form->apiKeyField()->text(), QStringLiteral("sk-2"));
        QTRY_VERIFY(currentAppSnackBar());
        QCOMPARE(currentAppSnackBar()->message(), QStringLiteral("Diary AI configuration updated."));
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::success);
        currentAppSnackBar()->removeNow();
        // Read through the storage provider and not from the form, which could show the right
        // values without having stored them.
        const DiaryAiProviderConfig stored = await(env.container().read(diaryAiSettingsStorageProvider)->readConfig());
        QCOMPARE(stored.preset(), DiaryAiProviderPreset::openAi);
        QCOMPARE(stored.normalizedApiKey(), std::optional<QString>(QStringLiteral("sk-2")));

        // Reset writes too, so it passes through the same saving state and returns the form to the
        // DashScope defaults.
        form->resetButton()->click();
        QTRY_VERIFY(!form->isSaving());
        QCOMPARE(form->selectedPreset(), DiaryAiProviderPreset::dashScope);
        QCOMPARE(form->modelField()->text(), QStringLiteral("qwen-plus"));
        QVERIFY(form->apiKeyField()->text().isEmpty());
        QTRY_VERIFY(currentAppSnackBar());
        QCOMPARE(currentAppSnackBar()->message(), QStringLiteral("Diary AI configuration reset."));
        currentAppSnackBar()->removeNow();
        // An empty optional is expected, meaning that no key is stored. An optional holding an
        // empty text would not compare equal.
        QCOMPARE(await(env.container().read(diaryAiSettingsStorageProvider)->readConfig()).normalizedApiKey(),
                 std::optional<QString>());
    }

    void withoutSettingsFilesThePageShowsTheDefaults()
    {
        TestEnvironment env;
        SettingsHost host(env);
        // Lets the reads queued by the page finish, so the defaults checked below are the settled
        // result and not what stands there while loading.
        drainStorage(env.container());
        QTRY_VERIFY(host.page->appIdentity()->isNameFilled());
        QStringList titles;
        QList<bool> collapsible;
        for (SettingsSectionCard* card : host.page->sections()) {
            titles.append(card->title());
            collapsible.append(card->isCollapsible());
            // Sections that can't collapse are open from the start, and those that can begin
            // closed. The titles and the flags are collected in page order and compared as lists,
            // so moving a section fails the test as well.
            QCOMPARE(card->isExpanded(), !card->isCollapsible());
        }
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("Theme"), QStringLiteral("Language"), QStringLiteral("Diary list"),
                              QStringLiteral("Password"), QStringLiteral("App identity"), QStringLiteral("Diary AI"),
                              QStringLiteral("Mood library"), QStringLiteral("Migration")}));
        // Three fixed sections come first, followed by five that collapse, matching the eight
        // titles above one by one.
        QCOMPARE(collapsible, (QList<bool>{false, false, false, true, true, true, true, true}));
        QCOMPARE(host.page->themePills().size(), 9);
        QVERIFY(host.page->themePills().first()->isSelected());
        QCOMPARE(host.page->themePills().first()->label(), QStringLiteral("Day Theme (Default)"));
        QCOMPARE(host.page->themePills().first()->iconName(), QStringLiteral("light_mode"));
        // Counted because checking that the first pill is selected doesn't rule out a second
        // selected one.
        QCOMPARE(std::count_if(host.page->themePills().cbegin(), host.page->themePills().cend(),
                               [](KitPill* pill) { return pill->isSelected(); }),
                 1);
        QCOMPARE(host.page->languagePills().first()->label(), QStringLiteral("System"));
        QVERIFY(host.page->languagePills().first()->isSelected());
        QVERIFY(host.page->listMediaTile()->isChecked());
        QCOMPARE(host.page->listMediaTile()->status(), QStringLiteral("On"));
        QCOMPARE(host.page->passcodeSection()->summary(), QStringLiteral("Password：Off"));
        // With no name stored the summary and the name field both show the default app name.
        QCOMPARE(host.page->appIdentitySection()->summary(), QStringLiteral("日记"));
        QCOMPARE(host.page->appIdentity()->nameField()->text(), QStringLiteral("日记"));
        QCOMPARE(host.page->diaryAiSection()->summary(),
                 QStringLiteral("AI analysis: On · Qwen / DashScope · qwen-plus"));
        for (SettingsToggleTile* tile :
             {host.page->aiAnalysisTile(), host.page->emotionalCompanionTile(), host.page->problemSuggestionTile()}) {
            QVERIFY(tile->isChecked());
        }
        QCOMPARE(host.page->migrationSection()->summary(), QStringLiteral("Current data location"));
        // Outside a source project there is no build-icon block.
        QVERIFY(!host.page->appIdentity()->syncBuildIconButton());
        QVERIFY(!host.page->findChild<QWidget*>(QStringLiteral("settings-build-icon-sync")));
    }

    void switchesWriteAtOnceAndComeBackWhenTheWriteFails_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("failure");
        // The object name picks the switch and the file name says where its value is kept. The two
        // list switches share one file and the three AI switches share another. The failure text
        // is the part before the error's own message.
        QTest::newRow("list media") << QStringLiteral("settings-diary-list-media")
                                    << QStringLiteral("diary_list_settings.json")
                                    << QStringLiteral("Diary list media visibility updated.")
                                    << QStringLiteral("Failed to update diary list media visibility: ");
        QTest::newRow("on this day") << QStringLiteral("settings-diary-list-on-this-day")
                                     << QStringLiteral("diary_list_settings.json")
                                     << QStringLiteral("“On this day” setting updated.")
                                     << QStringLiteral("Failed to update the “On this day” setting: ");
        QTest::newRow("ai analysis") << QStringLiteral("settings-ai-analysis")
                                     << QStringLiteral("diary_ai_settings.json")
                                     << QStringLiteral("AI analysis visibility updated.")
                                     << QStringLiteral("Failed to update AI analysis visibility: ");
        QTest::newRow("emotional companion")
            << QStringLiteral("settings-emotional-companion") << QStringLiteral("diary_ai_settings.json")
            << QStringLiteral("Emotional companion visibility updated.")
            << QStringLiteral("Failed to update emotional companion visibility: ");
        QTest::newRow("problem suggestion")
            << QStringLiteral("settings-problem-suggestion") << QStringLiteral("diary_ai_settings.json")
            << QStringLiteral("AI problem suggestion visibility updated.")
            << QStringLiteral("Failed to update AI problem suggestion visibility: ");
    }

    void switchesWriteAtOnceAndComeBackWhenTheWriteFails()
    {
        QFETCH(QString, tile);
        QFETCH(QString, file);
        QFETCH(QString, success);
        QFETCH(QString, failure);
        TestEnvironment env;
        SettingsHost host(env);
        // The rows name switches from different sections, so all of them are opened without asking
        // which one holds the switch.
        for (SettingsSectionCard* card : host.page->sections()) {
            card->setExpanded(true);
        }
        auto* toggle = host.page->findChild<SettingsToggleTile*>(tile);
        QVERIFY(toggle);
        drainStorage(env.container());
        // The switches are on by default. Waiting for that makes sure the click below turns the
        // switch off, which the rest of the test counts on.
        QTRY_VERIFY(toggle->isChecked());

        {
            // Shown at once, and the switch waits while the write runs.
            StorageWorkerGate worker(env.container());
            // The checks after the click don't wait: the new position must show before the write
            // has run, while the switch itself is locked against a second click.
            toggle->toggle()->click();
            QVERIFY(!toggle->isChecked());
            QCOMPARE(toggle->status(), QStringLiteral("Off"));
            QVERIFY(toggle->isBusy());
            QVERIFY(!toggle->toggle()->isEnabled());
        }
        QTRY_COMPARE(toastText(), success);
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::success);
        QVERIFY(!toggle->isBusy());
        // The default is on, so a "false" in the file can come from this click alone. It proves
        // that something was written for the switch without tying the test to the key's name.
        QVERIFY(readFile(QDir(env.dataRoot()).filePath(QStringLiteral("settings/") + file)).contains("false"));
        dismissToast();

        // A folder where the file belongs: neither writing nor removing it works.
        const QString path = QDir(env.dataRoot()).filePath(QStringLiteral("settings/") + file);
        QVERIFY(QFile::remove(path));
        // Order matters: the folder can't be made while the file still has that name. The settings
        // already loaded by the page stay as they are, so just the next write runs into it.
        QVERIFY(QDir().mkpath(path));
        // The switch is off by now, so this click tries to turn it on. When the write fails it has
        // to go back to off, which is why the checks below expect false and not the default.
        toggle->toggle()->click();
        QTRY_VERIFY(toastText().startsWith(failure + QStringLiteral("Exception: ")));
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::error);
        // The old value is back on the switch.
        QTRY_VERIFY(!toggle->isChecked());
        // The tile and the switch inside it are checked apart, because the switch moved by itself
        // on the click and has to be put back too.
        QCOMPARE(toggle->toggle()->isChecked(), false);
        QVERIFY(toggle->toggle()->isEnabled());
        dismissToast();
    }

    void themeAndLanguagePillsChangeTheSettings()
    {
        TestEnvironment env;
        SettingsHost host(env);
        drainStorage(env.container());
        // Found by object name, so the test doesn't depend on the order of the pills or on their
        // translated labels.
        KitPill* night = host.page->findChild<KitPill*>(QStringLiteral("settings-theme-night"));
        QVERIFY(night);
        {
            // Holds the theme write back, so the test can see the new pill selected and the others
            // locked before anything is stored.
            StorageWorkerGate worker(env.container());
            night->click();
            QVERIFY(host.page->isChangingTheme());
            QVERIFY(night->isSelected());
            QVERIFY(!host.page->themePills().first()->isEnabled());
        }
        QTRY_COMPARE(toastText(), QStringLiteral("Theme updated."));
        QVERIFY(!host.page->isChangingTheme());
        QVERIFY(host.page->themePills().first()->isEnabled());
        // Checked in the theme controller's state and in the file below, so the choice holds for
        // the running app and for the next start.
        QCOMPARE(resolveThemePreset(env.container().read(appThemeControllerProvider)->state()),
                 DiaryThemePreset::night);
        QVERIFY(
            readFile(QDir(env.dataRoot()).filePath(QStringLiteral("settings/theme_settings.json"))).contains("night"));
        dismissToast();

        // Told in the language the user read when choosing, and then the page speaks Chinese.
        KitPill* chinese = host.page->findChild<KitPill*>(QStringLiteral("settings-language-chinese"));
        // The toast is expected in English although Chinese was just chosen, since the message
        // keeps to the language in use at the click.
        chinese->click();
        QTRY_COMPARE(toastText(), QStringLiteral("Language updated."));
        QVERIFY(chinese->isSelected());
        // The page stands here without the app around it, so the test passes the new locale on
        // itself. Titles and labels then have to change in place, without the page being rebuilt.
        host.page->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        QCOMPARE(host.page->themeSection()->title(), QStringLiteral("主题"));
        QCOMPARE(host.page->languagePills().first()->label(), QStringLiteral("跟随系统"));
        dismissToast();
        applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight));
    }

    void theMoodDialogKeepsToItsRules_data()
    {
        QTest::addColumn<std::optional<DiaryMood>>("mood");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("label");
        // The two existing moods differ in kind: a built-in one, whose name comes from the
        // translations, and one of the user's own, whose name exists only in its label.
        const DiaryMood neutral = *DiaryMood::byId(QStringLiteral("neutral"));
        const DiaryMood own{QStringLiteral("custom_1"), QStringLiteral("✨"), QStringLiteral("Hopeful")};
        // An empty mood stands for adding a new one. The "closes" flag says whether the input is
        // accepted, and the last column is the label to store; it stays empty in the rejected
        // rows, where it isn't compared. A single space as emoji counts as empty.
        QTest::newRow("new without emoji")
            << std::optional<DiaryMood>() << QStringLiteral("Hopeful") << QStringLiteral(" ") << false << QString();
        QTest::newRow("new without name")
            << std::optional<DiaryMood>() << QStringLiteral("  ") << QStringLiteral("✨") << false << QString();
        // Both texts are trimmed, so " Hopeful " is stored as "Hopeful".
        QTest::newRow("new, trimmed") << std::optional<DiaryMood>() << QStringLiteral(" Hopeful ")
                                      << QStringLiteral(" ✨ ") << true << QStringLiteral("Hopeful");
        QTest::newRow("own mood without name")
            << std::optional(own) << QString() << QStringLiteral("✨") << false << QString();
        QTest::newRow("own mood renamed")
            << std::optional(own) << QStringLiteral("Brave") << QStringLiteral("✨") << true << QStringLiteral("Brave");
        // An unchanged built-in name is stored as an empty label, so the mood goes on following
        // the language. Storing "Neutral" would freeze it in English.
        QTest::newRow("built-in with its built-in name")
            << std::optional(neutral) << QStringLiteral("Neutral") << QStringLiteral("😐") << true << QString();
        // An empty name is accepted here, unlike for an own mood, because a built-in mood has a
        // translated name to fall back on.
        QTest::newRow("built-in without name")
            << std::optional(neutral) << QString() << QStringLiteral("😐") << true << QString();
        // A name that differs from the built-in one is a real rename and is stored as typed.
        QTest::newRow("built-in renamed") << std::optional(neutral) << QStringLiteral("So-so") << QStringLiteral("😐")
                                          << true << QStringLiteral("So-so");
        // The emoji has no such fallback in the dialog, so an empty one is refused for built-in
        // moods too.
        QTest::newRow("built-in without emoji")
            << std::optional(neutral) << QStringLiteral("Neutral") << QString() << false << QString();
    }

    void theMoodDialogKeepsToItsRules()
    {
        QFETCH(std::optional<DiaryMood>, mood);
        QFETCH(QString, name);
        QFETCH(QString, emoji);
        QFETCH(bool, closes);
        QFETCH(QString, label);
        // The rules are tested on the static function, with no dialog open. The last argument is
        // the built-in name in the language shown, which the typed name is compared with.
        const std::optional<DiaryMood> saved = MoodDialog::savedMood(mood, name, emoji, QStringLiteral("Neutral"));
        // No value means that the input was refused and the dialog would stay open.
        QCOMPARE(saved.has_value(), closes);
        if (saved) {
            QCOMPARE(saved->label, label);
            QCOMPARE(saved->emoji, emoji.trimmed());
            // An edited mood keeps its id, so it remains the same mood; a new one leaves here with
            // an empty id.
            QCOMPARE(saved->id, mood ? mood->id : QString());
        }
    }

    void editingTheNeutralMoodKeepsItFollowingTheLanguage()
    {
        TestEnvironment env;
        SettingsHost host(env);
        host.page->moodLibrarySection()->setExpanded(true);
        QWidget* tile = nullptr;
        // The tiles appear once the library has been read, so the search is repeated until it
        // finds one. The inner parentheses mark the assignment as intended.
        QTRY_VERIFY((tile = host.page->findChild<QWidget*>(QStringLiteral("mood-library-item-neutral"))));
        QCOMPARE(host.page->findChild<WrapPanel*>(QStringLiteral("mood-library-wrap"))->items().size(), 5);
        QCOMPARE(tile->findChild<KitPill*>(QStringLiteral("mood-library-badge"))->label(),
                 QStringLiteral("Default mood"));
        tile->findChild<QToolButton*>(QStringLiteral("mood-library-edit-neutral"))->click();
        MoodDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownMoodDialog()));
        QCOMPARE(dialog->title(), QStringLiteral("Edit mood"));
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Neutral"));
        // Just the emoji is changed. The name field still holds the displayed "Neutral", which the
        // save must recognise as the built-in name and not store as a label.
        dialog->emojiField()->setText(QStringLiteral("🫥"));
        QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        QTRY_COMPARE(toastText(), QStringLiteral("Mood updated."));
        dismissToast();
        const QList<DiaryMood> moods = storedMoods(env);
        // Looked up by id in the stored list, so the check doesn't depend on the mood's place in
        // it. The result is used without comparing it with the end, so a lost neutral mood would
        // crash here.
        const auto neutral =
            std::find_if(moods.cbegin(), moods.cend(), [](const DiaryMood& mood) { return mood.id == u"neutral"; });
        QCOMPARE(neutral->label, QString());
        QCOMPARE(neutral->emoji, QStringLiteral("🫥"));
        // The empty label pays off here: the stored mood, edited under an English page, still
        // gives its Chinese name.
        QCOMPARE(DiaryRecordStrings(QLocale(QLocale::Chinese)).moodLabel(*neutral), QStringLiteral("一般"));
    }

    void addingAMoodAndRestoringTheDefaults()
    {
        TestEnvironment env;
        SettingsHost host(env);
        host.page->moodLibrarySection()->setExpanded(true);
        MoodLibrarySettings* library = host.page->moodLibrary();
        // The section's content is ready only after the library has loaded, so the button is
        // waited for before it is clicked.
        QTRY_VERIFY(library->addButton()->isVisible());
        library->addButton()->click();
        MoodDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownMoodDialog()));
        QCOMPARE(dialog->title(), QStringLiteral("Add mood"));
        QVERIFY(dialog->nameField()->text().isEmpty());
        // Without a name the dialog stays.
        dialog->emojiField()->setText(QStringLiteral("✨"));
        dialog->saveButton()->click();
        // The dialog is looked for straight after the refused save. It keeps the emoji already
        // entered, and the test goes on in the same dialog.
        QVERIFY(shownMoodDialog());
        dialog->nameField()->setText(QStringLiteral("Hopeful"));
        dialog->saveButton()->click();
        QTRY_COMPARE(toastText(), QStringLiteral("Mood added."));
        dismissToast();
        // Five built-in moods and the new one make six tiles.
        QTRY_COMPARE(library->tiles()->items().size(), 6);
        QCOMPARE(storedMoods(env).last().label, QStringLiteral("Hopeful"));
        // A new mood gets an id starting with "custom_", and the tile's object name is built from
        // that id. The rest of the id is left unchecked.
        QVERIFY(library->tiles()->items().last()->objectName().startsWith(QStringLiteral("mood-library-item-custom_")));

        // Queued before the click, because restoring asks for confirmation first and the answer
        // must be there when it does.
        host.dialogs->answerConfirmation(true);
        library->restoreButton()->click();
        QTRY_COMPARE(toastText(), QStringLiteral("Default moods restored."));
        QCOMPARE(host.dialogs->confirmationRequests().last().title, QStringLiteral("Restore default moods?"));
        dismissToast();
        QTRY_COMPARE(library->tiles()->items().size(), 5);
        // The count is checked in the store as well as on the page: the added mood is gone and the
        // five defaults remain.
        QCOMPARE(storedMoods(env).size(), 5);
    }

    void theAppNameIsSavedAndReset()
    {
        TestEnvironment env;
        SettingsHost host(env);
        host.page->appIdentitySection()->setExpanded(true);
        AppIdentitySettings* identity = host.page->appIdentity();
        // Setting the name before the stored one has been filled in could have it overwritten, so
        // the test waits for the fill.
        QTRY_VERIFY(identity->isNameFilled());
        identity->nameField()->setText(QStringLiteral("  My Diary "));
        QTest::keyClick(identity->nameField(), Qt::Key_Return);
        QTRY_COMPARE(toastText(), QStringLiteral("App name updated."));
        dismissToast();
        // The spaces around the typed name are dropped on saving, so "  My Diary " becomes "My
        // Diary".
        QCOMPARE(host.page->appIdentitySection()->summary(), QStringLiteral("My Diary"));
        // Only spaces: no name stored, the default shown, the field keeps what was typed.
        identity->nameField()->setText(QStringLiteral("   "));
        identity->saveNameButton()->click();
        QTRY_COMPARE(toastText(), QStringLiteral("App name updated."));
        dismissToast();
        QCOMPARE(host.page->appIdentitySection()->summary(), QStringLiteral("日记"));
        QCOMPARE(identity->nameField()->text(), QStringLiteral("   "));
        // Clearing the name leaves no settings file behind, although the save before it had a name
        // to store. The default is thus kept as the absence of a value.
        QVERIFY(!QFileInfo::exists(QDir(env.dataRoot()).filePath(QStringLiteral("settings/app_settings.json"))));

        // Typed but not saved, to show that a reset replaces what stands in the field too and
        // doesn't just clear the stored name.
        identity->nameField()->setText(QStringLiteral("Typed"));
        identity->resetNameButton()->click();
        QTRY_COMPARE(toastText(), QStringLiteral("App name reset to default."));
        dismissToast();
        QCOMPARE(identity->nameField()->text(), QStringLiteral("日记"));
    }

    void theAppIconIsChosenFromCardsOrAnImage()
    {
        TestEnvironment env;
        SettingsHost host(env);
        host.page->appIdentitySection()->setExpanded(true);
        AppIdentitySettings* identity = host.page->appIdentity();
        // The selected card reflects the stored icon, so the read is finished before the first
        // card is expected to be the chosen one.
        drainStorage(env.container());
        QTRY_VERIFY(identity->iconCards().first()->isSelected());
        QCOMPARE(identity->iconCards().size(), 5);
        QCOMPARE(identity->iconCards()[2]->label(), QStringLiteral("Neon Pulse"));

        QTest::mouseClick(identity->iconCards()[2], Qt::LeftButton);
        // Checked right after the click without waiting. While the change runs the cards are
        // locked, so a second choice can't overtake the first.
        QVERIFY(identity->isChangingIcon());
        QVERIFY(!identity->iconCards()[0]->isEnabled());
        QTRY_COMPARE(toastText(), QStringLiteral("App icon updated and synced to the Windows outer window."));
        dismissToast();
        QVERIFY(identity->iconCards()[2]->isSelected());
        QVERIFY(!identity->iconCards()[0]->isSelected());

        // A cancelled pick says nothing and changes nothing.
        host.dialogs->answerFile(std::nullopt);
        identity->pickIconButton()->click();
        // Waiting for the recorded call proves that the picker was really asked; otherwise the
        // silence checked below would prove nothing.
        QTRY_COMPARE(host.dialogs->pickerCalls().size(), 1);
        QCOMPARE(host.dialogs->pickerCalls().first().filter.extensions,
                 (QStringList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                              QStringLiteral("webp"), QStringLiteral("bmp")}));
        QCoreApplication::processEvents();
        QVERIFY(toastText().isEmpty());
        QVERIFY(identity->iconCards()[2]->isSelected());

        // A picked image makes a custom icon: no card is selected.
        const QString picked = QDir(env.documentsPath()).filePath(QStringLiteral("me.png"));
        // A plain image that isn't square, written as a real PNG so that it can be decoded.
        QImage image(30, 20, QImage::Format_RGBA8888);
        image.fill(Qt::red);
        QVERIFY(image.save(picked));
        host.dialogs->answerFile(picked);
        identity->pickIconButton()->click();
        // This is the same text as after choosing a card. It stands for the second change only
        // because the first toast was dismissed.
        QTRY_COMPARE(toastText(), QStringLiteral("App icon updated and synced to the Windows outer window."));
        dismissToast();
        for (IconOptionCard* card : identity->iconCards()) {
            QVERIFY(!card->isSelected());
        }
        // Not an image: the failure is told and the custom icon stays.
        const QString broken = QDir(env.documentsPath()).filePath(QStringLiteral("broken.png"));
        // The name has an accepted ending but the content is text, so the failure comes from
        // decoding and not from the picker's filter.
        writeFile(broken, "no image");
        host.dialogs->answerFile(broken);
        identity->pickIconButton()->click();
        QTRY_COMPARE(toastText(), QStringLiteral("Failed to save app icon: Exception: Unsupported image format."));
        dismissToast();

        identity->resetIconButton()->click();
        QTRY_COMPARE(toastText(), QStringLiteral("App icon reset to default."));
        dismissToast();
        QVERIFY(identity->iconCards().first()->isSelected());
    }

    void theBuildIconBlockShowsInsideASourceProject()
    {
        TestEnvironment env;
        const QString project = QDir(env.documentsPath()).filePath(QStringLiteral("project"));
        // Lays out a small source project with its build file and an icon in the resources folder.
        // The icon's content is plain text, which makes it easy to recognise when it is copied and
        // put back.
        writeFile(QDir(project).filePath(QStringLiteral("CMakeLists.txt")), "project(quenlow)");
        writeFile(QDir(WindowsBuildIdentityService::resourcesFolder(project)).filePath(QStringLiteral("app_icon.ico")),
                  "original icon");
        // Installed before the host, which is then told not to put its own project-free service in
        // its place.
        env.container().overrideWith(windowsBuildIdentityServiceProvider, [project](ProviderContainer& container) {
            return std::make_shared<WindowsBuildIdentityService>(
                container.read(storageWorkerProvider),
                WindowsBuildIdentityService::SearchStarts{[project] { return project; }, {}});
        });
        SettingsHost host(env, false);
        host.page->appIdentitySection()->setExpanded(true);
        AppIdentitySettings* identity = host.page->appIdentity();
        // Not waited for: the block is already part of the page when the page has been built.
        QVERIFY(identity->syncBuildIconButton());
        QCOMPARE(identity->syncBuildIconButton()->label(), QStringLiteral("Sync as Windows default icon"));
        // Restoring before the first sync has to fail, because the backup it restores from is made
        // by syncing.
        identity->resetBuildIconButton()->click();
        QTRY_COMPARE(toastText(), QStringLiteral("Failed to sync the Windows build icon: Exception: No default Windows "
                                                 "icon backup is available yet."));
        dismissToast();
        // The buttons are locked while an action runs, and a click on a disabled button does
        // nothing, so the next step waits for them.
        QTRY_VERIFY(identity->syncBuildIconButton()->isEnabled());
        identity->syncBuildIconButton()->click();
        QTRY_COMPARE(toastText(),
                     QStringLiteral("The Windows build default icon has been synced. Rebuild or rerun to apply it."));
        dismissToast();
        const QString resources = WindowsBuildIdentityService::resourcesFolder(project);
        // The sync has set the project's own icon aside under a second name before using
        // app_icon.ico for the app's current one.
        QCOMPARE(readFile(QDir(resources).filePath(QStringLiteral("app_icon_default.ico"))),
                 QByteArray("original icon"));
        identity->resetBuildIconButton()->click();
        QTRY_COMPARE(toastText(), QStringLiteral("The Windows build default icon has been restored."));
        dismissToast();
        // The original bytes are back under the name the build uses, copied from the backup.
        QCOMPARE(readFile(QDir(resources).filePath(QStringLiteral("app_icon.ico"))), QByteArray("original icon"));
    }

    void theMigrationToolsOpenOnTop()
    {
        TestEnvironment env;
        SettingsHost host(env);
        auto router = env.container().read(appRouterProvider);
        // Gives the router a page to return to. The last check, canPop(), then shows that the
        // migration page was put on top of the settings and didn't replace them.
        router->go(QStringLiteral("/settings"));
        host.page->migrationSection()->setExpanded(true);
        QCOMPARE(host.page->migrationButton()->label(), QStringLiteral("Open migration tools"));
        QCOMPARE(host.page->migrationButton()->iconName(), QStringLiteral("open_in_new"));
        host.page->migrationButton()->click();
        QCOMPARE(router->location(), QStringLiteral("/migration"));
        QVERIFY(router->canPop());
    }

    void summaryKeepsToItsLines()
    {
        SettingsSummaryLabel label;
        label.setText(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
        // The width fits three short words, so twelve words need at least four lines, more than
        // the two allowed at first.
        const int width = label.fontMetrics().horizontalAdvance(QStringLiteral("one two three "));
        QStringList lines = label.visibleLines(width);
        // Two lines is the label's default limit. The text that doesn't fit is cut, and the
        // ellipsis at the end of the last line tells so.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        label.setMaxLines(4);
        lines = label.visibleLines(width);
        QCOMPARE(lines.size(), 4);
        // The height follows the lines actually used, here four times the line spacing, which is
        // what a layout asks for.
        QCOMPARE(label.heightForWidth(width), 4 * label.fontMetrics().lineSpacing());
        label.setText(QStringLiteral("Password：On"));
        QCOMPARE(label.visibleLines(1000), QStringList{QStringLiteral("Password：On")});
        // Text made of spaces gives no lines at all, not one empty line.
        label.setText(QStringLiteral("   "));
        QVERIFY(label.visibleLines(1000).isEmpty());
    }

    void aPasscodeSetInTheRunningAppLocksTheNextStart()
    {
        TestEnvironment env;
        {
            // The block ends the first app before the container is replaced below, since the app
            // works on that container.
            DiaryApp app(env.container());
            app.show();
            auto router = env.container().read(appRouterProvider);
            router->go(QStringLiteral("/settings"));
            // The settings page sits two layers deep in the outlet: the window identity wrapper
            // holds the lock gate, and the gate holds the page. A change in that nesting has to be
            // followed here and in the second start.
            auto* gate = qobject_cast<AppStartupLockGate*>(
                qobject_cast<WindowIdentitySync*>(app.outlet()->currentPage())->child());
            // The lock state is loaded first, so the gate may not be open at once; with no
            // passcode stored it opens by itself.
            QTRY_VERIFY(!gate->isLocked());
            auto* page = qobject_cast<SettingsPage*>(gate->child());
            QVERIFY(page);
            page->passcodeSection()->setExpanded(true);
            auto* set = page->findChild<KitActionButton*>(QStringLiteral("settings-set-passcode-button"));
            QTRY_VERIFY(set->isVisible());
            QTest::mouseClick(set, Qt::LeftButton);
            PasscodeDialog* dialog = shownPasscodeDialog();
            QVERIFY(dialog);
            fillAndSubmit(dialog, {}, QStringLiteral("tomorrow"));
            QTRY_VERIFY(currentAppSnackBar());
            QCOMPARE(currentAppSnackBar()->message(), QStringLiteral("Password saved."));
            currentAppSnackBar()->removeNow();
            // Usable until the restart.
            QCoreApplication::processEvents();
            QVERIFY(!gate->isLocked());
            QVERIFY(page->isVisible());
            // Finishes the outstanding storage work, so the second start reads complete files.
            env.container().read(storageWorkerProvider)->drain();
        }
        // The new container knows nothing of the first run's unlocked session, while the files in
        // the data folder remain. This stands in for closing and reopening the app.
        env.restartContainer();
        DiaryApp app(env.container());
        app.show();
        auto* gate =
            qobject_cast<AppStartupLockGate*>(qobject_cast<WindowIdentitySync*>(app.outlet()->currentPage())->child());
        // The gate decides after reading the stored passcode, so the lock screen is waited for.
        QTRY_COMPARE(gate->overlayIdentity(), QStringLiteral("lock-overlay:StartupLockScreen"));
    }
};

QTEST_MAIN(TestSettingsPage)
#include "tst_settings_page.moc"
