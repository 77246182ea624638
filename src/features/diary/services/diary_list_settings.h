#pragma once

#include "core/json/json_fwd.h"
#include "core/state/provider_container.h"
#include "core/storage/settings_controller.h"

#include <memory>

class DocumentsFolder;

/// "diary_list_settings.json", a map file: whether list cards show photos and videos, and whether
/// the home list shows the entries of this day in earlier years. Only false is ever written; true
/// is the member's absence. Runs on the storage worker.
class DiaryListSettingsStorage final {
public:
    explicit DiaryListSettingsStorage(std::shared_ptr<const DocumentsFolder> documents);

    QString settingsFile() const;
    bool readShowVisualMedia() const;
    void writeShowVisualMedia(bool enabled) const;
    bool readShowOnThisDay() const;
    void writeShowOnThisDay(bool enabled) const;

    /// Every member of the file, including ones this version does not know.
    Json readRaw() const;
    /// Writes the whole map; an empty map deletes the file.
    void writeRaw(const Json& map) const;

private:
    std::shared_ptr<const DocumentsFolder> m_documents;
};

/// Whether list cards show photos and videos.
class DiaryListVisualMediaVisibilityController final : public SettingsController<bool> {
public:
    explicit DiaryListVisualMediaVisibilityController(ProviderContainer& container);

    QFuture<void> setEnabled(bool enabled);

protected:
    QFuture<bool> build() override;

private:
    ProviderContainer& m_container;
};

/// Whether the home list shows the "on this day" card.
class DiaryListOnThisDayController final : public SettingsController<bool> {
public:
    explicit DiaryListOnThisDayController(ProviderContainer& container);

    QFuture<void> setEnabled(bool enabled);

protected:
    QFuture<bool> build() override;

private:
    ProviderContainer& m_container;
};

/// The loaded flag; true while loading and after a failed load.
bool resolveShowVisualMedia(const AsyncValue<bool>& state);
/// The loaded flag; false while loading (the card does not flash up to go again), true after a
/// failed load.
bool resolveShowOnThisDay(const AsyncValue<bool>& state);

extern const Provider<DiaryListSettingsStorage> diaryListSettingsStorageProvider;
extern const Provider<DiaryListVisualMediaVisibilityController> diaryListVisualMediaVisibilityControllerProvider;
extern const Provider<DiaryListOnThisDayController> diaryListOnThisDayControllerProvider;
