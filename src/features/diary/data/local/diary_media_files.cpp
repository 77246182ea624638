#include "features/diary/data/local/diary_media_files.h"

#include "core/errors/app_exception.h"
#include "core/storage/file_copy.h"
#include "core/storage/local_storage_service.h"
#include "core/storage/storage_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

DiaryMediaFiles::DiaryMediaFiles(LocalStorageService& storage)
    : m_storage(storage)
{
}

QString DiaryMediaFiles::directoryFor(MediaType type, bool trash)
{
    switch (type) {
    case MediaType::audio:
        return trash ? m_storage.trashAudioDirectory() : m_storage.audioDirectory();
    case MediaType::video:
        return trash ? m_storage.trashVideoDirectory() : m_storage.videoDirectory();
    case MediaType::image:
        break;
    }
    return trash ? m_storage.trashImagesDirectory() : m_storage.imagesDirectory();
}

QString DiaryMediaFiles::relativeFolder(MediaType type, bool trash)
{
    return QStringLiteral("user_data/") + (trash ? QStringLiteral("trash/") : QStringLiteral("diary/")) +
           mediaFolderName(type);
}

QList<DiaryMedia> DiaryMediaFiles::movedMedia(const QList<MediaFileMove>& moves)
{
    QList<DiaryMedia> moved;
    moved.reserve(moves.size());
    for (const MediaFileMove& move : moves) {
        moved.append(move.to);
    }
    return moved;
}

namespace {

/// Removes each path; returns the ones that could not be removed (missing ones count as gone).
QStringList removePaths(const QStringList& paths)
{
    QStringList left;
    for (const QString& path : paths) {
        QFile file(path);
        if (file.exists() && !file.remove()) {
            qCWarning(lcStorage) << "Cannot remove" << path << file.errorString();
            left.append(path);
        }
    }
    return left;
}

QStringList movedPaths(const QList<MediaFileMove>& moves, bool newNames)
{
    QStringList paths;
    for (const MediaFileMove& move : moves) {
        if (move.from.path != move.to.path) {
            paths.append(newNames ? move.to.path : move.from.path);
        }
    }
    return paths;
}

} // namespace

QList<MediaFileMove> DiaryMediaFiles::place(const QList<DiaryMedia>& media, bool toTrash)
{
    QList<MediaFileMove> moves;
    moves.reserve(media.size());
    QSet<QString> folders;
    try {
        for (const DiaryMedia& item : media) {
            if (!QFileInfo(item.path).isFile()) {
                moves.append(MediaFileMove{item, item});
                continue;
            }
            const QString folder = directoryFor(item.type, toTrash);
            const QString target = QDir(folder).filePath(LocalStorageService::newUuid() +
                                                         LocalStorageService::lowerCaseExtension(item.path));
            linkOrCopyFile(item.path, target);
            moves.append(MediaFileMove{item, item.withPath(target)});
            folders.insert(folder);
        }
        // The row is about to name these paths: they must outlive a power loss first.
        for (const QString& folder : std::as_const(folders)) {
            syncFolder(folder);
        }
    } catch (...) {
        const AppException error = AppException::current();
        const QStringList left = removePaths(movedPaths(moves, true));
        if (!left.isEmpty()) {
            throw AppException(error.message() + QStringLiteral(" Extra copies that could not be removed: ") +
                               left.join(QStringLiteral(", ")));
        }
        throw error;
    }
    return moves;
}

QStringList DiaryMediaFiles::dropOldNames(const QList<MediaFileMove>& moves)
{
    return removePaths(movedPaths(moves, false));
}

QStringList DiaryMediaFiles::dropNewNames(const QList<MediaFileMove>& moves)
{
    return removePaths(movedPaths(moves, true));
}

void DiaryMediaFiles::deleteFiles(const QList<DiaryMedia>& media)
{
    QStringList paths;
    for (const DiaryMedia& item : media) {
        paths.append(item.path);
    }
    const QStringList left = removePaths(paths);
    if (!left.isEmpty()) {
        throw AppException(QStringLiteral("Cannot delete files: ") + left.join(QStringLiteral(", ")));
    }
}
