#pragma once

#include "app/theme/theme_preset.h"
#include "core/state/provider_container.h"
#include "core/storage/settings_controller.h"

#include <memory>

class DocumentsFolder;

/// "theme_settings.json": the chosen preset under "theme". Runs on the storage worker.
class AppThemeStorage final {
public:
    explicit AppThemeStorage(std::shared_ptr<const DocumentsFolder> documents);

    QString settingsFile() const;
    /// The stored preset; daylight when the file, the member or a known id is missing.
    DiaryThemePreset read() const;
    void write(DiaryThemePreset preset) const;

private:
    std::shared_ptr<const DocumentsFolder> m_documents;
};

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

extern const Provider<AppThemeStorage> appThemeStorageProvider;
extern const Provider<AppThemeController> appThemeControllerProvider;
