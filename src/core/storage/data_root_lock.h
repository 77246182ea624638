#pragma once

#include "core/state/provider_container.h"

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

/// The lock of this run's data root. The window takes it at start-up and hands it over here
/// (main overrides this provider with the lock it holds), so that whoever replaces the data root
/// in the running app (the migration import) works under the same lock and never takes a second
/// one. Without an override it is a lock on the data root of the Documents folder, not yet taken.
extern const Provider<DataRootLock> dataRootLockProvider;
