#pragma once

#include <QWidget>

#include <memory>

class AppLocale;
class ProviderContainer;
class RouterOutlet;

/// The root window: the router's pages, each wrapped as window-identity synchroniser around
/// the startup lock gate around the screen, in the theme and language the user chose.
class DiaryApp final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiaryApp)

public:
    explicit DiaryApp(ProviderContainer& container, QWidget* parent = nullptr);

    RouterOutlet* outlet() const { return m_outlet; }
    /// Wraps a screen the way the root wraps every routed screen.
    static QWidget* wrapScreen(ProviderContainer& container, QWidget* screen);

private:
    void applyLocale();

    ProviderContainer& m_container;
    RouterOutlet* m_outlet = nullptr;
    std::shared_ptr<AppLocale> m_locale;
};
