/*
 * Moves diary media between the live and trash folders in two phases, so that a database row can
 * be switched over while the file exists under both names. `place` gives each file a second name
 * in the target folder and returns old and new records as pairs. Once the rows are written,
 * `dropOldNames` finishes the move; if that write fails, `dropNewNames` undoes it. Both skip pairs
 * whose path did not change. Permanent deletion and the rebasing of stored paths onto another data
 * root are separate from this sequence.
 */
#include "features/diary/data/local/diary_media_files.h"

#include "core/errors/app_exception.h"
#include "core/storage/file_copy.h"
#include "core/storage/local_storage_service.h"
#include "core/storage/root_confinement.h"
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
        // Images leave the switch and share the return below, which also gives the function a
        // result after the last case.
        break;
    }
    return trash ? m_storage.trashImagesDirectory() : m_storage.imagesDirectory();
}

// Returns nothing when the path already lies under the current root or does not have the app's
// layout, so a caller can keep the stored path in both cases. With root `/new`,
// `/old/user_data/diary/images/a.jpg` becomes `/new/user_data/diary/images/a.jpg`.
std::optional<QString> DiaryMediaFiles::movedRootPath(const QString& dataRootPath, const QString& storedPath)
{
    // The closing slash keeps a sibling such as `/data/app2` from passing as a path under
    // `/data/app`.
    const QString base = QDir::cleanPath(dataRootPath) + u'/';
    // A diary written on Windows names its files with backslashes; the app's file names never
    // hold one.
    const QString path = QString(storedPath).replace(u'\\', u'/');
    if (path.startsWith(base)) {
        return std::nullopt;
    }
    // user_data/{diary,trash}/{images,audio,video}/{name}: the last four parts of every media
    // path the app writes.
    const QStringList parts = path.split(u'/');
    // Five parts are the four known ones plus at least one before them, so a bare
    // `user_data/diary/images/a.jpg` is refused. An absolute path starts with an empty part, which
    // counts. Refusing `.` and `..` as the name keeps the result from pointing at a folder.
    const qsizetype n = parts.size();
    if (n < 5 || parts[n - 4] != u"user_data" || (parts[n - 3] != u"diary" && parts[n - 3] != u"trash") ||
        (parts[n - 2] != u"images" && parts[n - 2] != u"audio" && parts[n - 2] != u"video") || parts[n - 1].isEmpty() ||
        parts[n - 1] == u"." || parts[n - 1] == u"..") {
        return std::nullopt;
    }
    return base + parts.mid(n - 4).join(u'/');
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

// Lists one side of the moves: the new paths or the old ones. A pair with equal paths is a file
// that `place` left where it was; listing it would delete the only copy.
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

// The result holds one pair per input item, in the same order, including items that stay put. On
// an exception the new names made so far are removed and the originals remain untouched.
QList<MediaFileMove> DiaryMediaFiles::place(const QList<DiaryMedia>& media, bool toTrash)
{
    QList<MediaFileMove> moves;
    moves.reserve(media.size());
    QSet<QString> folders;
    const RootConfinement root(m_storage.appRootDirectory());
    try {
        for (const DiaryMedia& item : media) {
            if (!QFileInfo(item.path).isFile()) {
                // A missing file does not stop the move of the others; its record passes through
                // unchanged.
                moves.append(MediaFileMove{item, item});
                continue;
            }
            // Moving it would take the file away from wherever it lives and delete the original:
            // a file outside the diary keeps its place, and its row its path.
            if (!root.holds(item.path)) {
                qCWarning(lcStorage).noquote() << "Leaving alone a media file outside the diary:" << item.path;
                moves.append(MediaFileMove{item, item});
                continue;
            }
            const QString folder = directoryFor(item.type, toTrash);
            // A fresh UUID keeps files with the same name from colliding in the target folder.
            const QString target = QDir(folder).filePath(LocalStorageService::newUuid() +
                                                         LocalStorageService::lowerCaseExtension(item.path));
            linkOrCopyFile(item.path, target);
            moves.append(MediaFileMove{item, item.withPath(target)});
            // A set, so that many files going into one folder cost a single sync.
            folders.insert(folder);
        }
        // The row is about to name these paths: they must outlive a power loss first.
        for (const QString& folder : std::as_const(folders)) {
            syncFolder(folder);
        }
    } catch (...) {
        // Captured before the cleanup, so the first failure is the one reported; leftover copies
        // are only added to its message.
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

// Returns the paths still on disk: those refused for lying outside the root, then those whose
// removal failed. Files already missing are not reported, so a repeated call is harmless.
QStringList DiaryMediaFiles::removeFiles(const QList<DiaryMedia>& media)
{
    const RootConfinement root(m_storage.appRootDirectory());
    QStringList paths;
    QStringList outside;
    for (const DiaryMedia& item : media) {
        if (!QFileInfo::exists(item.path)) {
            continue;
        }
        // A row naming a file outside the diary (or a link out of it) never deletes that file.
        if (root.holds(item.path)) {
            paths.append(item.path);
        } else {
            qCWarning(lcStorage).noquote() << "Not deleting a media file outside the diary:" << item.path;
            outside.append(item.path);
        }
    }
    return outside + removePaths(paths);
}

// Throws only after every file has been tried, so the others may already be gone when the
// exception arrives.
void DiaryMediaFiles::deleteFiles(const QList<DiaryMedia>& media)
{
    const QStringList left = removeFiles(media);
    if (!left.isEmpty()) {
        throw AppException(QStringLiteral("Cannot delete files: ") + left.join(QStringLiteral(", ")));
    }
}
