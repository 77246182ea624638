#pragma once

#include "app/theme/theme_backdrops.h"
#include "app/theme/theme_preset.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class ApplicationThemeSync;
class ProviderContainer;

/// Fills its whole area with a preset's backdrop (the page background where the gradient lets
/// it show, the gradient, the painted decoration) and lays its child over it, filling it.
/// The backdrop is painted once per size, pixel ratio and preset and then only copied.
class ThemedShellBackground final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemedShellBackground)

public:
    /// Shows the given preset's backdrop behind child (which may be null).
    ThemedShellBackground(DiaryThemePreset preset, QWidget* child, QWidget* parent = nullptr);
    /// Shows the backdrop of the preset the application is styled in (applicationThemeProvider)
    /// and follows its changes.
    ThemedShellBackground(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);
    ~ThemedShellBackground() override;

    DiaryThemePreset preset() const { return m_preset; }
    void setPreset(DiaryThemePreset preset);

    QWidget* child() const { return m_child; }
    /// Replaces the child; the previous one is deleted.
    void setChild(QWidget* child);

    /// The backdrop as painted at the current size, in device pixels with the pixel ratio set;
    /// views that blur what lies behind them take their part of it.
    QImage backdrop() const;

Q_SIGNALS:
    /// The backdrop changed (another preset or size); views that copy it take it again.
    void backdropChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DiaryThemePreset m_preset = DiaryThemePreset::daylight;
    QPointer<QWidget> m_child;
    std::shared_ptr<ApplicationThemeSync> m_theme;
    mutable ThemeBackdropCache m_cache;
};
