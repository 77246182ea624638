#pragma once

#include "app/localization/app_language.h"
#include "core/state/provider_container.h"
#include "core/storage/settings_controller.h"

#include <memory>

class DocumentsFolder;

/// "language_settings.json": the language setting under "language". Runs on the storage worker.
class AppLanguageStorage final {
public:
    explicit AppLanguageStorage(std::shared_ptr<const DocumentsFolder> documents);

    QString settingsFile() const;
    /// The stored language; system when the file, the member or a known id is missing.
    AppLanguage read() const;
    void write(AppLanguage language) const;

private:
    std::shared_ptr<const DocumentsFolder> m_documents;
};

/// The language setting.
class AppLanguageController final : public SettingsController<AppLanguage> {
public:
    explicit AppLanguageController(ProviderContainer& container);

    QFuture<void> setLanguage(AppLanguage language);

protected:
    QFuture<AppLanguage> build() override;

private:
    ProviderContainer& m_container;
};

/// The loaded language; system while loading and after a failed load.
AppLanguage resolveAppLanguage(const AsyncValue<AppLanguage>& state);

extern const Provider<AppLanguageStorage> appLanguageStorageProvider;
extern const Provider<AppLanguageController> appLanguageProvider;
