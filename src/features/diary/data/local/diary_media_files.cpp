#include "features/diary/data/local/diary_media_files.h"

#include "core/errors/app_exception.h"
#include "core/storage/local_storage_service.h"
#include "core/storage/storage_log.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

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

QList<MediaFileMove> DiaryMediaFiles::moveAll(const QList<DiaryMedia>& media, bool toTrash)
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
                QDir(directoryFor(item.type, toTrash))
                    .filePath(LocalStorageService::newUuid() + LocalStorageService::lowerCaseExtension(item.path));
            LocalStorageService::moveFile(item.path, target);
            moves.append(MediaFileMove{item, item.withPath(target)});
        }
    } catch (...) {
        const AppException error = AppException::current();
        QString undone = QStringLiteral("no file had moved yet");
        if (std::any_of(moves.cbegin(), moves.cend(), [](const MediaFileMove& move) { return move.from != move.to; })) {
            undone = QStringLiteral("the files moved before it went back");
        }
        try {
            revertMoves(moves);
        } catch (...) {
            // The move's own failure is what the caller needs to hear about; the log keeps both.
            undone =
                QStringLiteral("moving back the files moved before it failed: ") + AppException::current().message();
        }
        qCWarning(lcStorage).noquote() << "Moving media files" << (toTrash ? "to the trash" : "out of the trash")
                                       << "failed:" << error.message() << "-" << undone;
        throw error;
    }
    return moves;
}

QList<MediaFileMove> DiaryMediaFiles::moveToTrash(const QList<DiaryMedia>& media)
{
    return moveAll(media, true);
}

QList<MediaFileMove> DiaryMediaFiles::restoreFromTrash(const QList<DiaryMedia>& media)
{
    return moveAll(media, false);
}

void DiaryMediaFiles::revertMoves(const QList<MediaFileMove>& moves)
{
    std::optional<AppException> firstError;
    for (const MediaFileMove& move : moves) {
        if (move.from.path == move.to.path || !QFileInfo(move.to.path).isFile()) {
            continue;
        }
        try {
            LocalStorageService::moveFile(move.to.path, move.from.path);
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

void DiaryMediaFiles::deleteFiles(const QList<DiaryMedia>& media)
{
    for (const DiaryMedia& item : media) {
        LocalStorageService::deleteFile(item.path);
    }
}
