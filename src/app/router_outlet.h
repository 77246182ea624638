#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppRouter;
class ProviderContainer;
class QStackedLayout;

/// Shows the router's top page. Pages below the top stay alive (hidden) and keep their state;
/// pages that leave the stack are deleted.
class RouterOutlet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RouterOutlet)

public:
    using ScreenWrapper = std::function<QWidget*(QWidget* screen)>;

    RouterOutlet(AppRouter& router, ProviderContainer& container, ScreenWrapper wrapper, QWidget* parent = nullptr);

    /// The widget (wrapped screen) of the page on top.
    QWidget* currentPage() const;
    QWidget* pageForKey(const QString& key) const { return m_pages.value(key); }

private:
    void sync();

    AppRouter& m_router;
    ProviderContainer& m_container;
    ScreenWrapper m_wrapper;
    QStackedLayout* m_layout = nullptr;
    QHash<QString, QPointer<QWidget>> m_pages;
};
