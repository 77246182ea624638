#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QList>
#include <QString>

#include <optional>

class LocalStorageService;

/// One media file moved between the live and the trash folders, kept so the move can be undone.
struct MediaFileMove {
    DiaryMedia from;
    DiaryMedia to; ///< same record with the new path; equal to from when nothing was moved

    bool operator==(const MediaFileMove&) const = default;
};

/// An entry's media files on disk: the folder of each media type, live or trashed, and the moves
/// between them. Every moved file gets a fresh UUID name with its lower-cased extension.
///
/// A move happens in two halves around the write of the entry's row, so that at every instant
/// the row names files that exist: place() gives each file its new name beside the old one (a
/// hard link, or a copy), the caller commits the row, and only then dropOldNames() removes the
/// old names; when the row cannot be written, dropNewNames() takes the new ones away instead.
/// A process killed in between leaves at worst a file that no row names, never a row without
/// its file.
///
/// Synchronous and touching the disk: run it on the storage worker.
class DiaryMediaFiles final {
public:
    explicit DiaryMediaFiles(LocalStorageService& storage);

    /// The folder of a media type (created when missing).
    QString directoryFor(MediaType type, bool trash);

    /// Gives each existing file a new name in the trash (or live) folder of its type, keeping
    /// the old name; one move per record, in order (a missing file, and one that with its links
    /// followed lies outside the data root, keeps its path). The new
    /// names are flushed to the disk. When a file cannot be placed, the names placed before it
    /// are removed again and the error is passed on; a name that cannot be removed is named in
    /// the error.
    QList<MediaFileMove> place(const QList<DiaryMedia>& media, bool toTrash);
    /// After the row names the new paths: removes the old names. Returns the old paths that
    /// could not be removed (extra names of a file the row still reaches).
    QStringList dropOldNames(const QList<MediaFileMove>& moves);
    /// After the row could not be written: removes the new names. Returns the new paths that
    /// could not be removed.
    QStringList dropNewNames(const QList<MediaFileMove>& moves);
    /// Deletes each file that exists; missing files are skipped. Every file is tried; the paths
    /// that could not be deleted are named in the error thrown afterwards.
    void deleteFiles(const QList<DiaryMedia>& media);
    /// Deletes each file that exists, as deleteFiles does, and gives the paths that could not be
    /// deleted instead of failing. A file that with its links followed lies outside the data root
    /// is never deleted: it is among the paths given back.
    QStringList removeFiles(const QList<DiaryMedia>& media);

    /// The media folder of a type relative to the data root, e.g. "user_data/trash/audio".
    static QString relativeFolder(MediaType type, bool trash);

    /// Where a stored media path lies now when the diary was moved since it was written (copied
    /// to another home, user name or disk): the same place below the data root at
    /// dataRootPath, e.g. "/home/old/Documents/quenlow/user_data/diary/images/a.jpg" becomes
    /// "{root}/user_data/diary/images/a.jpg". Nothing when the path already lies below that
    /// root or is not a path of a media folder.
    static std::optional<QString> movedRootPath(const QString& dataRootPath, const QString& storedPath);

    /// The records with the paths the moves gave them, in order.
    static QList<DiaryMedia> movedMedia(const QList<MediaFileMove>& moves);

private:
    LocalStorageService& m_storage;
};
