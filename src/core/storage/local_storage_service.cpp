#include "core/storage/local_storage_service.h"

#include "core/errors/app_exception.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

const Provider<LocalStorageService> localStorageServiceProvider(
    "localStorageServiceProvider", [](ProviderContainer& container) {
        return std::make_shared<LocalStorageService>(container.read(documentsFolderProvider));
    });

LocalStorageService::LocalStorageService(std::shared_ptr<const DocumentsFolder> documents)
    : m_documents(std::move(documents))
{
}

QString LocalStorageService::ensureFolder(const QString& path)
{
    if (!QDir().mkpath(path)) {
        throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(path));
    }
    return path;
}

QString LocalStorageService::baseDirectory()
{
    std::lock_guard lock(m_mutex);
    if (m_baseDirectory.isEmpty()) {
        m_baseDirectory = ensureFolder(dataRoot::mediaBaseDirectory(*m_documents));
    } else if (!QFileInfo::exists(m_baseDirectory)) {
        ensureFolder(m_baseDirectory);
    }
    return m_baseDirectory;
}

QString LocalStorageService::appRootDirectory()
{
    return ensureFolder(QFileInfo(baseDirectory()).absolutePath());
}

QString LocalStorageService::imagesDirectory()
{
    return ensureFolder(QDir(baseDirectory()).filePath(QStringLiteral("diary/images")));
}

QString LocalStorageService::videoDirectory()
{
    return ensureFolder(QDir(baseDirectory()).filePath(QStringLiteral("diary/video")));
}

QString LocalStorageService::audioDirectory()
{
    return ensureFolder(QDir(baseDirectory()).filePath(QStringLiteral("diary/audio")));
}

QString LocalStorageService::trashDirectory()
{
    return ensureFolder(QDir(baseDirectory()).filePath(QStringLiteral("trash")));
}

QString LocalStorageService::trashImagesDirectory()
{
    return ensureFolder(QDir(trashDirectory()).filePath(QStringLiteral("images")));
}

QString LocalStorageService::trashVideoDirectory()
{
    return ensureFolder(QDir(trashDirectory()).filePath(QStringLiteral("video")));
}

QString LocalStorageService::trashAudioDirectory()
{
    return ensureFolder(QDir(trashDirectory()).filePath(QStringLiteral("audio")));
}

QString LocalStorageService::directoryForType(MediaType type, bool trash)
{
    switch (type) {
    case MediaType::audio:
        return trash ? trashAudioDirectory() : audioDirectory();
    case MediaType::video:
        return trash ? trashVideoDirectory() : videoDirectory();
    case MediaType::image:
        break;
    }
    return trash ? trashImagesDirectory() : imagesDirectory();
}

QString LocalStorageService::relativeMediaFolder(MediaType type, bool trash)
{
    return QStringLiteral("user_data/") + (trash ? QStringLiteral("trash/") : QStringLiteral("diary/")) +
           mediaFolderName(type);
}

QString LocalStorageService::lowerCaseExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot starts a hidden name, not an extension.
    return dot <= 0 ? QString() : name.mid(dot).toLower();
}

QString LocalStorageService::newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString LocalStorageService::copyIntoFolder(const QString& sourcePath, const QString& folder,
                                            const QString& missingMessage)
{
    if (!QFileInfo(sourcePath).isFile()) {
        throw AppException(missingMessage);
    }
    const QString target = QDir(folder).filePath(newUuid() + lowerCaseExtension(sourcePath));
    QFile source(sourcePath);
    if (!source.copy(target)) {
        throw AppException(QStringLiteral("Cannot copy file to '%1', path = '%2' (%3)")
                               .arg(target, sourcePath, source.errorString()));
    }
    return target;
}

QString LocalStorageService::copyImageToAppStorage(const QString& sourcePath)
{
    return copyIntoFolder(sourcePath, imagesDirectory(), QStringLiteral("Image file does not exist: ") + sourcePath);
}

QString LocalStorageService::copyVideoToAppStorage(const QString& sourcePath)
{
    return copyIntoFolder(sourcePath, videoDirectory(), QStringLiteral("Video file does not exist: ") + sourcePath);
}

QString LocalStorageService::saveImageBytesToAppStorage(const QByteArray& bytes)
{
    const QString target = QDir(imagesDirectory()).filePath(newUuid() + QStringLiteral(".jpg"));
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw AppException(QStringLiteral("Cannot write file, path = '%1' (%2)").arg(target, file.errorString()));
    }
    return target;
}

QString LocalStorageService::createAudioRecordingPath()
{
    return QDir(audioDirectory()).filePath(newUuid() + QStringLiteral(".m4a"));
}

void LocalStorageService::moveFile(const QString& source, const QString& target)
{
    const QFileInfo sourceInfo(source);
    const QFileInfo targetInfo(target);
    if (sourceInfo.absoluteFilePath() == targetInfo.absoluteFilePath() ||
        (targetInfo.exists() && sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath())) {
        return;
    }
    if (!QDir().mkpath(targetInfo.absolutePath())) {
        throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(targetInfo.absolutePath()));
    }
    QFile file(source);
    // QFile::rename falls back to copy and delete when the two paths lie on different volumes.
    if (!file.rename(target)) {
        throw AppException(
            QStringLiteral("Cannot rename file to '%1', path = '%2' (%3)").arg(target, source, file.errorString()));
    }
}

QList<MediaFileMove> LocalStorageService::moveAll(const QList<DiaryMedia>& media, bool toTrash)
{
    QList<MediaFileMove> moves;
    moves.reserve(media.size());
    try {
        for (const DiaryMedia& item : media) {
            if (!QFileInfo(item.path).isFile()) {
                moves.append(MediaFileMove{item, item});
                continue;
            }
            const QString target =
                QDir(directoryForType(item.type, toTrash)).filePath(newUuid() + lowerCaseExtension(item.path));
            moveFile(item.path, target);
            moves.append(MediaFileMove{item, item.withPath(target)});
        }
    } catch (...) {
        const AppException error = AppException::current();
        try {
            revertMediaMoves(moves);
        } catch (...) {
            // The move's own failure is what the caller needs to hear about.
        }
        throw error;
    }
    return moves;
}

QList<MediaFileMove> LocalStorageService::moveMediaFilesToTrash(const QList<DiaryMedia>& media)
{
    return moveAll(media, true);
}

QList<MediaFileMove> LocalStorageService::restoreMediaFilesFromTrash(const QList<DiaryMedia>& media)
{
    return moveAll(media, false);
}

void LocalStorageService::revertMediaMoves(const QList<MediaFileMove>& moves)
{
    std::optional<AppException> firstError;
    for (const MediaFileMove& move : moves) {
        if (move.from.path == move.to.path || !QFileInfo(move.to.path).isFile()) {
            continue;
        }
        try {
            moveFile(move.to.path, move.from.path);
        } catch (const AppException& error) {
            // Keep going: every other file still goes back where it was.
            if (!firstError) {
                firstError = error;
            }
        }
    }
    if (firstError) {
        throw *firstError;
    }
}

void LocalStorageService::deleteMediaFiles(const QList<DiaryMedia>& media)
{
    for (const DiaryMedia& item : media) {
        QFile file(item.path);
        if (!file.exists()) {
            continue;
        }
        if (!file.remove()) {
            throw AppException(
                QStringLiteral("Cannot delete file, path = '%1' (%2)").arg(item.path, file.errorString()));
        }
    }
}
