#pragma once

#include "app/theme/theme_preset.h"
#include "core/state/provider_container.h"
#include "core/storage/settings_controller.h"

/// The theme preset in use.
class AppThemeController final : public SettingsController<DiaryThemePreset> {
public:
    explicit AppThemeController(ProviderContainer& container);

    QFuture<void> setTheme(DiaryThemePreset preset);

protected:
    QFuture<DiaryThemePreset> build() override;

private:
    ProviderContainer& m_container;
};

/// The loaded preset; daylight while loading and after a failed load.
DiaryThemePreset resolveThemePreset(const AsyncValue<DiaryThemePreset>& state);

extern const Provider<AppThemeController> appThemeControllerProvider;
