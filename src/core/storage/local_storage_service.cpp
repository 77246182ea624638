/*
 * Builds the media folder tree under one base folder and brings new files into it. The folder
 * methods derive their paths from baseDirectory(), which finds the base on first use and keeps it
 * in m_baseDirectory under m_mutex. Each of them creates its folder before returning the path, so
 * callers can write there at once. The two copy methods share copyIntoFolder, while saved bytes go
 * through fileBytes::write.
 */
#include "core/storage/local_storage_service.h"

#include "core/errors/app_exception.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "core/storage/file_bytes.h"
#include "core/storage/storage_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

const Provider<LocalStorageService>
    localStorageServiceProvider("localStorageServiceProvider", [](ProviderContainer& container) {
        return std::make_shared<LocalStorageService>(container.read(documentsFolderProvider));
    });

LocalStorageService::LocalStorageService(std::shared_ptr<const DocumentsFolder> documents)
    : m_documents(std::move(documents))
{
}

QString LocalStorageService::ensureFolder(const QString& path)
{
    // mkpath also succeeds for a folder that is already there, so callers need not check first.
    if (!QDir().mkpath(path)) {
        throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(path));
    }
    return path;
}

QString LocalStorageService::baseDirectory()
{
    // Guards only m_baseDirectory. The lock is gone before a caller goes on to its subfolder, so
    // trashImagesDirectory() can go through trashDirectory() to here without locking twice.
    std::lock_guard lock(m_mutex);
    if (m_baseDirectory.isEmpty()) {
        // When the folder cannot be created, the exception comes before the assignment: the member
        // stays empty and the next call tries again.
        m_baseDirectory = ensureFolder(dataRoot::mediaBaseDirectory(*m_documents));
    } else if (!QFileInfo::exists(m_baseDirectory)) {
        // The folder vanished while the app was running; it is made again at the same path,
        // without working out the base anew.
        ensureFolder(m_baseDirectory);
    }
    return m_baseDirectory;
}

QString LocalStorageService::appRootDirectory()
{
    // The parent of the base folder: a base of "/x/quenlow/user_data" gives "/x/quenlow".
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

QString LocalStorageService::lowerCaseExtension(const QString& path)
{
    // Only the file name is searched, so the dot in "/a.b/photo" does not count. The last dot
    // decides: "a.tar.gz" gives ".gz".
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot starts a hidden name, not an extension.
    if (dot <= 0) {
        return QString();
    }
    // Letters and digits only: a control character in a name would travel into every copy.
    QString extension;
    // "Photo.JP-G" becomes ".jpg". When nothing is left, as for "photo." or "photo.--", the result
    // is empty, without a lone dot.
    for (const QChar c : QStringView(name).mid(dot + 1)) {
        if (c.isLetterOrNumber()) {
            extension.append(c.toLower());
        }
    }
    return extension.isEmpty() ? QString() : u'.' + extension;
}

QString LocalStorageService::newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString LocalStorageService::copyIntoFolder(const QString& sourcePath, const QString& folder,
                                            const QString& missingMessage)
{
    // Follows links, so a link to a file passes. A folder or a missing path gets the caller's
    // message.
    if (!QFileInfo(sourcePath).isFile()) {
        throw AppException(missingMessage);
    }
    // The fresh name keeps two copies of one photo apart and carries nothing of the source's name
    // but its extension.
    const QString target = QDir(folder).filePath(newUuid() + lowerCaseExtension(sourcePath));
    QFile source(sourcePath);
    // QFile::copy never overwrites: a target that already exists makes it fail.
    if (!source.copy(target)) {
        qCWarning(lcStorage).noquote() << "Cannot copy" << sourcePath << "to" << target << "-" << source.errorString();
        throw AppException(
            QStringLiteral("Cannot copy file to '%1', path = '%2' (%3)").arg(target, sourcePath, source.errorString()));
    }
    // A copy keeps its source's permissions; in the diary it is private like every other file.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    return target;
}

QString LocalStorageService::copyImageToAppStorage(const QString& sourcePath)
{
    // The folder is created while the arguments are evaluated, so it exists afterwards even when
    // the source turns out to be missing.
    return copyIntoFolder(sourcePath, imagesDirectory(), QStringLiteral("Image file does not exist: ") + sourcePath);
}

QString LocalStorageService::copyVideoToAppStorage(const QString& sourcePath)
{
    return copyIntoFolder(sourcePath, videoDirectory(), QStringLiteral("Video file does not exist: ") + sourcePath);
}

QString LocalStorageService::saveImageBytesToAppStorage(const QByteArray& bytes)
{
    // The name ends in ".jpg" whatever format the bytes have; they are not looked at.
    const QString target = QDir(imagesDirectory()).filePath(newUuid() + QStringLiteral(".jpg"));
    fileBytes::write(target, bytes);
    return target;
}

QString LocalStorageService::createAudioRecordingPath()
{
    // audioDirectory() has created the folder, so a recorder can open the path directly.
    return QDir(audioDirectory()).filePath(newUuid() + QStringLiteral(".m4a"));
}
