/*
 * Loads and saves the language setting and offers it to the app through providers. The controller
 * takes the storage object from the container and wraps its blocking read and write in functions
 * that it hands to its SettingsController base, whose futures it returns. resolveAppLanguage turns
 * the resulting state into a plain language.
 */
#include "app/localization/app_language_storage.h"

#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "core/storage/settings_file.h"

const Provider<AppLanguageStorage>
    appLanguageStorageProvider("appLanguageStorageProvider", [](ProviderContainer& container) {
        return std::make_shared<AppLanguageStorage>(container.read(documentsFolderProvider));
    });

const Provider<AppLanguageController> appLanguageProvider("appLanguageProvider", [](ProviderContainer& container) {
    return std::make_shared<AppLanguageController>(container);
});

AppLanguageStorage::AppLanguageStorage(std::shared_ptr<const DocumentsFolder> documents)
    : m_documents(std::move(documents))
{
}

QString AppLanguageStorage::settingsFile() const
{
    return dataRoot::settingsFilePath(*m_documents, QStringLiteral("language_settings.json"));
}

AppLanguage AppLanguageStorage::read() const
{
    const std::optional<QString> id = settingsFile::readStringMember(settingsFile(), "language");
    // Two fallbacks meet here: no stored text, and text that matches no known id.
    return id ? appLanguageFromId(*id).value_or(AppLanguage::system) : AppLanguage::system;
}

void AppLanguageStorage::write(AppLanguage language) const
{
    settingsFile::writeStringMember(settingsFile(), "language", appLanguageId(language));
}

AppLanguageController::AppLanguageController(ProviderContainer& container)
    : SettingsController(container.read(storageWorkerProvider))
    , m_container(container)
{
}

QFuture<AppLanguage> AppLanguageController::build()
{
    auto storage = m_container.read(appLanguageStorageProvider);
    // The lambda holds its own shared pointer, so the storage lives until the read has run.
    return load([storage] { return storage->read(); });
}

QFuture<void> AppLanguageController::setLanguage(AppLanguage language)
{
    auto storage = m_container.read(appLanguageStorageProvider);
    return update(language, AppLanguage::system, [storage, language] { storage->write(language); });
}

AppLanguage resolveAppLanguage(const AsyncValue<AppLanguage>& state)
{
    // The value is dereferenced only once hasData confirms there is one.
    return state.hasData() ? *state.value() : AppLanguage::system;
}
