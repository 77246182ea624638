/*
 * Writes the chosen app icon into the source project's Windows resources and puts the former icon
 * back from a backup. Both operations work out their start folders on the calling thread, then
 * submit a job to the storage worker, which climbs from those folders to the project and does the
 * file work there. Applying goes from one image to a list of sizes, to PNGs, to a single ICO byte
 * array. Resetting copies bytes and needs the backup that an earlier apply left behind.
 */
#include "app/windows_build_identity_service.h"

#include "app/app_icon_image.h"
#include "app/app_icon_storage.h"
#include "core/errors/app_exception.h"
#include "core/storage/file_bytes.h"
#include "core/storage/storage_worker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <filesystem>
#include <system_error>

const Provider<WindowsBuildIdentityService>
    windowsBuildIdentityServiceProvider("windowsBuildIdentityServiceProvider", [](ProviderContainer& container) {
        return std::make_shared<WindowsBuildIdentityService>(container.read(storageWorkerProvider));
    });

namespace {

// The file that marks the root of the app's build project.
const QString projectManifest = QStringLiteral("CMakeLists.txt");
const QString iconFileName = QStringLiteral("app_icon.ico");
const QString backupFileName = QStringLiteral("app_icon_default.ico");

/// Whether anything exists at path. Unlike QFileInfo::exists, a failing check (a folder that
/// cannot be searched, a symbolic-link loop) is an error, not a "no".
bool existsChecked(const QString& path)
{
    // With an error code the library reports a failing check here instead of throwing its own
    // type, so callers have only AppException to catch.
    std::error_code error;
    const auto status = std::filesystem::status(std::filesystem::path(path.toStdU16String()), error);
    // These two codes mean that the path, or a folder on the way to it, is not there, which is an
    // ordinary "no".
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
        throw AppException(QStringLiteral("Cannot check existence of file, path = '%1' (%2)")
                               .arg(path, QString::fromLocal8Bit(error.message())));
    }
    return std::filesystem::exists(status);
}

// The first start with a project above it wins and later ones are not tried. A check that throws
// ends the whole search.
std::optional<QString> findRoot(const QStringList& starts)
{
    for (const QString& start : starts) {
        if (auto root = WindowsBuildIdentityService::walkUpForProjectRoot(start)) {
            return root;
        }
    }
    return std::nullopt;
}

// Called inside the worker jobs, so each apply or reset looks the project up again instead of
// relying on an earlier canSyncBuildIcon() answer.
QString requireResourcesFolder(const QStringList& starts)
{
    const std::optional<QString> root = findRoot(starts);
    if (!root) {
        throw AppException(QStringLiteral("Windows build resources were not found."));
    }
    return WindowsBuildIdentityService::resourcesFolder(*root);
}

void appendLittleEndian16(QByteArray& bytes, quint16 value)
{
    // The byte order is fixed by the file format, not by the machine: 256 is appended as 00 01.
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

void appendLittleEndian32(QByteArray& bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

} // namespace

WindowsBuildIdentityService::SearchStarts WindowsBuildIdentityService::SearchStarts::ofProcess()
{
    // Functions rather than finished paths, so a working directory that changes later is seen by
    // the next search.
    return SearchStarts{
        [] { return QDir::currentPath(); },
        [] { return QCoreApplication::applicationDirPath(); },
    };
}

WindowsBuildIdentityService::WindowsBuildIdentityService(std::shared_ptr<StorageWorker> worker, SearchStarts starts)
    : m_worker(std::move(worker))
    , m_starts(std::move(starts))
{
}

QStringList WindowsBuildIdentityService::searchStarts() const
{
    QStringList starts;
    for (const auto& start : {m_starts.currentDirectory, m_starts.executableDirectory}) {
        if (!start) {
            continue;
        }
        const QString path = start();
        if (path.isEmpty()) {
            continue;
        }
        // Absolute, cleaned paths make "/p/build/." and "/p/build" equal, so the same folder is
        // not climbed from twice.
        const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        if (!starts.contains(absolute)) {
            starts.append(absolute);
        }
    }
    return starts;
}

bool WindowsBuildIdentityService::canSyncBuildIcon() const
{
    // The settings page asks this while it builds; a folder that cannot be checked must not
    // take the page down, it just means no project to sync with.
    try {
        return findProjectRoot().has_value();
    } catch (const AppException&) {
        return false;
    }
}

std::optional<QString> WindowsBuildIdentityService::findProjectRoot() const
{
    return findRoot(searchStarts());
}

QFuture<void> WindowsBuildIdentityService::applyBuildIcon(const AppIconSelection& selection) const
{
    // The job captures copies of the folders and the image path, not this object or the selection,
    // so neither has to outlive the call.
    return m_worker->submit([starts = searchStarts(), imagePath = selection.iconFilePath] {
        const QDir resources(requireResourcesFolder(starts));
        const QString icon = resources.filePath(iconFileName);
        // The search has already seen this file; the second check covers its removal in between.
        if (!existsChecked(icon)) {
            throw AppException(QStringLiteral("The Windows app icon resource is missing."));
        }
        // The backup keeps the icon as it was before the first sync; it is never overwritten.
        const QString backup = resources.filePath(backupFileName);
        // After the first sync app_icon.ico holds an applied image, so copying it again would lose
        // the original.
        if (!existsChecked(backup)) {
            fileBytes::write(backup, fileBytes::read(icon, fileBytes::imageLimit));
        }
        // Reading, resizing and encoding all come before the write, so an image that cannot be
        // read leaves app_icon.ico as it was.
        const QImage image = appIconImage::readNormalizedIcon(
            imagePath, QStringLiteral("The selected window icon image no longer exists."));
        fileBytes::write(icon, encodeIco(iconImages(image)));
    });
}

QFuture<void> WindowsBuildIdentityService::resetBuildIcon() const
{
    return m_worker->submit([starts = searchStarts()] {
        // The project is recognised by its app_icon.ico, so a reset also needs that file to be
        // present, although it is about to be replaced.
        const QDir resources(requireResourcesFolder(starts));
        const QString backup = resources.filePath(backupFileName);
        if (!existsChecked(backup)) {
            throw AppException(QStringLiteral("No default Windows icon backup is available yet."));
        }
        fileBytes::write(resources.filePath(iconFileName), fileBytes::read(backup, fileBytes::imageLimit));
    });
}

QString WindowsBuildIdentityService::resourcesFolder(const QString& projectRoot)
{
    return QDir(projectRoot).filePath(QStringLiteral("windows/runner/resources"));
}

std::optional<QString> WindowsBuildIdentityService::walkUpForProjectRoot(const QString& start)
{
    QString folder = QDir::cleanPath(QFileInfo(start).absoluteFilePath());
    while (true) {
        const QDir dir(folder);
        // Both files are required, so a subfolder with a CMakeLists.txt of its own is passed over.
        // From /p/build/bin the folders tried are /p/build/bin, /p/build, /p and then the root.
        if (existsChecked(dir.filePath(projectManifest)) &&
            existsChecked(QDir(resourcesFolder(folder)).filePath(iconFileName))) {
            return folder;
        }
        const QString parent = QDir::cleanPath(QFileInfo(folder).path());
        // The parent of a file system root is the root itself, which ends the climb.
        if (parent == folder) {
            return std::nullopt;
        }
        folder = parent;
    }
}

const QList<int>& WindowsBuildIdentityService::iconSizes()
{
    static const QList<int> sizes{256, 128, 64, 48, 32, 24, 16};
    return sizes;
}

QList<QImage> WindowsBuildIdentityService::iconImages(const QImage& icon)
{
    const QImage largest = icon.convertToFormat(QImage::Format_RGBA8888);
    QList<QImage> images;
    for (int size : iconSizes()) {
        // Each size is made from the full icon, not from the previous size, so losses do not add
        // up. An icon that is not 256 × 256 is resized for the first entry as well.
        images.append(size == largest.width() && size == largest.height()
                          ? largest
                          : appIconImage::resizeBilinear(largest, size, size));
    }
    return images;
}

QByteArray WindowsBuildIdentityService::encodeIco(const QList<QImage>& images)
{
    constexpr int headerSize = 6;
    constexpr int entrySize = 16;
    QList<QByteArray> pngs;
    // The PNGs are encoded first because the directory, which comes before them in the file,
    // states their lengths and offsets.
    for (const QImage& image : images) {
        pngs.append(appIconImage::encodePng(image));
    }

    QByteArray ico;
    appendLittleEndian16(ico, 0); // reserved
    appendLittleEndian16(ico, 1); // type: icon
    appendLittleEndian16(ico, quint16(images.size()));
    // Image data starts right after the directory: seven images give 6 + 16 × 7 = 118. If the
    // first PNG has 1000 bytes, the second starts at 1118.
    quint32 offset = quint32(headerSize + entrySize * images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        // A side of 256 does not fit the byte and is written as 0.
        ico.append(char(images[i].width() >= 256 ? 0 : images[i].width()));
        ico.append(char(images[i].height() >= 256 ? 0 : images[i].height()));
        ico.append(char(0));           // colour count
        ico.append(char(0));           // reserved
        appendLittleEndian16(ico, 0);  // planes
        appendLittleEndian16(ico, 32); // bits per pixel
        appendLittleEndian32(ico, quint32(pngs[i].size()));
        appendLittleEndian32(ico, offset);
        offset += quint32(pngs[i].size());
    }
    // The data must follow in the order of the entries, since the offsets were added up in that
    // order.
    for (const QByteArray& png : pngs) {
        ico.append(png);
    }
    return ico;
}
