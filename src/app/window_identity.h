#pragma once

#include <QWidget>

class ProviderContainer;

/// Outermost wrapper of every routed screen: keeps the native window's title, icon and frame
/// style in step with the app's display name, icon and theme.
class WindowIdentitySync final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowIdentitySync)

public:
    WindowIdentitySync(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }

private:
    ProviderContainer& m_container;
    QWidget* m_child = nullptr;
};
