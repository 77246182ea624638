/*
 * Copies files and folder trees, and gives the system calls for hard links, flushing and free
 * space one form on each platform. linkOrCopyFile tries a hard link first and falls back to
 * copyFileContents, which copyDirectory also uses for each file it meets. On Linux the copy starts
 * in the kernel and, where that stops early, goes on in a block loop from the same offset. Both
 * ways end in finishCopy, which flushes the copy to the disk when asked to.
 */
#include "core/storage/file_copy.h"

#include "core/errors/app_exception.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#endif

// Covers only bytes the system already has: what still sits in the QFile's own buffer must be
// flushed first, as copyFileContents does before it calls finishCopy.
bool syncOpenFile(QFileDevice& file)
{
#if defined(Q_OS_UNIX)
    return ::fsync(file.handle()) == 0;
#elif defined(Q_OS_WIN)
    return ::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()))) != 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

qint64 freeSpaceReserve(const QString& folder)
{
    const QStorageInfo storage(folder);
    const qint64 total = storage.isValid() ? storage.bytesTotal() : 0;
    // The twentieth takes over above 5 GiB: a volume of 100 GiB gives 5 GiB, one of 4 GiB gives
    // 256 MiB instead of about 205. A volume that cannot be looked up counts as size 0 and also
    // gives 256 MiB.
    return std::max<qint64>(qint64(256) * 1024 * 1024, total / 20);
}

bool tryHardLink(const QString& source, const QString& target)
{
#if defined(Q_OS_UNIX)
    return ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
#elif defined(Q_OS_WIN)
    // CreateHardLinkW takes the new name first and the existing file second, the other way round
    // from link().
    return ::CreateHardLinkW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(target).utf16()),
                             reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(source).utf16()), nullptr) != 0;
#else
    Q_UNUSED(source);
    Q_UNUSED(target);
    return false;
#endif
}

namespace {

/// The end of a copy: its bytes on the disk when asked for; a copy that cannot be flushed goes.
void finishCopy(QFile& out, const QString& target, CopyFlush flush)
{
    if (flush == CopyFlush::toDisk && !syncOpenFile(out)) {
        // Taken before close() and remove(), whose own system calls could replace the last error.
        const QString reason = qt_error_string();
        out.close();
        out.remove();
        throw AppException(QStringLiteral("Cannot flush file, path = '%1' (%2)").arg(target, reason));
    }
}

} // namespace

void copyFileContents(const QString& source, const QString& target, const std::function<void(qint64)>& onBytes,
                      CopyFlush flush)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        throw AppException(QStringLiteral("Cannot open file, path = '%1' (%2)").arg(source, in.errorString()));
    }
    QFile out(target);
    // NewOnly: never write over an existing file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        throw AppException(QStringLiteral("Cannot create file, path = '%1' (%2)").arg(target, out.errorString()));
    }
#if defined(Q_OS_LINUX)
    // Let the kernel copy (or share) the blocks without passing them through this process.
    {
        // The size is read once. An empty source skips the loop with kernelCopy still true and
        // ends as an empty target.
        const qint64 size = in.size();
        qint64 copied = 0;
        bool kernelCopy = true;
        while (copied < size) {
            // With null offsets the kernel reads and moves both descriptors' own positions, so
            // each call goes on where the last one ended. One call asks for at most 1 GiB: a file
            // of 2.5 GiB takes at least three, with a progress report after each.
            const ssize_t chunk = ::copy_file_range(in.handle(), nullptr, out.handle(), nullptr,
                                                    size_t(std::min<qint64>(size - copied, qint64(1) << 30)), 0);
            // Zero counts as a stop too: the source may have become shorter than size, and trying
            // again would loop forever.
            if (chunk <= 0) {
                // Not a failure yet: the bytes copied so far stay, and the block loop takes over
                // from there.
                kernelCopy = false;
                break;
            }
            copied += chunk;
            if (onBytes) {
                onBytes(copied);
            }
        }
        if (kernelCopy) {
            finishCopy(out, target, flush);
            return;
        }
        // Not supported here (another file system, an old kernel): copy what is left by hand.
        if (!in.seek(copied) || !out.seek(copied)) {
            out.close();
            out.remove();
            throw AppException(QStringLiteral("Cannot copy file, path = '%1'").arg(source));
        }
    }
#endif
    // Large blocks: Qt's own QFile::copy moves 4 KiB at a time.
    constexpr qint64 blockSize = 1 << 20;
    QByteArray buffer(blockSize, Qt::Uninitialized);
    // Starts at what the kernel has already copied, so the progress passed to onBytes goes on
    // rising instead of starting again at 0.
    qint64 copied = in.pos();
    for (;;) {
        const qint64 read = in.read(buffer.data(), blockSize);
        if (read < 0) {
            out.close();
            out.remove();
            throw AppException(QStringLiteral("Cannot read file, path = '%1' (%2)").arg(source, in.errorString()));
        }
        if (read == 0) {
            break;
        }
        if (out.write(buffer.constData(), read) != read) {
            // Kept before close() and remove(), which reset the file's error text.
            const QString reason = out.errorString();
            out.close();
            out.remove();
            throw AppException(QStringLiteral("Cannot write file, path = '%1' (%2)").arg(target, reason));
        }
        copied += read;
        if (onBytes) {
            onBytes(copied);
        }
    }
    // The last bytes may still be in QFile's buffer. Flushing here shows a failed write while the
    // copy can still be removed and reported; the destructor would swallow it.
    if (!out.flush()) {
        const QString reason = out.errorString();
        out.close();
        out.remove();
        throw AppException(QStringLiteral("Cannot write file, path = '%1' (%2)").arg(target, reason));
    }
    finishCopy(out, target, flush);
}

// mkpath accepts an existing folder, so the tree is merged into one that is already there, but a
// file whose name is taken throws. The first failure ends the copy and leaves the items copied
// before it in place.
void copyDirectory(const QString& source, const QString& target)
{
    if (!QDir().mkpath(target)) {
        throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(target));
    }
    // Hidden brings in dot files. System also lists broken links and special files, which then
    // match neither branch below. Without NoDotAndDotDot the recursion would enter the folder
    // itself and its parent.
    const QFileInfoList items =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : items) {
        const QString destination = QDir(target).filePath(item.fileName());
        if (item.isDir()) {
            copyDirectory(item.absoluteFilePath(), destination);
        } else if (item.isFile()) {
            copyFileContents(item.absoluteFilePath(), destination);
        }
    }
}

void linkOrCopyFile(const QString& source, const QString& target)
{
    // Gives a taken name a clear message. The link and the copy refuse an existing target
    // themselves, so a file that appears after this check is not overwritten either.
    if (QFileInfo::exists(target)) {
        throw AppException(QStringLiteral("Cannot create file, path = '%1' (the file exists)").arg(target));
    }
    // Both names now share one content: bytes written in place through one show through the other,
    // while replacing one name by a rename leaves the other as it was.
    if (tryHardLink(source, target)) {
        return;
    }
    // No links here (another volume, a file system without them): an independent copy, on the
    // disk before anyone relies on it.
    copyFileContents(source, target, {}, CopyFlush::toDisk);
}

void syncFolder(const QString& path)
{
#if defined(Q_OS_UNIX)
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        // Read before close(), which may change the error code.
        const QString reason = qt_error_string();
        if (fd >= 0) {
            ::close(fd);
        }
        throw AppException(QStringLiteral("Cannot flush folder, path = '%1' (%2)").arg(path, reason));
    }
    ::close(fd);
#else
    // NTFS writes a folder's entries through its journal; there is no folder handle to flush.
    Q_UNUSED(path);
#endif
}
