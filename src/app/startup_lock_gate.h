#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class PasswordSettingsController;
class ProviderContainer;
class StartupUnlockSessionController;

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
    /// The screen built by buildChild, inside the gate.
    AppStartupLockGate(ProviderContainer& container, const std::function<QWidget*(QWidget* gate)>& buildChild,
                       QWidget* parent = nullptr);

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
};
