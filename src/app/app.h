#pragma once

#include "core/storage/window_state_storage.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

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
    /// Builds the frame the root puts around every routed screen inside parent, and the screen
    /// inside it.
    static QWidget* wrapScreen(ProviderContainer& container, const std::function<QWidget*(QWidget*)>& buildScreen,
                               QWidget* parent = nullptr);
    /// Wraps a screen that was built already.
    static QWidget* wrapScreen(ProviderContainer& container, QWidget* screen);

    /// Puts the window where it was when it last closed, maximised again if it was, when that
    /// screen still exists and shows enough of it; otherwise at its default size centred on the
    /// primary screen. Call before show().
    void restoreWindowState();
    /// The same with a read started earlier (readWindowState), before the window was built, so
    /// that the read goes ahead of the loads of the first screen on the storage worker.
    void restoreWindowState(QFuture<std::optional<WindowState>> saved);
    static QFuture<std::optional<WindowState>> readWindowState(ProviderContainer& container);

    /// How long after the window is built the day's snapshot is asked for.
    static constexpr int dailySnapshotDelayMs = 1500;

    /// The window's default size, before the user changes it.
    static constexpr QSize defaultSize{1280, 820};

protected:
    /// A window that closes remembers its place for the next start (not each move: one write).
    /// Screens that guard the exit (AppExitGuard) are asked first; a refusal keeps it open.
    void closeEvent(QCloseEvent* event) override;

private:
    void applyLocale();

    ProviderContainer& m_container;
    RouterOutlet* m_outlet = nullptr;
    std::shared_ptr<AppLocale> m_locale;
    /// The screens agreed to the close under way; the next close event goes through.
    bool m_exitConfirmed = false;
    bool m_askingExit = false;
};
