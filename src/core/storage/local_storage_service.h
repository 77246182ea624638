#pragma once

#include "core/state/provider_container.h"
#include "features/diary/domain/diary_entry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

class DocumentsFolder;

/// One media file moved between the live and the trash folders, kept so the move can be undone.
struct MediaFileMove {
    DiaryMedia from;
    DiaryMedia to; ///< same record with the new path; equal to from when nothing was moved

    bool operator==(const MediaFileMove&) const = default;
};

/// Places media files under the data root (quenlow/user_data) and moves them between the live
/// media folders and the trash folders. Every new or moved file gets a fresh UUID name with the
/// source's lower-cased extension.
///
/// The methods are synchronous and touch the disk: run them on the storage worker.
class LocalStorageService final {
public:
    explicit LocalStorageService(std::shared_ptr<const DocumentsFolder> documents);

    // Folders; each call creates the folder with its parents when missing.
    QString baseDirectory();
    QString appRootDirectory();
    QString imagesDirectory();
    QString videoDirectory();
    QString audioDirectory();
    QString trashDirectory();
    QString trashImagesDirectory();
    QString trashVideoDirectory();
    QString trashAudioDirectory();
    QString directoryForType(MediaType type, bool trash);

    /// Copies a picked photo into the images folder and returns the copy's path.
    QString copyImageToAppStorage(const QString& sourcePath);
    /// Copies a video into the video folder and returns the copy's path.
    QString copyVideoToAppStorage(const QString& sourcePath);
    /// Writes encoded photo bytes unchanged to a new "{uuid}.jpg" in the images folder.
    QString saveImageBytesToAppStorage(const QByteArray& bytes);
    /// A path "{uuid}.m4a" in the audio folder for a new recording (the file is not created).
    QString createAudioRecordingPath();

    /// Moves each existing file into the trash folder of its type; one move per record, in order.
    /// When a file cannot be moved, the files moved before it are moved back and the error is
    /// passed on, so files and stored paths still agree.
    QList<MediaFileMove> moveMediaFilesToTrash(const QList<DiaryMedia>& media);
    /// The same towards the live folders.
    QList<MediaFileMove> restoreMediaFilesFromTrash(const QList<DiaryMedia>& media);
    /// Undoes moves: each moved file goes back to its old path. Vanished files are skipped.
    void revertMediaMoves(const QList<MediaFileMove>& moves);
    /// Deletes each file that exists; missing files are skipped.
    void deleteMediaFiles(const QList<DiaryMedia>& media);

    /// The media folder of a type relative to the data root, e.g. "user_data/trash/audio".
    static QString relativeMediaFolder(MediaType type, bool trash);

    /// The lower-cased extension of a path with its dot ("" when the name has none).
    static QString lowerCaseExtension(const QString& path);
    /// A fresh UUID version 4 in its 36-character form.
    static QString newUuid();

private:
    QString ensureFolder(const QString& path);
    QString copyIntoFolder(const QString& sourcePath, const QString& folder, const QString& missingMessage);
    QList<MediaFileMove> moveAll(const QList<DiaryMedia>& media, bool toTrash);
    static void moveFile(const QString& source, const QString& target);

    std::shared_ptr<const DocumentsFolder> m_documents;
    std::mutex m_mutex;
    QString m_baseDirectory;
};

extern const Provider<LocalStorageService> localStorageServiceProvider;
