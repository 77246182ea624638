#include "app/app.h"
#include "app/kit/kit_dialog.h"
#include "app/kit/kit_pressable.h"
#include "app/modal_dialogs.h"
#include "app/router.h"
#include "app/router_outlet.h"
#include "app/startup_lock_gate.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "app/themed_snackbar.h"
#include "app/window_identity.h"
#include "features/diary/presentation/pages/settings_page.h"
#include "features/diary/presentation/pages/startup_lock_screen.h"
#include "features/diary/presentation/views/diary_ai_settings_form.h"
#include "features/diary/presentation/views/passcode_dialog.h"
#include "features/diary/presentation/views/passcode_fields.h"
#include "features/diary/services/diary_ai_settings.h"
#include "features/diary/services/password_settings.h"
#include "support/fake_modal_dialogs.h"
#include "support/passcode_test_support.h"
#include "support/storage_worker_gate.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace testing;

namespace {

/// The settings page in a shown window, with confirmations answered by the test.
struct SettingsHost {
    explicit SettingsHost(TestEnvironment& env)
        : dialogs(std::make_shared<FakeModalDialogs>())
    {
        env.container().overrideWithValue<ModalDialogs>(modalDialogsProvider, dialogs);
        page = new SettingsPage(env.container());
        page->resize(900, 700);
        page->show();
    }
    ~SettingsHost() { delete page; }

    /// Opens the password section and waits for the passcode state.
    bool expandPasscodeSection()
    {
        section()->setExpanded(true);
        return QTest::qWaitFor([this] { return setButton()->isVisible() || changeButton()->isVisible(); });
    }

    KitActionButton* button(const QString& name) const { return page->findChild<KitActionButton*>(name); }
    KitActionButton* setButton() const { return button(QStringLiteral("settings-set-passcode-button")); }
    KitActionButton* changeButton() const { return button(QStringLiteral("settings-change-passcode-button")); }
    KitActionButton* disableButton() const { return button(QStringLiteral("settings-disable-passcode-button")); }
    SettingsSectionCard* section() const { return page->passcodeSection(); }

    std::shared_ptr<FakeModalDialogs> dialogs;
    SettingsPage* page = nullptr;
};

void fillAndSubmit(PasscodeDialog* dialog, const QString& current, const QString& passcode)
{
    if (dialog->currentField()) {
        QTest::keyClicks(dialog->currentField(), current);
    }
    QTest::keyClicks(dialog->newField(), passcode);
    QTest::keyClicks(dialog->confirmField(), passcode);
    QTest::keyClick(dialog->confirmField(), Qt::Key_Return);
}

} // namespace

class TestSettingsPage final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight)); }

    void withoutAFileThePasscodeIsOff()
    {
        TestEnvironment env;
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
        auto* loading = host.page->findChild<QWidget*>(QStringLiteral("settings-passcode-loading"));
        QVERIFY(loading->isVisible());
        QVERIFY(!host.setButton()->isVisible());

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
        PasscodeDialog* dialog = shownPasscodeDialog();
        QVERIFY(dialog);
        QVERIFY(!dialog->isChange());
        fillAndSubmit(dialog, {}, QStringLiteral("first"));
        QTRY_VERIFY(currentAppSnackBar());
        QCOMPARE(currentAppSnackBar()->message(), QStringLiteral("Password saved."));
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::success);
        QTRY_VERIFY(host.changeButton()->isVisible());
        QVERIFY(!host.setButton()->isVisible());
        QCOMPARE(host.changeButton()->label(), QStringLiteral("Change password"));
        QCOMPARE(host.changeButton()->iconName(), QStringLiteral("edit"));
        QVERIFY(host.disableButton()->isVisible());
        QCOMPARE(host.disableButton()->variant(), KitActionButtonVariant::outline);
        QCOMPARE(host.section()->summary(), QStringLiteral("Password：On"));
        QVERIFY(verifyPassword(QStringLiteral("first"), PasswordSettingsStorage(env.documents()).read()));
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
        QTRY_VERIFY(!shownPasscodeDialog());
        QCoreApplication::processEvents();
        QVERIFY(!currentAppSnackBar());
    }

    void turningThePasscodeOff()
    {
        TestEnvironment env;
        storePasscode(env, QStringLiteral("secret"));
        SettingsHost host(env);
        QVERIFY(host.expandPasscodeSection());
        auto session = env.container().read(startupUnlockSessionControllerProvider);
        QCOMPARE(await(session->future()), false);

        // Declined: nothing changes.
        host.dialogs->answerConfirmation(false);
        QTest::mouseClick(host.disableButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(host.dialogs->confirmationRequests(),
                 (QList<KitConfirmationRequest>{{QStringLiteral("Turn off the startup password?"),
                                                 QStringLiteral("After turning it off, the app will no longer "
                                                                "require unlocking on startup."),
                                                 QStringLiteral("Turn off password"), QStringLiteral("Cancel")}}));
        QVERIFY(PasswordSettingsStorage(env.documents()).read().hasPassword());
        QVERIFY(!currentAppSnackBar());

        host.dialogs->answerConfirmation(true);
        {
            StorageWorkerGate worker(env.container());
            QTest::mouseClick(host.disableButton(), Qt::LeftButton);
            QTRY_VERIFY(host.page->isDisablingPasscode());
            QVERIFY(host.disableButton()->isLoading());
            QVERIFY(!host.changeButton()->isEnabled());
        }
        QTRY_VERIFY(currentAppSnackBar());
        QCOMPARE(currentAppSnackBar()->message(), QStringLiteral("Password turned off."));
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::success);
        QCOMPARE(readFile(passcodeFile(env)), QByteArray("{\n  \"enabled\": false\n}"));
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
        QVERIFY(blockSettingsFolder(env));

        host.dialogs->answerConfirmation(true);
        QTest::mouseClick(host.disableButton(), Qt::LeftButton);
        QTRY_VERIFY(currentAppSnackBar());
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
        QVERIFY(QDir().mkpath(passcodeFile(env)));
        SettingsHost host(env);
        host.section()->setExpanded(true);
        auto* error = host.page->findChild<QLabel*>(QStringLiteral("settings-passcode-state-error"));
        QTRY_VERIFY(error->isVisible());
        QVERIFY2(error->text().startsWith(QStringLiteral("Failed to initialize the password state: Exception: ")),
                 qPrintable(error->text()));
        QVERIFY(!host.setButton()->isVisible());
        QCOMPARE(host.section()->summary(), QStringLiteral("Password：Off"));
    }

    void theDiaryAiFormIsFilledOnceFromTheStoredConfiguration()
    {
        TestEnvironment env;
        auto config = env.container().read(diaryAiConfigControllerProvider);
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
        QVERIFY(!form->apiKeyField()->isTextVisible());
        QTRY_COMPARE(host.page->diaryAiSection()->summary(), QStringLiteral("AI analysis: On · OpenAI · m-1"));

        // A later change of the stored value leaves what the user is typing alone.
        QTest::keyClicks(form->modelField(), QStringLiteral("-typed"));
        await(config->save(DiaryAiProviderConfig{QStringLiteral("gemini"), QString(), QString(), std::nullopt}));
        QCOMPARE(form->modelField()->text(), QStringLiteral("m-1-typed"));
        QCOMPARE(form->selectedPreset(), DiaryAiProviderPreset::openAi);
        QTRY_VERIFY(host.page->diaryAiSection()->summary().contains(QStringLiteral("Gemini")));
    }

    void theClearTextWarningFollowsTheBaseUrl_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<bool>("warned");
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
        host.page->diaryAiSection()->setExpanded(true);
        DiaryAiSettingsForm* form = host.page->diaryAiForm();
        QTRY_VERIFY(form->isFilled());
        QVERIFY(!form->clearTextWarning()->isVisible());
        form->baseUrlField()->clear();
        QTest::keyClicks(form->baseUrlField(), baseUrl);
        QCOMPARE(form->clearTextWarning()->isVisible(), warned);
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
        form->presetPill(DiaryAiProviderPreset::custom)->click();
        QCOMPARE(form->baseUrlField()->text(), QStringLiteral("https://mine.example/"));
        form->presetPill(DiaryAiProviderPreset::openAi)->click();
        QCOMPARE(form->modelField()->text(), QStringLiteral("gpt-4.1-mini"));

        // A blank model is saved as the preset's default; Enter in the key field saves.
        form->modelField()->clear();
        QTest::keyClicks(form->apiKeyField(), QStringLiteral("  sk-2 "));
        QTest::keyClick(form->apiKeyField(), Qt::Key_Return);
        QVERIFY(form->isSaving());
        QVERIFY(!form->presetPill(DiaryAiProviderPreset::gemini)->isEnabled());
        QTRY_VERIFY(!form->isSaving());
        QCOMPARE(form->modelField()->text(), QStringLiteral("gpt-4.1-mini"));
        QCOMPARE(form->apiKeyField()->text(), QStringLiteral("sk-2"));
        QTRY_VERIFY(currentAppSnackBar());
        QCOMPARE(currentAppSnackBar()->message(), QStringLiteral("Diary AI configuration updated."));
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::success);
        currentAppSnackBar()->removeNow();
        const DiaryAiProviderConfig stored = await(env.container().read(diaryAiSettingsStorageProvider)->readConfig());
        QCOMPARE(stored.preset(), DiaryAiProviderPreset::openAi);
        QCOMPARE(stored.normalizedApiKey(), std::optional<QString>(QStringLiteral("sk-2")));

        form->resetButton()->click();
        QTRY_VERIFY(!form->isSaving());
        QCOMPARE(form->selectedPreset(), DiaryAiProviderPreset::dashScope);
        QCOMPARE(form->modelField()->text(), QStringLiteral("qwen-plus"));
        QVERIFY(form->apiKeyField()->text().isEmpty());
        QTRY_VERIFY(currentAppSnackBar());
        QCOMPARE(currentAppSnackBar()->message(), QStringLiteral("Diary AI configuration reset."));
        currentAppSnackBar()->removeNow();
        QCOMPARE(await(env.container().read(diaryAiSettingsStorageProvider)->readConfig()).normalizedApiKey(),
                 std::optional<QString>());
    }

    void summaryKeepsToItsLines()
    {
        SettingsSummaryLabel label;
        label.setText(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
        const int width = label.fontMetrics().horizontalAdvance(QStringLiteral("one two three "));
        QStringList lines = label.visibleLines(width);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        label.setMaxLines(4);
        lines = label.visibleLines(width);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(label.heightForWidth(width), 4 * label.fontMetrics().lineSpacing());
        label.setText(QStringLiteral("Password：On"));
        QCOMPARE(label.visibleLines(1000), QStringList{QStringLiteral("Password：On")});
        label.setText(QStringLiteral("   "));
        QVERIFY(label.visibleLines(1000).isEmpty());
    }

    void aPasscodeSetInTheRunningAppLocksTheNextStart()
    {
        TestEnvironment env;
        {
            DiaryApp app(env.container());
            app.show();
            auto router = env.container().read(appRouterProvider);
            router->go(QStringLiteral("/settings"));
            auto* gate = qobject_cast<AppStartupLockGate*>(
                qobject_cast<WindowIdentitySync*>(app.outlet()->currentPage())->child());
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
            env.container().read(storageWorkerProvider)->drain();
        }
        env.restartContainer();
        DiaryApp app(env.container());
        app.show();
        auto* gate =
            qobject_cast<AppStartupLockGate*>(qobject_cast<WindowIdentitySync*>(app.outlet()->currentPage())->child());
        QTRY_COMPARE(gate->overlayIdentity(), QStringLiteral("lock-overlay:StartupLockScreen"));
    }
};

QTEST_MAIN(TestSettingsPage)
#include "tst_settings_page.moc"
