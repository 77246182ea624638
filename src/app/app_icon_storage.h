#pragma once

#include "app/app_icon_preset.h"
#include "core/state/async_state_holder.h"
#include "core/state/provider_container.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DocumentsFolder;
class StorageWorker;

/// The app icon in use and the PNG that shows it.
struct AppIconSelection {
    AppIconMode mode = AppIconMode::preset;
    /// The chosen preset; orbital for a custom icon.
    AppIconPreset preset = AppIconPreset::orbital;
    /// Full path of "app_icon_window.png"; empty until the file has been written or found.
    QString iconFilePath;
    /// The PNG's modification time in whole milliseconds since the epoch; 0 without a file.
    qint64 iconFileStamp = 0;
    /// For a custom icon, the PNG's path (the same as iconFilePath).
    std::optional<QString> customImagePath;

    /// Path, stamp, mode and preset joined by "#": changes whenever the PNG is rewritten, so
    /// image caches keyed by it load the new picture.
    QString cacheKey() const;
    bool isCustom() const;
    bool isPreset() const { return !isCustom(); }

    bool operator==(const AppIconSelection&) const = default;
};

/// "app_icon_settings.json" (the mode and the preset) and "app_icon_window.png" (the icon as a
/// 256 × 256 RGBA PNG), both in the settings folder. Holds no state; every call goes to the
/// disk. Call it on the storage worker.
class AppIconStorage final {
public:
    explicit AppIconStorage(std::shared_ptr<const DocumentsFolder> documents);

    QString settingsFile() const;
    QString windowIconFile() const;

    /// The stored choice. A preset's PNG is drawn afresh, and so is the stored preset's when a
    /// custom choice has lost its PNG (the settings file is left as it is).
    AppIconSelection read() const;
    /// Stores the preset and draws its PNG.
    AppIconSelection writePreset(AppIconPreset preset) const;
    /// Normalises the image file at path into the icon PNG and stores the custom choice. The
    /// picked file is only read.
    AppIconSelection writeCustomImage(const QString& path) const;
    /// The orbital preset.
    AppIconSelection reset() const;

private:
    void writeSettings(AppIconMode mode, AppIconPreset preset) const;
    QString writePresetWindowIcon(AppIconPreset preset) const;
    QString writeWindowIcon(const QByteArray& png) const;
    static AppIconSelection selectionForFile(const QString& file, AppIconMode mode, AppIconPreset preset,
                                             const std::optional<QString>& customImagePath = std::nullopt);

    std::shared_ptr<const DocumentsFolder> m_documents;
};

/// The app icon choice. Unlike the other settings, a change is shown only once it has been
/// written: the state keeps the previous selection while the write runs, becomes the new one
/// on success, and on failure passes through the error back to the previous selection (or
/// stays in error when there was none) while the failure goes to the caller.
class AppIconController final : public AsyncStateHolder<AppIconSelection> {
public:
    explicit AppIconController(ProviderContainer& container);

    QFuture<void> setPreset(AppIconPreset preset);
    QFuture<void> setCustomImage(const QString& path);
    QFuture<void> reset();

protected:
    QFuture<AppIconSelection> build() override;

private:
    QFuture<void> apply(std::function<AppIconSelection(const AppIconStorage&)> write);

    ProviderContainer& m_container;
    std::shared_ptr<StorageWorker> m_worker;
};

/// The loaded selection; the default one (orbital preset, no file) while loading and after a
/// failed load.
AppIconSelection resolveAppIconSelection(const AsyncValue<AppIconSelection>& state);

extern const Provider<AppIconStorage> appIconStorageProvider;
extern const Provider<AppIconController> appIconControllerProvider;
