#include "app/app_icon_storage.h"

#include "app/app_icon_image.h"
#include "core/errors/app_exception.h"
#include "core/json/json.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "core/storage/file_bytes.h"
#include "core/storage/settings_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

const Provider<AppIconStorage> appIconStorageProvider("appIconStorageProvider", [](ProviderContainer& container) {
    return std::make_shared<AppIconStorage>(container.read(documentsFolderProvider));
});

namespace {

std::optional<qint64> modificationStamp(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return std::nullopt;
    }
    return info.lastModified().toMSecsSinceEpoch();
}

} // namespace

QString AppIconSelection::cacheKey() const
{
    return iconFilePath + u'#' + QString::number(iconFileStamp) + u'#' + appIconModeId(mode) + u'#' +
           appIconPresetId(preset);
}

bool AppIconSelection::isCustom() const
{
    return mode == AppIconMode::custom && customImagePath && !customImagePath->trimmed().isEmpty();
}

AppIconStorage::AppIconStorage(std::shared_ptr<const DocumentsFolder> documents)
    : m_documents(std::move(documents))
{
}

QString AppIconStorage::settingsFile() const
{
    return dataRoot::settingsFilePath(*m_documents, QStringLiteral("app_icon_settings.json"));
}

QString AppIconStorage::windowIconFile() const
{
    return dataRoot::settingsFilePath(*m_documents, QStringLiteral("app_icon_window.png"));
}

AppIconSelection AppIconStorage::read() const
{
    const auto [mode, preset] = readStoredChoice();
    const QString png = windowIconFile();
    if (mode == AppIconMode::custom && QFileInfo::exists(png)) {
        return selectionForFile(png, AppIconMode::custom, preset, png);
    }
    // A custom choice without its PNG shows the stored preset this time. The settings file
    // still says custom, so from the next start on the redrawn PNG counts as the custom icon.
    return selectionForFile(keepPresetWindowIcon(preset), AppIconMode::preset, preset);
}

std::pair<AppIconMode, AppIconPreset> AppIconStorage::readStoredChoice() const
{
    AppIconMode mode = AppIconMode::preset;
    AppIconPreset preset = AppIconPreset::orbital;
    if (const std::optional<Json> stored = settingsFile::read(settingsFile()); stored && stored->is_object()) {
        if (const auto id = settingsFile::stringMember(*stored, "mode")) {
            mode = appIconModeFromId(*id).value_or(AppIconMode::preset);
        }
        if (const auto id = settingsFile::stringMember(*stored, "app_icon")) {
            preset = appIconPresetFromId(*id).value_or(AppIconPreset::orbital);
        }
    }
    return {mode, preset};
}

AppIconSelection AppIconStorage::writePreset(AppIconPreset preset) const
{
    writeSettings(AppIconMode::preset, preset);
    return selectionForFile(writePresetWindowIcon(preset), AppIconMode::preset, preset);
}

AppIconSelection AppIconStorage::writeCustomImage(const QString& path) const
{
    // Decoding comes first: a missing or unreadable image leaves both files as they were.
    const QImage icon = appIconImage::readNormalizedIcon(path, QStringLiteral("Selected image file does not exist."));
    const QString png = writeWindowIcon(appIconImage::encodePng(icon));
    writeSettings(AppIconMode::custom, AppIconPreset::orbital);
    return selectionForFile(png, AppIconMode::custom, AppIconPreset::orbital, png);
}

AppIconSelection AppIconStorage::reset() const
{
    return writePreset(AppIconPreset::orbital);
}

void AppIconStorage::writeSettings(AppIconMode mode, AppIconPreset preset) const
{
    Json object = Json::object();
    object["mode"] = json::fromString(appIconModeId(mode));
    object["app_icon"] = json::fromString(appIconPresetId(preset));
    settingsFile::write(settingsFile(), object);
}

QString AppIconStorage::writePresetWindowIcon(AppIconPreset preset) const
{
    return writeWindowIcon(appIconImage::encodePng(appIconImage::renderPresetImage(preset)));
}

QString AppIconStorage::keepPresetWindowIcon(AppIconPreset preset) const
{
    // Every start asks for the preset's picture, and nearly always the file already holds it.
    // Decoding it to compare takes a millisecond; encoding it again takes ten and loads every
    // image format plugin, on the worker that reads the diary for the first screen. A file
    // left as it is also keeps its stamp, so nothing reloads it.
    const QImage picture = appIconImage::renderPresetImage(preset);
    const QString path = windowIconFile();
    if (QFileInfo(path).isFile()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            // Told the format and not to guess it, the reader takes Qt's own PNG decoder
            // instead of first asking every image format plugin whether it knows the file.
            QImageReader reader(&file, "png");
            reader.setAutoDetectImageFormat(false);
            const QImage stored = reader.read();
            if (!stored.isNull() &&
                stored.convertToFormat(QImage::Format_RGBA8888) == picture.convertToFormat(QImage::Format_RGBA8888)) {
                return path;
            }
        }
    }
    return writeWindowIcon(appIconImage::encodePng(picture));
}

QString AppIconStorage::writeWindowIcon(const QByteArray& png) const
{
    const QString path = windowIconFile();
    const std::optional<qint64> before = modificationStamp(path);
    fileBytes::write(path, png);
    // The stamp is what tells the badge and the window host that the picture changed. Two
    // writes within one tick of the file system's clock would share it, so move it on.
    const std::optional<qint64> after = modificationStamp(path);
    if (before && after && *after <= *before) {
        QFile file(path);
        if (file.open(QIODevice::ReadWrite)) {
            file.setFileTime(QDateTime::fromMSecsSinceEpoch(*before + 1), QFileDevice::FileModificationTime);
        }
    }
    return path;
}

AppIconSelection AppIconStorage::selectionForFile(const QString& file, AppIconMode mode, AppIconPreset preset,
                                                  const std::optional<QString>& customImagePath)
{
    const std::optional<qint64> stamp = modificationStamp(file);
    if (!stamp) {
        throw AppException(QStringLiteral("Cannot read the modification time of file, path = '%1'").arg(file));
    }
    AppIconSelection selection;
    selection.mode = mode;
    selection.preset = preset;
    selection.iconFilePath = file;
    selection.iconFileStamp = *stamp;
    selection.customImagePath = customImagePath;
    return selection;
}
