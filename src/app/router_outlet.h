#pragma once

#include "app/router.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ProviderContainer;
class QVariantAnimation;
class PageTransitionOverlay;

/// Shows the router's top page. Pages below the top stay alive (hidden) and keep their state;
/// pages that leave the stack are deleted. When the top page changes, the change plays as a
/// short fade and slide: forward for a page that comes on top, in reverse for a page that
/// leaves and uncovers the one below. Escape, the Back key and the mouse's back button pop a
/// detail page that lies on top of another page.
class RouterOutlet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RouterOutlet)

public:
    /// Builds a screen inside the given parent.
    using ScreenBuilder = std::function<QWidget*(QWidget* parent)>;
    /// Builds the frame every screen sits in, inside the given parent, and the screen inside it.
    using ScreenWrapper = std::function<QWidget*(const ScreenBuilder& buildScreen, QWidget* parent)>;

    RouterOutlet(AppRouter& router, ProviderContainer& container, ScreenWrapper wrapper, QWidget* parent = nullptr);

    /// The widget (wrapped screen) of the page on top.
    QWidget* currentPage() const { return m_current; }
    QWidget* pageForKey(const QString& key) const { return m_pages.value(key); }

    /// The page transition that is playing, or null. Its value is the animated page's progress
    /// (0 entering, 1 in place); tests may drive it with setCurrentTime().
    QVariantAnimation* transitionAnimation() const { return m_animation; }
    bool isTransitionRunning() const { return m_animation != nullptr; }
    /// The direction and transition of the change that is playing (none when idle).
    PageChange runningChange() const { return m_change; }
    /// Where the animated page is drawn now (in place when no transition plays).
    PageTransitionFrame currentFrame() const;

    /// The location of the routed page that holds widget (any widget inside a page this outlet
    /// shows), or nothing outside a routed page.
    static std::optional<QString> pageLocationOf(const QWidget* widget);

Q_SIGNALS:
    /// A page transition ended (played to its end, or cut short by the next navigation).
    void transitionFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void sync();
    QWidget* buildPage(const RoutePage& page);
    void startTransition(const PageChange& change, const QPixmap& below, const QPixmap& animated);
    void finishTransition();
    /// Pops the top page when it is a detail page lying on another page; false otherwise.
    bool popDetailPage();

    AppRouter& m_router;
    ProviderContainer& m_container;
    ScreenWrapper m_wrapper;
    QHash<QString, QPointer<QWidget>> m_pages;
    QList<RoutePage> m_shownStack;
    QPointer<QWidget> m_current;
    PageTransitionOverlay* m_overlay = nullptr;
    QVariantAnimation* m_animation = nullptr;
    PageChange m_change;
};
