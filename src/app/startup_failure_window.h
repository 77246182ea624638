#pragma once

#include <QWidget>

class LockErrorView;
class ProviderContainer;

/// The window of a start that must not go on: the data root is not in a state the app may open
/// (an interrupted import whose previous diary could not be put back). It shows only the error
/// screen with the failure's text, which says where the data is; nothing else is opened, so
/// nothing under the Documents folder changes while it shows.
class StartupFailureWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupFailureWindow)

public:
    StartupFailureWindow(ProviderContainer& container, const QString& message, QWidget* parent = nullptr);

    LockErrorView* errorView() const { return m_view; }

private:
    LockErrorView* m_view = nullptr;
};
