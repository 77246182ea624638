/*
 * Reads and writes the preset's id as one string member of a JSON file under the data root; read()
 * falls back to daylight, while write() stores the id as given.
 */
#include "app/theme/app_theme_storage.h"

#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "core/storage/settings_file.h"

const Provider<AppThemeStorage> appThemeStorageProvider("appThemeStorageProvider", [](ProviderContainer& container) {
    return std::make_shared<AppThemeStorage>(container.read(documentsFolderProvider));
});

AppThemeStorage::AppThemeStorage(std::shared_ptr<const DocumentsFolder> documents)
    : m_documents(std::move(documents))
{
}

QString AppThemeStorage::settingsFile() const
{
    // Worked out anew on each call, and used by both read() and write(), so the two cannot address
    // different files.
    return dataRoot::settingsFilePath(*m_documents, QStringLiteral("theme_settings.json"));
}

DiaryThemePreset AppThemeStorage::read() const
{
    const std::optional<QString> id = settingsFile::readStringMember(settingsFile(), "theme");
    return id ? themePresetFromId(*id).value_or(DiaryThemePreset::daylight) : DiaryThemePreset::daylight;
}

void AppThemeStorage::write(DiaryThemePreset preset) const
{
    settingsFile::writeStringMember(settingsFile(), "theme", themePresetId(preset));
}
