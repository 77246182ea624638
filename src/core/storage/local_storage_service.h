#pragma once

#include "core/state/provider_container.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

class DocumentsFolder;

/// Places media files under the data root (quenlow/user_data): the live media folders and the
/// trash folders beneath it. Every new file gets a fresh UUID name with the source's lower-cased
/// extension. What a diary entry's media are, and how they move to the trash and back, is the
/// diary's business (DiaryMediaFiles).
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

    /// Copies a picked photo into the images folder and returns the copy's path.
    QString copyImageToAppStorage(const QString& sourcePath);
    /// Copies a video into the video folder and returns the copy's path.
    QString copyVideoToAppStorage(const QString& sourcePath);
    /// Writes encoded photo bytes unchanged to a new "{uuid}.jpg" in the images folder.
    QString saveImageBytesToAppStorage(const QByteArray& bytes);
    /// A path "{uuid}.m4a" in the audio folder for a new recording (the file is not created).
    QString createAudioRecordingPath();

    /// The lower-cased extension of a path with its dot ("" when the name has none).
    static QString lowerCaseExtension(const QString& path);
    /// A fresh UUID version 4 in its 36-character form.
    static QString newUuid();

private:
    QString ensureFolder(const QString& path);
    QString copyIntoFolder(const QString& sourcePath, const QString& folder, const QString& missingMessage);

    std::shared_ptr<const DocumentsFolder> m_documents;
    std::mutex m_mutex;
    QString m_baseDirectory;
};

extern const Provider<LocalStorageService> localStorageServiceProvider;
