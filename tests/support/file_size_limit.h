#pragma once

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace testing {

/// Makes every write past a file size fail for as long as it lives, the way a nearly full disk
/// fails it: a write that does not fit is cut short, the next one fails (EFBIG instead of
/// ENOSPC, with the same path through the code). Programs started meanwhile inherit the limit.
/// isActive() tells whether the machine allowed it.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(qint64 bytes)
    {
#ifdef Q_OS_UNIX
        // Without this the system ends the process at the first write past the limit.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &m_previous) == 0) {
            struct rlimit limited = m_previous;
            limited.rlim_cur = rlim_t(bytes);
            m_active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
        }
#else
        Q_UNUSED(bytes);
#endif
    }

    ~FileSizeLimit()
    {
        release();
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const
    {
        return m_active;
    }

    void release()
    {
#ifdef Q_OS_UNIX
        if (m_active) {
            ::setrlimit(RLIMIT_FSIZE, &m_previous);
            std::signal(SIGXFSZ, m_previousHandler);
            m_active = false;
        }
#endif
    }

private:
#ifdef Q_OS_UNIX
    struct rlimit m_previous = {};
    void (*m_previousHandler)(int) = SIG_DFL;
#endif
    bool m_active = false;
};

} // namespace testing
