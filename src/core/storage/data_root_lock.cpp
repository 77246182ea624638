#include "core/storage/data_root_lock.h"

#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

/// Removes a lock file that no living process holds, whatever it says inside. QLockFile judges
/// a lock by the process named in the file; a holder killed after creating the file but before
/// writing its name leaves a file that it can never judge stale (a lock never ages out here).
/// Every holder also holds a native lock on the file while it lives, and the system lets go of
/// that when the process dies, so a file whose native lock can be taken has no holder.
bool removeAbandoned(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Still the same file (nobody replaced it meanwhile): while this process holds its
        // native lock, no other start can judge it abandoned too.
        struct stat opened = {};
        struct stat named = {};
        if (::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0 && opened.st_ino == named.st_ino &&
            opened.st_dev == named.st_dev) {
            removed = ::unlink(name.constData()) == 0;
        }
    }
    ::close(fd);
    return removed;
#else
    // A living holder keeps the file open without letting anyone delete it.
    return QFile::remove(path);
#endif
}

} // namespace

const Provider<DataRootLock> dataRootLockProvider("dataRootLockProvider", [](ProviderContainer& container) {
    return std::make_shared<DataRootLock>(dataRoot::rootPath(*container.read(documentsFolderProvider)));
});

DataRootLock::DataRootLock(const QString& dataRootPath)
    : m_lock(std::make_unique<QLockFile>(lockFilePath(dataRootPath)))
{
    // Never stale by age: the window holds the lock for days. Only a holder that is no longer
    // running loses it.
    m_lock->setStaleLockTime(0);
}

DataRootLock::~DataRootLock() = default;

QString DataRootLock::lockFilePath(const QString& dataRootPath)
{
    const QFileInfo root(dataRootPath);
    return root.dir().filePath(root.fileName() + QStringLiteral(".lock"));
}

DataRootLock::Result DataRootLock::tryLock()
{
    if (m_lock->isLocked()) {
        return Result::acquired;
    }
    // The Documents folder may not exist yet on a fresh machine.
    QDir().mkpath(QFileInfo(m_lock->fileName()).absolutePath());
    if (m_lock->tryLock(0)) {
        return Result::acquired;
    }
    if (m_lock->error() == QLockFile::LockFailedError && removeAbandoned(m_lock->fileName()) && m_lock->tryLock(0)) {
        return Result::acquired;
    }
    return m_lock->error() == QLockFile::LockFailedError ? Result::heldElsewhere : Result::unavailable;
}

bool DataRootLock::isLocked() const
{
    return m_lock->isLocked();
}

void DataRootLock::unlock()
{
    m_lock->unlock();
}
