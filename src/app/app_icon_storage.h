#pragma once

#include "app/app_icon_preset.h"
#include "core/state/provider_container.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>

class DocumentsFolder;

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
    /// The mode and preset the settings file names; preset mode and orbital for a missing file,
    /// member or unknown id. Reads only the settings file.
    std::pair<AppIconMode, AppIconPreset> readStoredChoice() const;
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
    /// Writes the preset's picture only when the file does not already hold it.
    QString keepPresetWindowIcon(AppIconPreset preset) const;
    QString writeWindowIcon(const QByteArray& png) const;
    static AppIconSelection selectionForFile(const QString& file, AppIconMode mode, AppIconPreset preset,
                                             const std::optional<QString>& customImagePath = std::nullopt);

    std::shared_ptr<const DocumentsFolder> m_documents;
};

extern const Provider<AppIconStorage> appIconStorageProvider;
