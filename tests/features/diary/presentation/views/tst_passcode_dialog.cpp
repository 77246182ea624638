/*
 * Drives the passcode dialog with real key presses and clicks, over a shown window and an
 * environment of its own for each case. DialogHost loads the passcode settings and the unlock
 * session, opens the dialog and keeps the future that carries its answer: true once a passcode is
 * saved, false when the dialog is dismissed. Outcomes are checked on three sides: the dialog's
 * texts and state, that future, and the passcode file. A stored passcode or a blocked folder has
 * to be arranged at the right moment relative to creating the host, because the host loads the
 * settings in its constructor.
 */
#include "app/kit/kit_pressable.h"
#include "app/startup_lock_gate.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "features/diary/presentation/pages/startup_lock_screen.h"
#include "features/diary/presentation/views/passcode_dialog.h"
#include "features/diary/presentation/views/passcode_fields.h"
#include "features/diary/services/password_settings.h"
#include "support/passcode_test_support.h"
#include "support/storage_worker_gate.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

using namespace testing;

namespace {

// Reads through a newly made storage object instead of the container's controller, so the checks
// see what was saved and not what the controller holds in memory.
PasswordSettingsState storedState(const TestEnvironment& env)
{
    return PasswordSettingsStorage(env.documents()).read();
}

/// A shown window to open the dialog over, and the container's holders loaded.
struct DialogHost {
    // Waits for both holders to finish loading, so a passcode that a test wants to find already
    // set must be stored before the host is made.
    explicit DialogHost(TestEnvironment& env)
        : env(env)
    {
        window.resize(900, 700);
        window.show();
        await(env.container().read(passwordSettingsControllerProvider)->future());
        await(env.container().read(startupUnlockSessionControllerProvider)->future());
    }

    /// Opens the dialog and waits until it is on screen.
    PasscodeDialog* open(bool isChange)
    {
        // The call hands back only the future, so the dialog itself has to be looked up
        // afterwards. The result is null when no dialog is found or it is not exposed in time,
        // which is why callers verify the pointer before using it.
        answer = showPasscodeDialog(env.container(), &window, isChange);
        PasscodeDialog* dialog = shownPasscodeDialog();
        return dialog && QTest::qWaitForWindowExposed(dialog) ? dialog : nullptr;
    }

    // Held by reference: the environment must be declared before the host so that it is destroyed
    // after it.
    TestEnvironment& env;
    // The dialog opens over this window, and destroying the window is one of the ways to dismiss
    // it.
    QWidget window;
    // Replaced at each open(), so it belongs to the dialog opened last.
    QFuture<bool> answer;
};

} // namespace

class TestPasscodeDialog final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The error colour check later
    // compares against the theme applied here.
    void init() { applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight)); }

    void settingAFirstPasscode()
    {
        TestEnvironment env;
        DialogHost host(env);
        PasscodeDialog* dialog = host.open(false);
        QVERIFY(dialog);
        // Returned at once: nothing waits on a modal loop.
        QVERIFY(!host.answer.isFinished());
        QVERIFY(dialog->isModal());
        // The dialog covers the whole window; what is limited to 560 in width is the card inside
        // it.
        QCOMPARE(dialog->geometry(), host.window.geometry());
        QCOMPARE(dialog->title(), QStringLiteral("Set password"));
        QCOMPARE(dialog->submitButton()->label(), QStringLiteral("Set password"));
        QCOMPARE(dialog->submitButton()->objectName(), QStringLiteral("settings-passcode-dialog-submit"));
        QCOMPARE(dialog->cancelButton()->label(), QStringLiteral("Cancel"));
        // With no passcode to replace there is no current field at all, rather than a hidden one:
        // the accessor is null and no child bears the name.
        QVERIFY(!dialog->currentField());
        QVERIFY(!dialog->findChild<QWidget*>(QStringLiteral("settings-passcode-current")));
        QCOMPARE(dialog->newField()->objectName(), QStringLiteral("settings-passcode-new"));
        QCOMPARE(dialog->confirmField()->objectName(), QStringLiteral("settings-passcode-confirm"));
        QCOMPARE(dialog->newField()->placeholderText(), QStringLiteral("New password · Enter password"));
        QCOMPARE(dialog->confirmField()->placeholderText(), QStringLiteral("Confirm password · Enter password"));
        QCOMPARE(dialog->focusWidget(), dialog->newField());
        QVERIFY(dialog->card()->width() <= 560);

        // Enter moves on from the new passcode, and submits from the confirmation.
        QTest::keyClicks(dialog->newField(), QStringLiteral(" my pass "));
        QTest::keyClick(dialog->newField(), Qt::Key_Return);
        QCOMPARE(dialog->focusWidget(), dialog->confirmField());
        QVERIFY(!host.answer.isFinished());
        QTest::keyClicks(dialog->confirmField(), QStringLiteral(" my pass "));
        QTest::keyClick(dialog->confirmField(), Qt::Key_Return);
        // The save goes through the storage worker, so the answer is polled for and not read right
        // after the key press.
        QTRY_VERIFY(host.answer.isFinished());
        QCOMPARE(host.answer.result(), true);

        // Stored with the spaces, as typed; the running app is not locked.
        const PasswordSettingsState stored = storedState(env);
        // Both checks are needed: the first shows the typed text is accepted, the second would
        // fail if the spaces had been trimmed before saving.
        QVERIFY(verifyPassword(QStringLiteral(" my pass "), stored));
        QVERIFY(!verifyPassword(QStringLiteral("my pass"), stored));
        QCOMPARE(*env.container().read(startupUnlockSessionControllerProvider)->state().value(), true);
        QTRY_VERIFY(!shownPasscodeDialog());
    }

    void changingThePasscode()
    {
        TestEnvironment env;
        // Must come before the host, which loads the settings. The session then starts at false,
        // meaning locked, so the true at the end can only come from the change.
        storePasscode(env, QStringLiteral("old"));
        DialogHost host(env);
        auto session = env.container().read(startupUnlockSessionControllerProvider);
        QCOMPARE(*session->state().value(), false);
        PasscodeDialog* dialog = host.open(true);
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Change password"));
        QCOMPARE(dialog->submitButton()->label(), QStringLiteral("Change password"));
        QVERIFY(dialog->currentField());
        QCOMPARE(dialog->currentField()->objectName(), QStringLiteral("settings-passcode-current"));
        QCOMPARE(dialog->currentField()->placeholderText(), QStringLiteral("Current password · Enter password"));
        // The current passcode is asked first.
        QCOMPARE(dialog->focusWidget(), dialog->currentField());
        QTest::keyClicks(dialog->currentField(), QStringLiteral("old"));
        // Enter in the current field only moves the focus on; the unfinished answer below shows
        // that it did not submit.
        QTest::keyClick(dialog->currentField(), Qt::Key_Return);
        QCOMPARE(dialog->focusWidget(), dialog->newField());
        QVERIFY(!host.answer.isFinished());
        QTest::keyClicks(dialog->newField(), QStringLiteral("new"));
        QTest::keyClicks(dialog->confirmField(), QStringLiteral("new"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(host.answer.isFinished());
        QCOMPARE(host.answer.result(), true);
        QVERIFY(verifyPassword(QStringLiteral("new"), storedState(env)));
        // Saving a passcode keeps the running app unlocked.
        QCOMPARE(*session->state().value(), true);
    }

    void aWrongCurrentPasscodeLeavesTheFileAlone()
    {
        TestEnvironment env;
        storePasscode(env, QStringLiteral("old"));
        // Kept as raw bytes, so that even a rewrite with the same meaning would be noticed.
        const QByteArray before = readFile(passcodeFile(env));
        DialogHost host(env);
        PasscodeDialog* dialog = host.open(true);
        QVERIFY(dialog);
        // Differs from the stored "old" only in case, so the comparison must be exact.
        QTest::keyClicks(dialog->currentField(), QStringLiteral("Old"));
        QTest::keyClicks(dialog->newField(), QStringLiteral("new"));
        QTest::keyClicks(dialog->confirmField(), QStringLiteral("new"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        // This error is polled for, whereas the empty and mismatch errors in the next test are
        // read directly after the click.
        QTRY_COMPARE(dialog->errorText(), QStringLiteral("Current password is incorrect."));
        QVERIFY(!dialog->isBusy());
        QVERIFY(dialog->submitButton()->isEnabled());
        QVERIFY(dialog->cancelButton()->isEnabled());
        QVERIFY(dialog->isVisible());
        QVERIFY(!host.answer.isFinished());
        // All three texts stay, so the user can correct the one wrong field without typing the
        // others again.
        QCOMPARE(dialog->currentField()->text(), QStringLiteral("Old"));
        QCOMPARE(dialog->newField()->text(), QStringLiteral("new"));
        QCOMPARE(dialog->confirmField()->text(), QStringLiteral("new"));
        QCOMPARE(readFile(passcodeFile(env)), before);
        auto* error = dialog->findChild<QLabel*>(QStringLiteral("settings-passcode-error"));
        QVERIFY(error->isVisible());
        // Compared with the applied theme's colour, not a fixed value, so a change of palette does
        // not break the test.
        QCOMPARE(error->palette().color(QPalette::WindowText), appliedDiaryTheme().scheme.error);

        // Typing in any field takes the error away; the right passcode then goes through.
        QTest::keyClick(dialog->currentField(), Qt::Key_Backspace);
        QVERIFY(dialog->errorText().isEmpty());
        QVERIFY(!error->isVisible());
        // The backspace left "Ol" in the field; setText replaces that, and the new passcode and
        // its confirmation are still filled in.
        dialog->currentField()->setText(QStringLiteral("old"));
        QTest::keyClick(dialog->confirmField(), Qt::Key_Return);
        QTRY_VERIFY(host.answer.isFinished());
        QCOMPARE(host.answer.result(), true);
        QVERIFY(verifyPassword(QStringLiteral("new"), storedState(env)));
    }

    // Values in a row follow the order of the columns. A field counts as empty when it holds
    // nothing but spaces, and only non-blank passcodes are compared with each other.
    void fieldsAreCheckedBeforeAnythingIsSaved_data()
    {
        QTest::addColumn<bool>("isChange");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("passcode");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("error");
        const QString empty = QStringLiteral("Password cannot be empty.");
        const QString mismatch = QStringLiteral("The two passwords do not match.");
        QTest::newRow("nothing typed") << false << QString() << QString() << QString() << empty;
        QTest::newRow("blank new") << false << QString() << QString() << QStringLiteral("a") << empty;
        QTest::newRow("spaces only") << false << QString() << QStringLiteral("  ") << QStringLiteral("  ") << empty;
        QTest::newRow("blank confirmation") << false << QString() << QStringLiteral("a") << QString() << empty;
        QTest::newRow("blank current") << true << QStringLiteral(" ") << QStringLiteral("a") << QStringLiteral("a")
                                       << empty;
        // "a" and " " differ as well, yet the empty message is expected, so the blank check has to
        // come before the comparison.
        QTest::newRow("blank before mismatch")
            << false << QString() << QStringLiteral("a") << QStringLiteral(" ") << empty;
        QTest::newRow("case differs") << false << QString() << QStringLiteral("Secret") << QStringLiteral("secret")
                                      << mismatch;
        // The current passcode is right here, leaving the trailing space as the only fault: "a"
        // and "a " must not be treated as equal.
        QTest::newRow("space differs") << true << QStringLiteral("old") << QStringLiteral("a") << QStringLiteral("a ")
                                       << mismatch;
    }

    void fieldsAreCheckedBeforeAnythingIsSaved()
    {
        QFETCH(bool, isChange);
        QFETCH(QString, current);
        QFETCH(QString, passcode);
        QFETCH(QString, confirmation);
        QFETCH(QString, error);
        TestEnvironment env;
        if (isChange) {
            // Only the change rows start with a passcode file, which is why the last check expects
            // the file to exist exactly when isChange is true.
            storePasscode(env, QStringLiteral("old"));
        }
        const QByteArray before = readFile(passcodeFile(env));
        DialogHost host(env);
        PasscodeDialog* dialog = host.open(isChange);
        QVERIFY(dialog);
        if (isChange) {
            QTest::keyClicks(dialog->currentField(), current);
        }
        QTest::keyClicks(dialog->newField(), passcode);
        QTest::keyClicks(dialog->confirmField(), confirmation);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        // Read without polling: these checks need no storage, so the message must be there when
        // the click returns.
        QCOMPARE(dialog->errorText(), error);
        QVERIFY(!dialog->isBusy());
        // Submitted after the click, so a save queued by mistake gets its turn on the worker
        // before the file is compared.
        await(env.container().read(storageWorkerProvider)->submit([] { return true; }));
        QVERIFY(dialog->isVisible());
        QVERIFY(!host.answer.isFinished());
        QCOMPARE(dialog->newField()->text(), passcode);
        QCOMPARE(dialog->confirmField()->text(), confirmation);
        QCOMPARE(readFile(passcodeFile(env)), before);
        QCOMPARE(QFile::exists(passcodeFile(env)), isChange);
    }

    void aFailedWriteShowsTheFailureAndStaysOpen()
    {
        TestEnvironment env;
        DialogHost host(env);
        // Blocked only after the host has loaded, so that loading succeeds and the write is what
        // fails.
        QVERIFY(blockSettingsFolder(env));
        PasscodeDialog* dialog = host.open(false);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->newField(), QStringLiteral("abc"));
        QTest::keyClicks(dialog->confirmField(), QStringLiteral("abc"));
        // Key_Enter is the keypad's key; the other cases press Key_Return. Both must submit.
        QTest::keyClick(dialog->confirmField(), Qt::Key_Enter);
        QTRY_VERIFY(!dialog->errorText().isEmpty());
        // Only the fixed beginning is compared, as the rest is the text of the failure itself; the
        // whole message is printed if the check fails.
        QVERIFY2(dialog->errorText().startsWith(QStringLiteral("Failed to save the password: Exception: ")),
                 qPrintable(dialog->errorText()));
        QVERIFY(!dialog->isBusy());
        QVERIFY(dialog->isVisible());
        QVERIFY(!host.answer.isFinished());
        QCOMPARE(dialog->newField()->text(), QStringLiteral("abc"));
        // The previous state is in force again.
        QVERIFY(!env.container().read(passwordSettingsControllerProvider)->state().value()->hasPassword());
        // Cancel must work again after a failure. The answer was still open until now, so a failed
        // save does not count as a dismissal.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(host.answer.isFinished());
        QCOMPARE(host.answer.result(), false);
    }

    void whileSavingBothActionsWait()
    {
        TestEnvironment env;
        DialogHost host(env);
        PasscodeDialog* dialog = host.open(false);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->newField(), QStringLiteral("abc"));
        QTest::keyClicks(dialog->confirmField(), QStringLiteral("abc"));
        {
            // Holds the worker while this block runs, so the save cannot finish and the busy state
            // can be examined. The closing brace releases it; without the inner block the wait for
            // the answer below would time out.
            StorageWorkerGate worker(env.container());
            QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
            QVERIFY(dialog->isBusy());
            QVERIFY(dialog->submitButton()->isLoading());
            QVERIFY(dialog->submitButton()->spinnerInPlaceOfLabel());
            QVERIFY(!dialog->submitButton()->isEnabled());
            QVERIFY(!dialog->cancelButton()->isEnabled());
            // Neither a second submission nor Escape gets through.
            QTest::keyClick(dialog->confirmField(), Qt::Key_Return);
            QTest::keyClick(dialog, Qt::Key_Escape);
            // Called directly as well, so the refusal must sit in reject() itself and not only in
            // the key handling.
            dialog->reject();
            // Lets a close that was merely posted take effect before the dialog is checked for
            // still being visible.
            QCoreApplication::processEvents();
            QVERIFY(dialog->isVisible());
            QVERIFY(!host.answer.isFinished());
        }
        QTRY_VERIFY(host.answer.isFinished());
        QCOMPARE(host.answer.result(), true);
        QVERIFY(verifyPassword(QStringLiteral("abc"), storedState(env)));
    }

    // The strings select the branch in the test below. "window" has no branch of its own: it falls
    // to the final else, as would a misspelt value.
    void cancellingSavesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << QStringLiteral("cancel");
        QTest::newRow("escape") << QStringLiteral("escape");
        QTest::newRow("close") << QStringLiteral("close");
        QTest::newRow("window gone") << QStringLiteral("window");
    }

    void cancellingSavesNothing()
    {
        QFETCH(QString, how);
        TestEnvironment env;
        // Held by pointer so that the last row can destroy the host, and its window with it, in
        // the middle of the test.
        auto host = std::make_unique<DialogHost>(env);
        // QPointer turns null when the object is deleted, which lets the test tell a deleted
        // dialog from one that is only hidden.
        QPointer<PasscodeDialog> dialog = host->open(false);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->newField(), QStringLiteral("abc"));
        QTest::keyClicks(dialog->confirmField(), QStringLiteral("abc"));
        // A copy shares the same result and outlives the host; host->answer could not be read
        // after the reset below.
        QFuture<bool> answer = host->answer;
        if (how == u"cancel") {
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        } else if (how == u"escape") {
            QTest::keyClick(dialog->newField(), Qt::Key_Escape);
        } else if (how == u"close") {
            dialog->close();
        } else {
            // Destroying the window must still finish the answer with false, or whoever waits on
            // it would wait forever.
            host.reset();
        }
        QTRY_VERIFY(answer.isFinished());
        QCOMPARE(answer.result(), false);
        QTRY_VERIFY(dialog.isNull());
        // Both fields held the same valid passcode, so a submission would have created this file.
        QVERIFY(!QFile::exists(passcodeFile(env)));
    }

    void eachFieldHasItsOwnEye()
    {
        TestEnvironment env;
        storePasscode(env, QStringLiteral("old"));
        DialogHost host(env);
        PasscodeDialog* dialog = host.open(true);
        QVERIFY(dialog);
        const QList<PasswordDialogField*> fields{dialog->currentField(), dialog->newField(), dialog->confirmField()};
        for (PasswordDialogField* field : fields) {
            QCOMPARE(field->echoMode(), QLineEdit::Password);
            QVERIFY(field->visibilityButton() && field->visibilityButton()->isVisible());
        }
        // Two clicks on one eye show and then hide that field; the neighbours are compared in
        // between to prove that the fields share no state.
        QTest::mouseClick(dialog->newField()->visibilityButton(), Qt::LeftButton);
        QCOMPARE(dialog->newField()->echoMode(), QLineEdit::Normal);
        QCOMPARE(dialog->currentField()->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog->confirmField()->echoMode(), QLineEdit::Password);
        QTest::mouseClick(dialog->newField()->visibilityButton(), Qt::LeftButton);
        QCOMPARE(dialog->newField()->echoMode(), QLineEdit::Password);
        // Dismisses the dialog and waits for its answer, so nothing is pending when the host and
        // environment are destroyed.
        dialog->reject();
        QTRY_VERIFY(host.answer.isFinished());
    }

    void textsFollowTheLanguage()
    {
        TestEnvironment env;
        DialogHost host(env);
        // A dialog is a window of its own: it speaks the application's language, as the root sets it.
        const QLocale previous;
        // The default is put back right after opening and before the first check, because a
        // failing QVERIFY returns from the function and would leave the later tests running in
        // Chinese.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        // No passcode is stored here, so the current field appears because of the flag alone.
        PasscodeDialog* dialog = host.open(true);
        QLocale::setDefault(previous);
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("修改密码"));
        QCOMPARE(dialog->cancelButton()->label(), QStringLiteral("取消"));
        QCOMPARE(dialog->currentField()->placeholderText(), QStringLiteral("当前密码 · 输入密码"));
        QCOMPARE(dialog->newField()->placeholderText(), QStringLiteral("新密码 · 输入密码"));
        QCOMPARE(dialog->confirmField()->placeholderText(), QStringLiteral("确认密码 · 输入密码"));
        // The default locale has been restored by now, yet the message must be Chinese: the dialog
        // keeps the language it was opened with.
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->errorText(), QStringLiteral("密码不能为空。"));
        dialog->reject();
        QTRY_VERIFY(host.answer.isFinished());
    }
};

QTEST_MAIN(TestPasscodeDialog)
#include "tst_passcode_dialog.moc"
