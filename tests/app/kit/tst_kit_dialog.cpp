/*
 * Opens confirmation dialogs over real windows and checks the answers, the layout and the painted
 * pixels. The tests that need an answer go through QtModalDialogs, which returns a future at once;
 * they then find the dialog by its object name, act on it and poll until the future finishes. The
 * last two build KitConfirmationDialog directly and read colours from a grab. init() applies the
 * daylight theme before each test, so a theme applied by one test does not carry over to the next.
 */
#include "app/kit/kit_dialog.h"
#include "app/kit/kit_pressable.h"
#include "app/modal_dialogs.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "core/platform/window_compositing.h"
#include "support/test_support.h"
#include "support/widget_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

using namespace testing;

class TestKitDialog final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight)); }

    void realDialogShowsTheTextsAndAnswers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("expected");
        QTest::newRow("confirm") << QStringLiteral("confirm") << true;
        QTest::newRow("cancel") << QStringLiteral("cancel") << false;
        QTest::newRow("escape") << QStringLiteral("escape") << false;
        QTest::newRow("close") << QStringLiteral("close") << false;
    }

    void realDialogShowsTheTextsAndAnswers()
    {
        QFETCH(QString, action);
        QFETCH(bool, expected);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QtModalDialogs dialogs;
        QFuture<bool> answer = dialogs.confirm(&window, {QStringLiteral("Move this entry to trash?"),
                                                         QStringLiteral("You can restore it later from trash: Day one"),
                                                         QStringLiteral("Move to trash"), QStringLiteral("Cancel")});
        // The call returned while the dialog is up: nothing waits on a modal loop.
        QVERIFY(!answer.isFinished());
        // A guarded pointer, since the dialog is expected to go away by itself: it turns null
        // then, where a plain pointer would dangle.
        QPointer<KitConfirmationDialog> dialog =
            window.findChild<KitConfirmationDialog*>(QStringLiteral("kit-confirmation-dialog"));
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(dialog->isModal());
        // Both are top-level, so their geometries are in screen coordinates and can be compared
        // directly: the dialog covers its window exactly.
        QCOMPARE(dialog->geometry(), window.geometry());

        auto* title = dialog->findChild<QLabel*>(QStringLiteral("kit-confirmation-title"));
        auto* message = dialog->findChild<QLabel*>(QStringLiteral("kit-confirmation-message"));
        auto* cancel = dialog->findChild<KitActionButton*>(QStringLiteral("kit-confirmation-cancel"));
        auto* confirm = dialog->findChild<KitActionButton*>(QStringLiteral("kit-confirmation-confirm"));
        QVERIFY(title && message && cancel && confirm);
        QCOMPARE(title->text(), QStringLiteral("Move this entry to trash?"));
        QCOMPARE(message->text(), QStringLiteral("You can restore it later from trash: Day one"));
        QCOMPARE(cancel->label(), QStringLiteral("Cancel"));
        QCOMPARE(confirm->label(), QStringLiteral("Move to trash"));
        // The message 8 below the title; the actions side by side, cancel first, confirm in the
        // error colour.
        QCOMPARE(message->geometry().top() - title->geometry().bottom() - 1, 8);
        QVERIFY(cancel->geometry().right() < confirm->geometry().left());
        QCOMPARE(cancel->geometry().top(), confirm->geometry().top());
        QVERIFY(confirm->isDanger());
        QCOMPARE(confirm->look().content, appliedDiaryTheme().scheme.error);
        QVERIFY(!cancel->isDanger());

        // A click on the dimmed barrier outside the card does nothing.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!answer.isFinished());
        QVERIFY(dialog->isVisible());

        if (action == u"confirm") {
            QTest::mouseClick(confirm, Qt::LeftButton);
        } else if (action == u"cancel") {
            QTest::mouseClick(cancel, Qt::LeftButton);
        } else if (action == u"escape") {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            dialog->close();
        }
        // Polling runs the event loop, so an answer that is delivered only after the click has
        // returned still counts.
        QTRY_VERIFY(answer.isFinished());
        QCOMPARE(answer.result(), expected);
        // The window is still alive here, so a null pointer shows that the dialog was cleaned up
        // after its answer and not merely deleted with its parent.
        QTRY_VERIFY(dialog.isNull());
    }

    // Where cancelling does something of its own (discarding a draft), the answer tells it from
    // a dismissal; a safe confirmation is the default action, with the focus, not in red.
    void realDialogTellsCancellingFromDismissing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<KitConfirmationAnswer>("expected");
        QTest::newRow("confirm") << QStringLiteral("confirm") << KitConfirmationAnswer::confirmed;
        QTest::newRow("Enter") << QStringLiteral("enter") << KitConfirmationAnswer::confirmed;
        QTest::newRow("cancel") << QStringLiteral("cancel") << KitConfirmationAnswer::cancelled;
        QTest::newRow("Escape") << QStringLiteral("escape") << KitConfirmationAnswer::dismissed;
        QTest::newRow("close") << QStringLiteral("close") << KitConfirmationAnswer::dismissed;
        // This action has no branch of its own in the test: it falls to the last else, which
        // deletes the window with the dialog still open.
        QTest::newRow("its window goes") << QStringLiteral("window") << KitConfirmationAnswer::dismissed;
    }

    void realDialogTellsCancellingFromDismissing()
    {
        QFETCH(QString, action);
        QFETCH(KitConfirmationAnswer, expected);
        auto* window = new QWidget;
        window->resize(800, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QtModalDialogs dialogs;
        KitConfirmationRequest request{QStringLiteral("Restore unsaved entry?"), QStringLiteral("Message"),
                                       QStringLiteral("Restore"), QStringLiteral("Discard")};
        // Takes the danger look off the confirm button; the checks below expect the button to hold
        // the focus as well, which is what lets Enter confirm.
        request.destructive = false;
        QFuture<KitConfirmationAnswer> answer = dialogs.ask(window, request);
        QPointer<KitConfirmationDialog> dialog =
            window->findChild<KitConfirmationDialog*>(QStringLiteral("kit-confirmation-dialog"));
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* cancel = dialog->findChild<KitActionButton*>(QStringLiteral("kit-confirmation-cancel"));
        auto* confirm = dialog->findChild<KitActionButton*>(QStringLiteral("kit-confirmation-confirm"));
        QVERIFY(!confirm->isDanger());
        // Focus arrives only once the window system has activated the dialog, so this has to poll.
        // The Enter row needs it settled before the key is sent.
        QTRY_VERIFY(confirm->hasFocus());

        if (action == u"confirm") {
            QTest::mouseClick(confirm, Qt::LeftButton);
        } else if (action == u"enter") {
            // Sent to whatever holds the focus and not to the confirm button directly, so the row
            // fails if the focus has ended up on cancel.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (action == u"cancel") {
            QTest::mouseClick(cancel, Qt::LeftButton);
        } else if (action == u"escape") {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else if (action == u"close") {
            dialog->close();
        } else {
            delete window;
            // Cleared so that the delete at the end of the test does nothing in this row;
            // otherwise the window would be deleted twice.
            window = nullptr;
        }
        QTRY_VERIFY(answer.isFinished());
        QCOMPARE(answer.result(), expected);
        delete window;
    }

    void realDialogAnswersNoWhenItsWindowGoes()
    {
        auto* window = new QWidget;
        window->resize(640, 480);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QtModalDialogs dialogs;
        QFuture<bool> answer = dialogs.confirm(
            window, {QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("Yes"), QStringLiteral("No")});
        // Destroys the dialog along with its parent window before any button was pressed. The
        // future must still finish, with false as its result, or a caller waiting for the answer
        // would never go on.
        delete window;
        QTRY_VERIFY(answer.isFinished());
        QCOMPARE(answer.result(), false);
    }

    void dialogWithoutAWindowIsJustTheCard()
    {
        QtModalDialogs dialogs;
        QFuture<bool> answer = dialogs.confirm(
            nullptr, {QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("Yes"), QStringLiteral("No")});
        KitConfirmationDialog* dialog = nullptr;
        // Without a parent window there is nothing to call findChild on, so the search goes over
        // the application's top-level widgets. The visibility check passes over a hidden dialog of
        // the same name.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == u"kit-confirmation-dialog" && widget->isVisible()) {
                dialog = qobject_cast<KitConfirmationDialog*>(widget);
            }
        }
        QVERIFY(dialog);
        QVERIFY(dialog->isModal());
        // Allows a width of at most 640: the 560 that dialogCardFollowsTheTheme accepts as the
        // widest card, plus 80. A dialog spread over a wider screen would fail.
        QVERIFY(dialog->width() < 560 + 2 * 40 + 1);
        QCOMPARE(dialog->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(answer.isFinished());
        QCOMPARE(answer.result(), true);
    }

    void dialogCardFollowsTheTheme()
    {
        const DiaryTheme& theme = buildDiaryTheme(DiaryThemePreset::cyberpunk);
        // Applied before the dialog is built, in place of the daylight theme from init().
        applyDiaryTheme(theme);
        QWidget window;
        window.resize(800, 600);
        KitConfirmationDialog dialog({QStringLiteral("Turn off the startup password?"), QString(),
                                      QStringLiteral("Turn off"), QStringLiteral("Cancel")},
                                     &window);
        // The window is never shown in this test, so the dialog is given the window's size by
        // hand.
        dialog.resize(800, 600);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect card = dialog.card()->geometry();
        QVERIFY(card.width() >= 280 && card.width() <= 560);
        QCOMPARE(card.center().x(), dialog.rect().center().x());
        const QImage image = dialog.grab().toImage();
        // Inside the card, in its padding: the dialog colour; far outside: the barrier.
        QVERIFY(colorsNear(image.pixelColor(card.left() + 12, card.top() + 40), theme.components.dialog.background));
        // The grab keeps the alpha channel, so the barrier is checked by its opacity: 0.54 * 255
        // is 137.7, rounded to 138. In the test without a compositor the same pixel must have 255.
        QCOMPARE(image.pixelColor(4, 4).alpha(), qRound(0.54 * 255));
    }

    void withoutACompositorTheDialogDimsAPictureOfItsWindow()
    {
        // A transparent window shows black where no compositing manager blends it; the dialog
        // must then be opaque and show the window it covers, dimmed.
        overrideTranslucentWindowsSupported(false);
        // The override is global state and would reach later tests. The guard undoes it on every
        // way out, including the early return of a failed check; the empty optional lifts the
        // override instead of forcing the opposite value.
        const auto restore = qScopeGuard([] { overrideTranslucentWindowsSupported(std::nullopt); });
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        const QColor ground(40, 200, 120);
        palette.setColor(QPalette::Window, ground);
        window.setPalette(palette);
        window.resize(700, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        KitConfirmationDialog dialog(
            {QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("Yes"), QStringLiteral("No")}, &window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.testAttribute(Qt::WA_TranslucentBackground));
        const QImage image = dialog.grab().toImage();
        QCOMPARE(image.pixelColor(4, 4).alpha(), 255);
        // Black at 0.54 leaves 46 percent of each channel of the ground, so (40, 200, 120) becomes
        // about (18, 92, 55). Plain black would not match.
        QVERIFY2(colorsNear(image.pixelColor(4, 4), blendOver(colorAt(Qt::black, 0.54), ground)),
                 qPrintable(colorHex(image.pixelColor(4, 4))));
        const QRect card = dialog.card()->geometry();
        QVERIFY(colorsNear(image.pixelColor(card.left() + 12, card.top() + 40),
                           appliedDiaryTheme().components.dialog.background));

        // A larger window is pictured again at its new size.
        window.resize(900, 640);
        // The new size may reach the dialog through later events, so it is polled for before the
        // pixel is read.
        QTRY_COMPARE(dialog.size(), QSize(900, 640));
        // This point lies outside the old 700 by 500 area, so a picture kept at the first size
        // could not cover it.
        QVERIFY(colorsNear(dialog.grab().toImage().pixelColor(880, 620), blendOver(colorAt(Qt::black, 0.54), ground)));
    }
};

QTEST_MAIN(TestKitDialog)
#include "tst_kit_dialog.moc"
