#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppStrings;
class DiaryShell;
class ProviderContainer;
class QLabel;

using TitleOf = std::function<QString(const AppStrings&)>;

/// How a screen that is not built yet sits in the shell: its title and the shell inputs it gives.
struct ShellFrame {
    TitleOf title = {};
    bool showTitle = false;
    std::optional<QMargins> compactInsets = {};
    std::optional<QMargins> wideInsets = {};
};

/// Stands in for a screen that is not built yet: its title in the middle of the shell, or of an
/// empty page for screens that do without the shell.
class PlaceholderScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderScreen)

public:
    /// Inside the shell, with the shell inputs of frame.
    PlaceholderScreen(ProviderContainer& container, const QString& name, ShellFrame frame);
    /// On an empty page without the shell.
    PlaceholderScreen(const QString& name, TitleOf title);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateTexts();

    ShellFrame m_frame;
    QLabel* m_caption = nullptr;
    DiaryShell* m_shell = nullptr;
};
