/*
 * Keeps the chosen theme preset as loadable state: build() reads it through the theme storage,
 * setTheme() writes it, and resolveThemePreset() turns any state without data into daylight.
 */
#include "app/theme/app_theme_controller.h"

#include "app/theme/app_theme_storage.h"

const Provider<AppThemeController>
    appThemeControllerProvider("appThemeControllerProvider", [](ProviderContainer& container) {
        return std::make_shared<AppThemeController>(container);
    });

AppThemeController::AppThemeController(ProviderContainer& container)
    : SettingsController(container.read(storageWorkerProvider))
    , m_container(container)
{
}

QFuture<DiaryThemePreset> AppThemeController::build()
{
    auto storage = m_container.read(appThemeStorageProvider);
    // The job holds its own shared pointer to the storage, so the storage stays alive until the
    // job is done.
    return load([storage] { return storage->read(); });
}

QFuture<void> AppThemeController::setTheme(DiaryThemePreset preset)
{
    auto storage = m_container.read(appThemeStorageProvider);
    return update(preset, DiaryThemePreset::daylight, [storage, preset] { storage->write(preset); });
}

DiaryThemePreset resolveThemePreset(const AsyncValue<DiaryThemePreset>& state)
{
    return state.hasData() ? *state.value() : DiaryThemePreset::daylight;
}
