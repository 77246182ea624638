/*
 * Tests the gate that covers a screen until the passcode state is known and, where a passcode is
 * stored, until it has been entered. A test that starts locked stores its passcode before it
 * builds the window, since the gate reads the state through the environment's container. The
 * overlay's identity string tells loading, lock screen and error apart and is empty once the
 * screen is open. Holding the storage worker keeps an in-between state up long enough to look at,
 * and the probe screen and event counters show what gets past the cover.
 */
#include "app/app.h"
#include "app/kit/kit_activity_indicator.h"
#include "app/kit/kit_pressable.h"
#include "app/router.h"
#include "app/router_outlet.h"
#include "app/startup_lock_gate.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "app/window_identity.h"
#include "features/diary/presentation/pages/startup_lock_screen.h"
#include "features/diary/presentation/views/passcode_fields.h"
#include "features/diary/services/password_settings.h"
#include "support/passcode_test_support.h"
#include "support/storage_worker_gate.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

using namespace testing;

namespace {

/// A screen with some state of its own (a typed draft), a shortcut and counts of what reaches it.
class ProbeScreen final : public QWidget {
public:
    ProbeScreen()
    {
        setObjectName(QStringLiteral("probe-screen"));
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("probe-field"));
        layout->addWidget(field);
        // A shortcut owned by a widget fires only while that widget is visible, enabled and in the
        // active window, so its hits show whether the gate really shut the screen off.
        shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+J")), this);
        QObject::connect(shortcut, &QShortcut::activated, shortcut, [this] { ++shortcutHits; });
        // Filtering the field's events counts them before the field handles them, even those it
        // would ignore.
        field->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
            ++inputEvents;
        }
        if (event->type() == QEvent::FocusIn) {
            ++focusIns;
        }
        // The base class returns false, so counting never keeps an event from the field.
        return QWidget::eventFilter(watched, event);
    }

    QLineEdit* field = nullptr;
    QShortcut* shortcut = nullptr;
    int shortcutHits = 0;
    // Presses on the field alone, not on the screen around it.
    int inputEvents = 0;
    int focusIns = 0;
};

/// Counts key and mouse presses that reach a widget, its own and those its children pass on.
class InputRecorder final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
            ++count;
        }
        // False lets the event go on, so watching changes nothing in what is tested.
        return false;
    }
    int count = 0;
};

// The third kind of identity starts with "lock-error:" and carries its message, so it has no
// constant here.
const QString lockScreenIdentity = QStringLiteral("lock-overlay:StartupLockScreen");
const QString loadingIdentity = QStringLiteral("lock-overlay:LockLoadingView");

/// Counts the events of one type that reach the watched object.
class EventCounter final : public QObject {
public:
    // The total is written through the caller's pointer, so that int has to live as long as the
    // filter is installed.
    EventCounter(QEvent::Type type, int* count)
        : m_type(type)
        , m_count(count)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type) {
            ++*m_count;
        }
        return false;
    }

private:
    QEvent::Type m_type;
    int* m_count;
};

/// A window holding one gate around a probe screen.
struct GatedWindow {
    explicit GatedWindow(ProviderContainer& container)
    {
        // 800 pixels leave the lock card room for its full width of 420.
        window.resize(800, 600);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        probe = new ProbeScreen;
        gate = new AppStartupLockGate(container, probe);
        layout->addWidget(gate);
        window.installEventFilter(&recorder);
    }

    bool show()
    {
        window.show();
        // Keyboard focus and window shortcuts need an active window, so waiting until it is merely
        // exposed would not be enough.
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    /// Shows the window and waits for the lock screen over the probe.
    bool showLocked()
    {
        // The passcode state arrives in the background, so the lock screen is waited for. If the
        // window never becomes active, the second wait is skipped.
        return show() && QTest::qWaitFor([this] { return gate->overlayIdentity() == lockScreenIdentity; });
    }

    // Null while there is no overlay or the overlay holds no lock screen. A changed identity
    // brings a new layer, so ask again after a change instead of keeping the pointer.
    StartupLockScreen* lockScreen() const
    {
        return gate->overlay() ? gate->overlay()->findChild<StartupLockScreen*>() : nullptr;
    }

    QWidget window;
    ProbeScreen* probe = nullptr;
    AppStartupLockGate* gate = nullptr;
    InputRecorder recorder;
};

} // namespace

// Qt Test runs the slots in the order of declaration. A slot ending in _data supplies the rows for
// the test of the same name, and init() runs again before each row.
class TestStartupLockGate final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Gives the colour checks, such as the error colour in unlocking(), a known theme to compare
    // with.
    void init() { applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight)); }

    void withoutAPasscodeTheScreenShowsAlone()
    {
        TestEnvironment env;
        GatedWindow ui(env.container());
        QVERIFY(ui.show());
        // The gate may still be covered when the window appears, so the open state is waited for
        // and not expected at once.
        QTRY_VERIFY(!ui.gate->isLocked());
        QVERIFY(ui.probe->isVisible());
        QVERIFY(ui.gate->overlayIdentity().isEmpty());
        QVERIFY(!ui.gate->findChild<StartupLockScreen*>());
        // Looking for a passcode must not leave a file behind.
        QVERIFY(!QFile::exists(passcodeFile(env)));
    }

    void whileThePasscodeStateLoadsTheLoadingViewCoversTheScreen()
    {
        TestEnvironment env;
        storePasscode(env, QStringLiteral("secret"));
        // Held before the gate is built; otherwise the read could finish before the loading view
        // is looked at.
        StorageWorkerGate worker(env.container());
        GatedWindow ui(env.container());
        QVERIFY(ui.show());
        // Compared without waiting: the cover has to be there as soon as the window shows, or the
        // diary would be seen for a moment before it locks.
        QCOMPARE(ui.gate->overlayIdentity(), loadingIdentity);
        QCOMPARE(ui.gate->overlay()->objectName(), loadingIdentity);
        auto* loading = ui.gate->overlay()->findChild<LockLoadingView*>();
        QVERIFY(loading && loading->isVisible());
        auto* indicator = loading->findChild<KitActivityIndicator*>();
        QVERIFY(indicator && indicator->isSpinning());
        // In the middle of the page.
        QCOMPARE(indicator->geometry().center(), loading->rect().center());
        QVERIFY(!ui.probe->isVisible());

        // Only now can the stored passcode be read, which turns the loading view into the lock
        // screen.
        worker.release();
        QTRY_COMPARE(ui.gate->overlayIdentity(), lockScreenIdentity);
    }

    void aStoredPasscodeLocksTheStart()
    {
        TestEnvironment env;
        storePasscode(env, QStringLiteral("secret"));
        GatedWindow ui(env.container());
        QVERIFY(ui.showLocked());
        StartupLockScreen* screen = ui.lockScreen();
        QVERIFY(screen && screen->isVisible());
        QVERIFY(!ui.probe->isVisible());
        // The lock view fills the gate.
        QCOMPARE(ui.gate->overlay()->geometry(), ui.gate->rect());

        auto* title = screen->findChild<QLabel*>(QStringLiteral("startup-lock-title"));
        auto* hint = screen->findChild<QLabel*>(QStringLiteral("startup-lock-hint"));
        QCOMPARE(title->text(), QStringLiteral("Unlock diary"));
        QCOMPARE(hint->text(), QStringLiteral("Enter your password to continue."));
        PasswordDialogField* field = screen->field();
        QCOMPARE(field->objectName(), QStringLiteral("startup-passcode-field"));
        QCOMPARE(field->placeholderText(), QStringLiteral("Enter password"));
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QCOMPARE(screen->unlockButton()->label(), QStringLiteral("Unlock"));
        QVERIFY(screen->unlockButton()->expands());
        QVERIFY(screen->unlockButton()->isStadium());
        // The card is 420 wide where the page has room for it, in the middle.
        QCOMPARE(screen->card()->width(), StartupLockScreen::maxCardWidth);
        QCOMPARE(screen->card()->geometry().center().x(), screen->rect().center().x());
        QVERIFY(screen->errorText().isEmpty());
        // The error label exists from the start and is merely hidden while there is nothing to
        // say.
        QVERIFY(!screen->findChild<QLabel*>(QStringLiteral("startup-lock-error"))->isVisible());
    }

    void theScreenKeepsItsStateButGetsNoInputWhileLocked()
    {
        TestEnvironment env;
        storePasscode(env, QStringLiteral("secret"));
        GatedWindow ui(env.container());
        // Set before the lock comes up and compared after unlocking, the draft shows that the gate
        // covers the same widget and does not build a new one.
        ui.probe->field->setText(QStringLiteral("draft"));
        QVERIFY(ui.showLocked());
        StartupLockScreen* screen = ui.lockScreen();
        QTRY_COMPARE(QApplication::focusWidget(), screen->field());

        // No focus: neither by asking for it nor by tabbing through the window.
        QVERIFY(!ui.probe->field->isEnabled());
        ui.probe->field->setFocus();
        QVERIFY(!ui.probe->field->hasFocus());
        for (int i = 0; i < 6; ++i) {
            // Tab goes to whichever widget has the focus at that moment, so each round carries on
            // from where the last one ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(!ui.probe->isAncestorOf(QApplication::focusWidget()));
        }
        // Tabbing may have left the focus on another control, and the keys that follow are meant
        // for the field.
        screen->field()->setFocus();
        // No shortcuts, no keys, and nothing of it under the pointer.
        QTest::keyClick(screen->field(), Qt::Key_J, Qt::ControlModifier);
        QTest::keyClick(&ui.window, Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(ui.probe->shortcutHits, 0);
        // childAt() passes over hidden widgets, so this asks what a click in the middle would land
        // on.
        QVERIFY(!ui.probe->isAncestorOf(ui.window.childAt(ui.window.rect().center())));
        QCOMPARE(ui.probe->inputEvents, 0);
        QCOMPARE(ui.probe->focusIns, 0);
        // Keys that the lock screen leaves alone (Escape pops a page in the router) stop at the
        // lock layer, and so do clicks.
        const int before = ui.recorder.count;
        QTest::keyClick(screen->field(), Qt::Key_Escape);
        QTest::keyClick(screen->field(), Qt::Key_Back);
        // A point in the corner, outside the centred card, where no control of the lock screen
        // takes the click.
        QTest::mouseClick(screen, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseClick(screen, Qt::BackButton, {}, QPoint(3, 3));
        // Compared with the earlier count and not with zero, because the Ctrl+J sent straight to
        // the window may have been counted already.
        QCOMPARE(ui.recorder.count, before);

        QTest::keyClicks(screen->field(), QStringLiteral("secret"));
        QTest::keyClick(screen->field(), Qt::Key_Return);
        QTRY_VERIFY(!ui.gate->isLocked());
        QVERIFY(ui.probe->isVisible());
        QCOMPARE(ui.probe->field->text(), QStringLiteral("draft"));
        QVERIFY(ui.probe->field->isEnabled());
        // The same key sent to the same window now counts, which proves that the zero above came
        // from the lock and not from a shortcut that never works.
        QTest::keyClick(&ui.window, Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(ui.probe->shortcutHits, 1);
        ui.probe->field->setFocus();
        QVERIFY(ui.probe->field->hasFocus());
    }

    void focusReturnsToWhereItWasWhenTheScreenComesBack()
    {
        TestEnvironment env;
        GatedWindow ui(env.container());
        QVERIFY(ui.show());
        QTRY_VERIFY(!ui.gate->isLocked());
        ui.probe->field->setFocus();
        QTRY_VERIFY(ui.probe->field->hasFocus());
        {
            // A fresh look at the passcode state covers the screen while it loads.
            StorageWorkerGate worker(env.container());
            // The new read cannot finish while worker holds the storage back, so the loading cover
            // stays up until the block ends.
            env.container().read(passwordSettingsControllerProvider)->rebuild();
            QTRY_COMPARE(ui.gate->overlayIdentity(), loadingIdentity);
            QVERIFY(!ui.probe->field->hasFocus());
        }
        QTRY_VERIFY(!ui.gate->isLocked());
        // The test does not set the focus again; the gate has to remember the field and give the
        // focus back by itself.
        QTRY_VERIFY(ui.probe->field->hasFocus());
    }

    void unlocking_data()
    {
        QTest::addColumn<bool>("withEnter");
        QTest::newRow("button") << false;
        QTest::newRow("enter") << true;
    }

    void unlocking()
    {
        QFETCH(bool, withEnter);
        TestEnvironment env;
        // The spaces are part of the passcode. An entry trimmed on its way to the comparison would
        // fail in the last step, and a stored value trimmed on saving would let the first attempt
        // through.
        storePasscode(env, QStringLiteral(" two words "));
        GatedWindow ui(env.container());
        QVERIFY(ui.showLocked());
        StartupLockScreen* screen = ui.lockScreen();
        // Can be used for several attempts, because a wrong passcode leaves the lock screen in
        // place and screen stays valid until the gate opens.
        const auto press = [&] {
            if (withEnter) {
                QTest::keyClick(screen->field(), Qt::Key_Return);
            } else {
                QTest::mouseClick(screen->unlockButton(), Qt::LeftButton);
            }
        };

        // Without the spaces around it, the passcode is wrong: the error shows, the text stays.
        QTest::keyClicks(screen->field(), QStringLiteral("two words"));
        {
            // With the worker held, the check cannot finish, so the busy state lasts long enough
            // to be looked at.
            StorageWorkerGate worker(env.container());
            press();
            QVERIFY(screen->isBusy());
            QVERIFY(screen->unlockButton()->isLoading());
            QVERIFY(!screen->unlockButton()->isEnabled());
            QVERIFY(screen->unlockButton()->isDimmed());
            // A second press while busy starts nothing.
            press();
        }
        QTRY_COMPARE(screen->errorText(), QStringLiteral("Incorrect password. Please try again."));
        QVERIFY(!screen->isBusy());
        QVERIFY(screen->unlockButton()->isEnabled());
        QCOMPARE(screen->field()->text(), QStringLiteral("two words"));
        QVERIFY(ui.gate->isLocked());
        auto* error = screen->findChild<QLabel*>(QStringLiteral("startup-lock-error"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->palette().color(QPalette::WindowText), appliedDiaryTheme().scheme.error);

        // Any change of the text takes the error away.
        QTest::keyClick(screen->field(), Qt::Key_End);
        QTest::keyClick(screen->field(), Qt::Key_Space);
        QVERIFY(screen->errorText().isEmpty());
        QVERIFY(!error->isVisible());

        // The field holds "two words " by now, with the space added at its end. One more at the
        // start makes it equal to the stored passcode.
        QTest::keyClick(screen->field(), Qt::Key_Home);
        QTest::keyClick(screen->field(), Qt::Key_Space);
        QCOMPARE(screen->field()->text(), QStringLiteral(" two words "));
        // The lock screen is deleted after a successful unlock, so its end is watched through a
        // guarded pointer; screen itself must not be used from then on.
        QPointer<StartupLockScreen> unlocked = screen;
        press();
        QTRY_VERIFY(!ui.gate->isLocked());
        QVERIFY(ui.probe->isVisible());
        QTRY_VERIFY(unlocked.isNull());
        // The unlock is recorded in the container and not in the gate, which is how the gates of
        // other pages learn of it.
        QCOMPARE(*env.container().read(startupUnlockSessionControllerProvider)->state().value(), true);
    }

    void blankInputIsRefusedWithoutReadingTheFile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        // Spaces alone count as empty, although spaces around other text are kept as part of the
        // passcode.
        QTest::newRow("spaces") << QStringLiteral("   ");
    }

    void blankInputIsRefusedWithoutReadingTheFile()
    {
        QFETCH(QString, typed);
        TestEnvironment env;
        storePasscode(env, QStringLiteral("secret"));
        GatedWindow ui(env.container());
        QVERIFY(ui.showLocked());
        StartupLockScreen* screen = ui.lockScreen();
        // Any read from now on would fail and say so.
        QVERIFY(blockPasscodeFile(env));
        QTest::keyClicks(screen->field(), typed);
        QTest::mouseClick(screen->unlockButton(), Qt::LeftButton);
        QCOMPARE(screen->errorText(), QStringLiteral("Password cannot be empty."));
        QVERIFY(!screen->isBusy());
        QVERIFY(!screen->unlockButton()->isLoading());
        // Sending a job of the test's own through the worker gives a wrongly started read time to
        // come back, so the second look at the message would notice it.
        await(env.container().read(storageWorkerProvider)->submit([] { return true; }));
        QCOMPARE(screen->errorText(), QStringLiteral("Password cannot be empty."));
        QCOMPARE(screen->field()->text(), typed);
        QVERIFY(ui.gate->isLocked());
    }

    void aFailedReadWhileUnlockingKeepsTheAppLocked()
    {
        TestEnvironment env;
        storePasscode(env, QStringLiteral("secret"));
        GatedWindow ui(env.container());
        QVERIFY(ui.showLocked());
        StartupLockScreen* screen = ui.lockScreen();
        // Blocked once the lock screen is up: the first read has succeeded, and the one made for
        // unlocking fails.
        QVERIFY(blockPasscodeFile(env));
        // This is the right passcode, so nothing but the failed read can keep the gate shut.
        QTest::keyClicks(screen->field(), QStringLiteral("secret"));
        QTest::mouseClick(screen->unlockButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen->isBusy());
        QVERIFY2(screen->errorText().startsWith(QStringLiteral("Failed to initialize the password state: Exception: ")),
                 qPrintable(screen->errorText()));
        QVERIFY(ui.gate->isLocked());
        // A failure while unlocking is told inside the lock screen and does not switch to the
        // error view, so the user can try again.
        QCOMPARE(ui.gate->overlayIdentity(), lockScreenIdentity);
        QVERIFY(!ui.probe->isVisible());
        QVERIFY(screen->unlockButton()->isEnabled());
    }

    void anUnreadablePasscodeStateShowsTheErrorView()
    {
        TestEnvironment env;
        // Blocked before the gate exists, so its very first read fails. It then cannot know
        // whether a passcode is set, and must show neither the screen nor a lock screen.
        QVERIFY(blockPasscodeFile(env));
        GatedWindow ui(env.container());
        QVERIFY(ui.show());
        QTRY_VERIFY(ui.gate->overlayIdentity().startsWith(QStringLiteral("lock-error:")));
        auto settings = env.container().read(passwordSettingsControllerProvider);
        QVERIFY(settings->state().hasError());
        // Built from the error the state itself holds, so the test does not depend on how the
        // system words a file error.
        const QString message =
            QStringLiteral("Failed to initialize the password state: ") + settings->state().error()->toString();
        QVERIFY(message.contains(QStringLiteral(": Exception: ")));
        QCOMPARE(ui.gate->overlayIdentity(), QStringLiteral("lock-error:") + message);
        QCOMPARE(ui.gate->overlay()->objectName(), QStringLiteral("lock-error:") + message);
        auto* view = ui.gate->overlay()->findChild<LockErrorView*>();
        QVERIFY(view && view->isVisible());
        QCOMPARE(view->message(), message);
        QCOMPARE(view->layout()->contentsMargins(), QMargins(24, 24, 24, 24));
        QVERIFY(!ui.probe->isVisible());
        QVERIFY(!ui.gate->findChild<StartupLockScreen*>());
    }

    void aNewIdentityBuildsANewLayer()
    {
        TestEnvironment env;
        storePasscode(env, QStringLiteral("secret"));
        GatedWindow ui(env.container());
        QVERIFY(ui.showLocked());
        // A guarded pointer turns null when the layer is deleted. A plain address would not tell,
        // as a new layer could be placed at the same one.
        QPointer<QWidget> firstLayer = ui.gate->overlay();
        QTest::keyClicks(ui.lockScreen()->field(), QStringLiteral("half typed"));

        // The same identity again keeps the layer and what is typed in it.
        auto session = env.container().read(startupUnlockSessionControllerProvider);
        await(session->unlock(QStringLiteral("wrong")));
        // Lets queued changes reach the gate first, so that a layer replaced a little later would
        // be noticed too.
        QCoreApplication::processEvents();
        QCOMPARE(ui.gate->overlay(), firstLayer.data());
        QCOMPARE(ui.lockScreen()->field()->text(), QStringLiteral("half typed"));

        // Loading, then the lock screen again: each a layer of its own, the lock screen fresh.
        {
            StorageWorkerGate worker(env.container());
            // Reloading the session alone is enough to bring the loading view back; the passcode
            // settings are not touched here.
            session->rebuild();
            QTRY_COMPARE(ui.gate->overlayIdentity(), loadingIdentity);
            QTRY_VERIFY(firstLayer.isNull());
        }
        QTRY_COMPARE(ui.gate->overlayIdentity(), lockScreenIdentity);
        QVERIFY(ui.lockScreen()->field()->text().isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), ui.lockScreen()->field());

        // Another error message is another identity.
        QVERIFY(blockPasscodeFile(env));
        env.container().read(passwordSettingsControllerProvider)->rebuild();
        QTRY_VERIFY(ui.gate->overlayIdentity().startsWith(QStringLiteral("lock-error:Failed to initialize")));
        QPointer<QWidget> englishLayer = ui.gate->overlay();
        // The error stays the same, but its translated text is part of the identity, so a change
        // of language has to replace the layer.
        ui.gate->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        QTRY_VERIFY(
            ui.gate->overlayIdentity().startsWith(QStringLiteral("lock-error:初始化密码状态失败：Exception: ")));
        QTRY_VERIFY(englishLayer.isNull());
    }

    void passcodeChangesWhileRunningNeverCoverTheScreen_data()
    {
        QTest::addColumn<bool>("writeFails");
        // The overlay identity expected after a restart; an empty one stands for an open screen.
        QTest::addColumn<QString>("nextStart");
        QTest::newRow("saved: locks the next start") << false << lockScreenIdentity;
        // The holder takes the old value back together with the failure.
        QTest::newRow("failed write") << true << QString();
    }

    void passcodeChangesWhileRunningNeverCoverTheScreen()
    {
        QFETCH(bool, writeFails);
        QFETCH(QString, nextStart);
        TestEnvironment env;
        {
            GatedWindow ui(env.container());
            QVERIFY(ui.show());
            QTRY_VERIFY(!ui.gate->isLocked());
            // Without a passcode the gate does not wait for the session; the change below does.
            await(env.container().read(startupUnlockSessionControllerProvider)->future());
            int hides = 0;
            // Counting hide events catches a cover that came and went between two checks, which
            // looking at isVisible() afterwards would miss.
            EventCounter counter(QEvent::Hide, &hides);
            ui.probe->installEventFilter(&counter);
            // Blocked only after the first state has loaded, so the gate is open and it is the
            // saving that fails.
            if (writeFails) {
                QVERIFY(blockSettingsFolder(env));
            }
            auto controller = env.container().read(passwordSettingsControllerProvider);
            const QString failure = awaitFailure(controller->setPassword(QStringLiteral("new one")));
            // The text is empty when saving succeeds, so only the row with the blocked folder
            // expects a message.
            QCOMPARE(failure.isEmpty(), !writeFails);
            QCoreApplication::processEvents();
            QVERIFY(!ui.gate->isLocked());
            QVERIFY(ui.probe->isVisible());
            QCOMPARE(hides, 0);
        }
        // The inner block has ended by now, so the first window is gone before the container it
        // was built on is replaced.
        env.restartContainer();
        GatedWindow next(env.container());
        QVERIFY(next.show());
        QTRY_COMPARE(next.gate->overlayIdentity(), nextStart);
    }

    void onlyTheShownPagesLockScreenTakesTheFocus()
    {
        TestEnvironment env;
        storePasscode(env, QStringLiteral("secret"));
        DiaryApp app(env.container());
        app.show();
        QApplication::setActiveWindow(&app);
        QVERIFY(QTest::qWaitForWindowActive(&app));
        auto router = env.container().read(appRouterProvider);
        // Unwraps a page: the outlet holds a WindowIdentitySync, whose child is the gate. A change
        // to this nesting has to be followed here.
        const auto gateOf = [](QWidget* page) {
            return qobject_cast<AppStartupLockGate*>(qobject_cast<WindowIdentitySync*>(page)->child());
        };
        AppStartupLockGate* home = gateOf(app.outlet()->currentPage());
        QTRY_COMPARE(home->overlayIdentity(), lockScreenIdentity);
        router->push(QStringLiteral("/trash"));
        AppStartupLockGate* trash = gateOf(app.outlet()->currentPage());
        QVERIFY(trash != home);
        QTRY_COMPARE(trash->overlayIdentity(), lockScreenIdentity);
        // isHidden() looks at the widget's own state, while isVisible() would also be false
        // because of a hidden parent.
        QVERIFY(trash->child()->isHidden());
        // Used again after the pop, since the home page and its lock layer stay alive below the
        // pushed page.
        auto* homeField = home->overlay()->findChild<PasswordDialogField*>();
        auto* trashField = trash->overlay()->findChild<PasswordDialogField*>();
        QTRY_COMPARE(QApplication::focusWidget(), trashField);
        QVERIFY(!homeField->isVisible());
        QVERIFY(!homeField->hasFocus());

        // Back on the page below, its own lock screen has the focus.
        router->pop();
        QTRY_COMPARE(QApplication::focusWidget(), homeField);

        // One unlock opens every page, which kept its route.
        router->push(QStringLiteral("/trash"));
        // The page pushed earlier was popped, so the gate and its field are looked up afresh and
        // not reused.
        trash = gateOf(app.outlet()->currentPage());
        QTRY_VERIFY(trash->isLocked());
        trashField = trash->overlay()->findChild<PasswordDialogField*>();
        QTest::keyClicks(trashField, QStringLiteral("secret"));
        QTest::keyClick(trashField, Qt::Key_Return);
        QTRY_VERIFY(!trash->isLocked());
        // The home page is not on top and nothing was typed there. It opens because both gates
        // follow the same session.
        QTRY_VERIFY(!home->isLocked());
        QCOMPARE(router->location(), QStringLiteral("/trash"));
        QVERIFY(trash->child()->isVisible());
    }

    void theEyeButtonShowsAndHidesTheText()
    {
        // Never shown, so nothing in this test depends on a window, the focus or the passcode
        // state.
        PasswordDialogField field;
        field.setText(QStringLiteral("abc"));
        QCOMPARE(field.echoMode(), QLineEdit::Password);
        QVERIFY(field.visibilityButton());
        QCOMPARE(field.visibilityButton()->objectName(), QStringLiteral("passcode-visibility-toggle"));
        QCOMPARE(field.visibilityAction()->property("iconName").toString(), QStringLiteral("visibility"));
        // The text shows as bullets.
        QCOMPARE(field.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &field), 0x2022);
        QVERIFY(field.inputMethodHints().testFlag(Qt::ImhSensitiveData));
        QVERIFY(field.inputMethodHints().testFlag(Qt::ImhNoPredictiveText));

        field.visibilityAction()->trigger();
        QCOMPARE(field.echoMode(), QLineEdit::Normal);
        QVERIFY(field.isTextVisible());
        // A crossed eye while the text is visible.
        QCOMPARE(field.visibilityAction()->property("iconName").toString(), QStringLiteral("visibility_off"));
        // QLineEdit drops both hints when its echo mode becomes Normal, so the field has to set
        // them again. Otherwise an on-screen keyboard could suggest or learn the passcode while it
        // is readable.
        QVERIFY(field.inputMethodHints().testFlag(Qt::ImhSensitiveData));
        QVERIFY(field.inputMethodHints().testFlag(Qt::ImhNoPredictiveText));

        field.visibilityAction()->trigger();
        QCOMPARE(field.echoMode(), QLineEdit::Password);
        QCOMPARE(field.text(), QStringLiteral("abc"));
    }
};

QTEST_MAIN(TestStartupLockGate)
#include "tst_startup_lock_gate.moc"
