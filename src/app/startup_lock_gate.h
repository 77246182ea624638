#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class KitActionButton;
class PasswordSettingsController;
class ProviderContainer;
class StartupUnlockSessionController;
class QAction;

/// A single-line passcode field. Its text shows as "•" unless the eye button at its end has
/// switched it to plain text; the button shows a crossed eye while the text is visible. The text
/// is marked sensitive: no suggestions, no predictive text, no automatic capitals. The lock
/// screen and the passcode dialog both use it.
class PasswordDialogField final : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PasswordDialogField)

public:
    static constexpr int eyeIconSize = 20;

    explicit PasswordDialogField(QWidget* parent = nullptr);

    bool isTextVisible() const { return echoMode() == QLineEdit::Normal; }
    void setTextVisible(bool visible);
    /// The eye button's action; its button is named "passcode-visibility-toggle".
    QAction* visibilityAction() const { return m_visibility; }
    /// The eye button itself.
    QWidget* visibilityButton() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateVisibilityIcon();

    QAction* m_visibility = nullptr;
};

/// An error line in the theme's error colour and the medium body type, wrapped; hidden while it
/// has no text.
class PasscodeErrorLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PasscodeErrorLabel)

public:
    explicit PasscodeErrorLabel(QWidget* parent = nullptr);

    void setError(const QString& text);
    QString error() const { return text(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();
};

/// A plain page with a small spinning activity indicator in its centre.
class LockLoadingView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LockLoadingView)

public:
    explicit LockLoadingView(QWidget* parent = nullptr);
};

/// A plain page with a message in its centre, inside a margin of 24.
class LockErrorView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LockErrorView)

public:
    static constexpr int margin = 24;

    explicit LockErrorView(const QString& message, QWidget* parent = nullptr);

    QString message() const;

private:
    QLabel* m_message = nullptr;
};

/// The lock screen: a card of at most 420 in the middle of a page in the theme's background
/// colour, with the title, the hint, the passcode field ("startup-passcode-field"), an error line
/// and the full-width Unlock button ("startup-unlock-button").
///
/// Unlocking (the button or Enter in the field) takes the text exactly as typed. Blank text
/// shows "Password cannot be empty." without reading anything; otherwise the screen is busy
/// while the session checks the passcode against the file, and a wrong passcode shows "Incorrect
/// password. Please try again." with the text kept. When the file cannot be read the screen
/// leaves its busy state and stays locked, showing the read failure. Any change of the text
/// removes a shown error.
class StartupLockScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupLockScreen)

public:
    static constexpr int maxCardWidth = 420;
    static constexpr int cardPadding = 24;
    /// Space kept around the card.
    static constexpr int pageMargin = 24;

    explicit StartupLockScreen(ProviderContainer& container, QWidget* parent = nullptr);

    PasswordDialogField* field() const { return m_field; }
    KitActionButton* unlockButton() const { return m_unlock; }
    QWidget* card() const { return m_card; }
    /// The error shown now, empty for none.
    QString errorText() const { return m_error->error(); }
    bool isBusy() const { return m_busy; }

    /// Runs the unlock flow with the field's text (what the button and Enter do).
    void unlock();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setBusy(bool busy);
    void updateTexts();

    std::shared_ptr<StartupUnlockSessionController> m_session;
    QWidget* m_card = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    PasswordDialogField* m_field = nullptr;
    PasscodeErrorLabel* m_error = nullptr;
    KitActionButton* m_unlock = nullptr;
    bool m_busy = false;
};

/// Wraps every routed screen. While a passcode is set and the app has not been unlocked in this
/// run, the screen stays built (its route and state kept) but is hidden behind a lock view that
/// fills the gate; otherwise the screen shows alone.
///
/// It follows the stored passcode state and the session: while either loads, the loading view;
/// when either failed, the error view ("Failed to initialize the password state: {error}"), with
/// no way past it in this run; with a passcode and a locked session, the lock screen.
///
/// The lock view lies on an overlay layer of its own, named by its identity:
/// "lock-overlay:{view class}" or "lock-error:{message}". A change of identity throws the layer
/// away and builds a new one, so a new view always starts fresh. The layer keeps every key and
/// pointer event from reaching anything behind the gate. The covered screen is hidden and
/// disabled: it can have no focus, gets no keys or clicks, and its shortcuts are inactive. When
/// the screen shows again it is enabled and gets back the focus it had.
class AppStartupLockGate final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppStartupLockGate)

public:
    AppStartupLockGate(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    /// Whether the screen is hidden behind a lock view.
    bool isLocked() const { return m_overlay != nullptr; }
    /// The overlay layer (its object name is its identity); null while the screen shows.
    QWidget* overlay() const { return m_overlay; }
    /// The identity of the overlay layer; empty while the screen shows.
    QString overlayIdentity() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    /// Re-decides after the current event, once for any number of changes in between: a holder
    /// that passes through a state on its way to another (an error put back at once) is never seen.
    void scheduleEvaluate();
    void evaluate();
    void showOverlay(const QString& identity, const std::function<QWidget*()>& buildView);
    void revealChild();

    ProviderContainer& m_container;
    std::shared_ptr<PasswordSettingsController> m_settings;
    std::shared_ptr<StartupUnlockSessionController> m_session;
    QWidget* m_child = nullptr;
    QPointer<QWidget> m_overlay;
    /// What had focus in the screen when it was covered.
    QPointer<QWidget> m_childFocus;
    bool m_evaluateScheduled = false;
};
