#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QList>
#include <QString>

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
/// Synchronous and touching the disk: run it on the storage worker.
class DiaryMediaFiles final {
public:
    explicit DiaryMediaFiles(LocalStorageService& storage);

    /// The folder of a media type (created when missing).
    QString directoryFor(MediaType type, bool trash);

    /// Moves each existing file into the trash folder of its type; one move per record, in order.
    /// When a file cannot be moved, the files moved before it are moved back and the error is
    /// passed on, so files and stored paths still agree.
    QList<MediaFileMove> moveToTrash(const QList<DiaryMedia>& media);
    /// The same towards the live folders.
    QList<MediaFileMove> restoreFromTrash(const QList<DiaryMedia>& media);
    /// Undoes moves: each moved file goes back to its old path. Vanished files are skipped; the
    /// first file that cannot go back is reported after all the others went.
    void revertMoves(const QList<MediaFileMove>& moves);
    /// Deletes each file that exists; missing files are skipped.
    void deleteFiles(const QList<DiaryMedia>& media);

    /// The media folder of a type relative to the data root, e.g. "user_data/trash/audio".
    static QString relativeFolder(MediaType type, bool trash);

    /// The records with the paths the moves gave them, in order.
    static QList<DiaryMedia> movedMedia(const QList<MediaFileMove>& moves);

private:
    QList<MediaFileMove> moveAll(const QList<DiaryMedia>& media, bool toTrash);

    LocalStorageService& m_storage;
};
