#include "core/storage/file_bytes.h"

#include "core/errors/app_exception.h"
#include "core/storage/file_copy.h"
#include "core/storage/storage_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fileBytes {

QByteArray read(const QString& path, qint64 maxBytes)
{
    const auto tooLarge = [&](qint64 size) {
        return AppException(QStringLiteral("File too large, path = '%1' (%2 bytes; at most %3 are read)")
                                .arg(path)
                                .arg(size)
                                .arg(maxBytes));
    };
    QFile file;
#ifdef Q_OS_UNIX
    // Opened without waiting (a FIFO would block until someone writes to it), then looked at
    // through the same handle, so that what is read is what was checked.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw AppException(QStringLiteral("Cannot open file, path = '%1' (%2)").arg(path, qt_error_string()));
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw AppException(QStringLiteral("Not a regular file, path = '%1'").arg(path));
    }
    if (qint64(info.st_size) > maxBytes) {
        ::close(fd);
        throw tooLarge(qint64(info.st_size));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw AppException(QStringLiteral("Cannot open file, path = '%1' (%2)").arg(path, file.errorString()));
    }
#else
    file.setFileName(path);
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        throw AppException(QStringLiteral("Not a regular file, path = '%1'").arg(path));
    }
    if (info.size() > maxBytes) {
        throw tooLarge(info.size());
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppException(QStringLiteral("Cannot open file, path = '%1' (%2)").arg(path, file.errorString()));
    }
#endif
    // One byte more than allowed tells a file that grew since it was looked at.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        throw AppException(QStringLiteral("Cannot read file, path = '%1' (%2)").arg(path, file.errorString()));
    }
    if (bytes.size() > maxBytes) {
        throw tooLarge(bytes.size());
    }
    return bytes;
}

void write(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(folder));
    }
    QSaveFile file(path);
    // Unbuffered: the bytes go to the system in this call, so that a disk that is full answers
    // here with its own reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw AppException(QStringLiteral("Cannot open file, path = '%1' (%2)").arg(path, file.errorString()));
    }
    const auto fail = [&](const QString& reason) {
        qCWarning(lcStorage).noquote() << "Cannot write" << path << "-" << reason;
        // The temporary file goes with the QSaveFile; the previous file stays as it was.
        file.cancelWriting();
        throw AppException(QStringLiteral("Cannot write file, path = '%1' (%2)").arg(path, reason));
    };
    // Each step is checked on its own: QSaveFile::commit() flushes its buffer while closing and
    // does not report a failure there, so a small payload that does not fit on a full disk would
    // otherwise be renamed into place as an empty or cut file and reported as written.
    // A write the disk cut short is written on, so that the system says why it stopped.
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 more = file.write(bytes.constData() + written, bytes.size() - written);
        if (more <= 0) {
            fail(file.errorString());
        }
        written += more;
    }
    if (!file.flush()) {
        fail(file.errorString());
    }
    if (!syncOpenFile(file)) {
        fail(qt_error_string());
    }
    if (!file.commit()) {
        fail(file.errorString());
    }
}

} // namespace fileBytes
