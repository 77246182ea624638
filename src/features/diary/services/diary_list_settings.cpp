/*
 * Keeps two display flags of the diary list in one JSON map and exposes each through its own
 * controller. A controller's build() loads its flag and setEnabled() updates it; both hand the
 * storage worker a closure that calls DiaryListSettingsStorage. Every write reads the whole map,
 * changes one member and writes the map back, so the two flags share a file without overwriting
 * each other. The resolve functions at the end turn a controller's state into a plain bool for the
 * moments when no value is loaded.
 */
#include "features/diary/services/diary_list_settings.h"

#include "core/json/json.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "core/storage/settings_file.h"

const Provider<DiaryListSettingsStorage>
    diaryListSettingsStorageProvider("diaryListSettingsStorageProvider", [](ProviderContainer& container) {
        return std::make_shared<DiaryListSettingsStorage>(container.read(documentsFolderProvider));
    });

const Provider<DiaryListVisualMediaVisibilityController> diaryListVisualMediaVisibilityControllerProvider(
    "diaryListVisualMediaVisibilityControllerProvider",
    [](ProviderContainer& container) { return std::make_shared<DiaryListVisualMediaVisibilityController>(container); });

const Provider<DiaryListOnThisDayController>
    diaryListOnThisDayControllerProvider("diaryListOnThisDayControllerProvider", [](ProviderContainer& container) {
        return std::make_shared<DiaryListOnThisDayController>(container);
    });

namespace {
const char* const showVisualMediaKey = "show_visual_media";
const char* const showOnThisDayKey = "show_on_this_day";

// A missing member and one of another type both read as true, so "show_on_this_day": 0 or "false"
// leaves the card on; only a JSON false turns it off.
bool readFlag(const Json& map, const char* key)
{
    const Json* value = json::member(map, key);
    return (value && value->is_boolean()) ? value->get<bool>() : true;
}

/// Writes a flag that is true by default: only false is stored.
void writeFlag(Json& map, const char* key, bool enabled)
{
    if (enabled) {
        // Erasing rather than storing true lets the map become empty again once both flags are on,
        // and writing an empty map removes the file.
        map.erase(key);
    } else {
        map[key] = false;
    }
}
} // namespace

DiaryListSettingsStorage::DiaryListSettingsStorage(std::shared_ptr<const DocumentsFolder> documents)
    : m_documents(std::move(documents))
{
}

QString DiaryListSettingsStorage::settingsFile() const
{
    return dataRoot::settingsFilePath(*m_documents, QStringLiteral("diary_list_settings.json"));
}

Json DiaryListSettingsStorage::readRaw() const
{
    return settingsFile::readMap(settingsFile());
}

void DiaryListSettingsStorage::writeRaw(const Json& map) const
{
    settingsFile::writeMap(settingsFile(), map);
}

bool DiaryListSettingsStorage::readShowVisualMedia() const
{
    const Json map = readRaw();
    const Json* value = json::member(map, showVisualMediaKey);
    return (value && value->is_boolean()) ? value->get<bool>() : true;
}

void DiaryListSettingsStorage::writeShowVisualMedia(bool enabled) const
{
    // Starts from the stored map, not a fresh one: the other flag and members unknown to this code
    // have to survive the write.
    Json map = readRaw();
    if (enabled) {
        map.erase(showVisualMediaKey);
    } else {
        map[showVisualMediaKey] = false;
    }
    writeRaw(map);
}

bool DiaryListSettingsStorage::readShowOnThisDay() const
{
    return readFlag(readRaw(), showOnThisDayKey);
}

void DiaryListSettingsStorage::writeShowOnThisDay(bool enabled) const
{
    Json map = readRaw();
    writeFlag(map, showOnThisDayKey, enabled);
    writeRaw(map);
}

DiaryListVisualMediaVisibilityController::DiaryListVisualMediaVisibilityController(ProviderContainer& container)
    : SettingsController(container.read(storageWorkerProvider))
    , m_container(container)
{
}

QFuture<bool> DiaryListVisualMediaVisibilityController::build()
{
    // Read from the container here and captured by value, so the closure holds its own shared
    // pointer and touches neither the container nor this controller when it runs.
    auto storage = m_container.read(diaryListSettingsStorageProvider);
    return load([storage] { return storage->readShowVisualMedia(); });
}

QFuture<void> DiaryListVisualMediaVisibilityController::setEnabled(bool enabled)
{
    auto storage = m_container.read(diaryListSettingsStorageProvider);
    return update(enabled, true, [storage, enabled] { storage->writeShowVisualMedia(enabled); });
}

bool resolveShowVisualMedia(const AsyncValue<bool>& state)
{
    return state.hasData() ? *state.value() : true;
}

DiaryListOnThisDayController::DiaryListOnThisDayController(ProviderContainer& container)
    : SettingsController(container.read(storageWorkerProvider))
    , m_container(container)
{
}

QFuture<bool> DiaryListOnThisDayController::build()
{
    auto storage = m_container.read(diaryListSettingsStorageProvider);
    return load([storage] { return storage->readShowOnThisDay(); });
}

QFuture<void> DiaryListOnThisDayController::setEnabled(bool enabled)
{
    auto storage = m_container.read(diaryListSettingsStorageProvider);
    return update(enabled, true, [storage, enabled] { storage->writeShowOnThisDay(enabled); });
}

bool resolveShowOnThisDay(const AsyncValue<bool>& state)
{
    // A loaded value wins. Without one, hasError() decides: still loading gives false, a failed
    // load gives true.
    if (state.hasData()) {
        return *state.value();
    }
    return state.hasError();
}
