#pragma once

#include <QFile>
#include <QString>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace testing {

/// Makes a folder refuse names added, removed or renamed in it for as long as it lives, the way
/// a read-only Documents folder does. A plain user gets that from the permissions; root passes
/// any permission check, so there the folder is marked immutable instead. isActive() tells
/// whether the machine allowed either.
class ReadOnlyFolder final {
public:
    explicit ReadOnlyFolder(const QString& path)
        : m_path(path)
    {
#ifdef Q_OS_LINUX
        if (::geteuid() == 0) {
            m_active = setImmutable(true);
            return;
        }
#endif
        m_permissions = QFile::permissions(path);
        m_active = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);
    }

    ~ReadOnlyFolder()
    {
        release();
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool isActive() const
    {
        return m_active;
    }

    /// Makes the folder writable again before the end of the scope.
    void release()
    {
        if (!m_active) {
            return;
        }
        m_active = false;
#ifdef Q_OS_LINUX
        if (::geteuid() == 0) {
            setImmutable(false);
            return;
        }
#endif
        QFile::setPermissions(m_path, m_permissions);
    }

private:
#ifdef Q_OS_LINUX
    bool setImmutable(bool on)
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
#endif

    QString m_path;
    QFile::Permissions m_permissions;
    bool m_active = false;
};

} // namespace testing
