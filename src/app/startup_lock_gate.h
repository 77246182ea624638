#pragma once

#include <QWidget>

class ProviderContainer;

/// Wraps every routed screen; shows the lock screen over it while a passcode is set and the app
/// has not been unlocked in this run.
class AppStartupLockGate final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppStartupLockGate)

public:
    AppStartupLockGate(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }

private:
    ProviderContainer& m_container;
    QWidget* m_child = nullptr;
};
