#pragma once

#include "app/theme/theme_preset.h"
#include "core/state/provider_container.h"

#include <QObject>

#include <memory>
#include <optional>

class AppThemeController;
struct DiaryTheme;

/// Styles the whole application in a theme: the application style (DiaryProxyStyle over
/// Fusion, installed once), the palette and the style sheet, one after the other without
/// returning to the event loop, so no widget is ever painted in a mix of two themes.
void applyDiaryTheme(const DiaryTheme& theme);

/// The theme the application is styled in now: the last one applyDiaryTheme applied, daylight
/// before any. Custom-painted views read it when they paint and repaint on QEvent::StyleChange,
/// which every restyle delivers to every widget.
const DiaryTheme& appliedDiaryTheme();
/// The preset of appliedDiaryTheme(); daylight when the applied theme is not one of the presets'.
DiaryThemePreset appliedThemePreset();

/// Keeps the application styled in the preset in effect: daylight while the choice loads or
/// after a failed load, then the loaded or newly set preset, re-applied on every change of
/// appThemeControllerProvider. It is the one place that decides the theme on screen: the
/// controller holds the stored choice, this object applies it, and everything that paints reads
/// what it applied (appliedPreset(), or appliedDiaryTheme() from a paint event).
class ApplicationThemeSync final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApplicationThemeSync)

public:
    explicit ApplicationThemeSync(ProviderContainer& container, QObject* parent = nullptr);

    /// The preset the application is styled in now.
    DiaryThemePreset appliedPreset() const { return m_applied.value_or(DiaryThemePreset::daylight); }

Q_SIGNALS:
    /// The application has just been restyled in another preset.
    void themeApplied(DiaryThemePreset preset);

private:
    void sync();

    std::shared_ptr<AppThemeController> m_controller;
    std::optional<DiaryThemePreset> m_applied;
};

/// The preset in effect: the one applicationThemeProvider applied (the loaded choice of
/// appThemeControllerProvider, daylight while it loads or after a failed load).
DiaryThemePreset currentThemePreset(ProviderContainer& container);
/// The theme in effect (buildDiaryTheme of currentThemePreset).
const DiaryTheme& currentDiaryTheme(ProviderContainer& container);

/// The run's ApplicationThemeSync, created (and the theme applied) at the first read.
extern const Provider<ApplicationThemeSync> applicationThemeProvider;
