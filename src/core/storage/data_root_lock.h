#pragma once

#include <QString>

#include <memory>

class QLockFile;

/// The one-running-instance lock: a lock file beside the data root ("quenlow.lock" next to the
/// folder "quenlow"), held by the window for its whole run and by the command-line commands that
/// write. Whoever holds it alone may repair, replace or write the data root; recovering an
/// interrupted import happens only while holding it. A lock left by a process that died (a crash,
/// a kill) is taken over.
class DataRootLock final {
public:
    enum class Result {
        acquired,      ///< this process holds the lock now
        heldElsewhere, ///< a running quenlow (the window or a command) holds it
        unavailable,   ///< the lock file cannot be made (the folder refuses new files)
    };

    explicit DataRootLock(const QString& dataRootPath);
    ~DataRootLock();
    DataRootLock(const DataRootLock&) = delete;
    DataRootLock& operator=(const DataRootLock&) = delete;

    /// Tries once, without waiting.
    Result tryLock();
    bool isLocked() const;
    void unlock();

    /// The lock file of a data root.
    static QString lockFilePath(const QString& dataRootPath);

private:
    std::unique_ptr<QLockFile> m_lock;
};
