#include "core/storage/data_root_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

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
