/*
 * Keeps an optional display name chosen by the user in a settings file and falls back to a fixed
 * default when there is none. The controller loads and stores through jobs it hands to its base
 * class, and the storage touches the file inside those jobs. Reading and writing pass through the
 * same trimming helper, so a blank name counts as no name in both directions.
 */
#include "app/app_display_name.h"

#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "core/storage/settings_file.h"

const Provider<AppDisplayNameStorage>
    appDisplayNameStorageProvider("appDisplayNameStorageProvider", [](ProviderContainer& container) {
        return std::make_shared<AppDisplayNameStorage>(container.read(documentsFolderProvider));
    });

const Provider<AppDisplayNameController>
    appDisplayNameControllerProvider("appDisplayNameControllerProvider", [](ProviderContainer& container) {
        return std::make_shared<AppDisplayNameController>(container);
    });

namespace {

OptionalText trimmedOrNothing(const OptionalText& text)
{
    if (!text) {
        return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    // "  Notes " becomes "Notes", while "   " becomes nothing, the same as a name that was never
    // set.
    return trimmed.isEmpty() ? OptionalText() : OptionalText(trimmed);
}

} // namespace

AppDisplayNameStorage::AppDisplayNameStorage(std::shared_ptr<const DocumentsFolder> documents)
    : m_documents(std::move(documents))
{
}

QString AppDisplayNameStorage::settingsFile() const
{
    return dataRoot::settingsFilePath(*m_documents, QStringLiteral("app_settings.json"));
}

OptionalText AppDisplayNameStorage::read() const
{
    return trimmedOrNothing(settingsFile::readStringMember(settingsFile(), "app_display_name"));
}

void AppDisplayNameStorage::write(const OptionalText& name) const
{
    const OptionalText trimmed = trimmedOrNothing(name);
    if (!trimmed) {
        settingsFile::remove(settingsFile());
        return;
    }
    settingsFile::writeStringMember(settingsFile(), "app_display_name", *trimmed);
}

AppDisplayNameController::AppDisplayNameController(ProviderContainer& container)
    : SettingsController(container.read(storageWorkerProvider))
    , m_container(container)
{
}

QFuture<OptionalText> AppDisplayNameController::build()
{
    auto storage = m_container.read(appDisplayNameStorageProvider);
    // The job holds its own shared pointer, so the storage outlives this call until the job has
    // run.
    return load([storage] { return storage->read(); });
}

QFuture<void> AppDisplayNameController::save(const QString& name)
{
    // Trimmed here as well as in write(), so that the value given to update() matches what a later
    // read returns.
    return store(trimmedOrNothing(name));
}

QFuture<void> AppDisplayNameController::reset()
{
    return store(std::nullopt);
}

QFuture<void> AppDisplayNameController::store(OptionalText name)
{
    auto storage = m_container.read(appDisplayNameStorageProvider);
    return update(name, std::nullopt, [storage, name] { storage->write(name); });
}

QString defaultAppDisplayName()
{
    return QStringLiteral("日记");
}

QString resolveAppDisplayName(const AsyncValue<OptionalText>& state)
{
    // Two checks: the state must hold data, and the loaded value must itself contain a name.
    if (state.hasData() && *state.value()) {
        const QString name = (*state.value())->trimmed();
        if (!name.isEmpty()) {
            return name;
        }
    }
    return defaultAppDisplayName();
}
