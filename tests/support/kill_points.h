#pragma once

#include "support/log_message_hook.h"

#include <QByteArray>
#include <QString>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace testing {

/// What became of a child process that was to be killed.
struct ChildEnd {
    bool killed = false; ///< ended by SIGKILL
    int exitCode = -1;   ///< its exit code when it ended on its own
};

/// Waits for a child process to end and says how it ended.
inline ChildEnd waitForChild(pid_t child)
{
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return {};
    }
    if (WIFSIGNALED(status)) {
        return ChildEnd{WTERMSIG(status) == SIGKILL, -1};
    }
    return ChildEnd{false, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

/// Runs work in a forked child that dies by SIGKILL, without any clean-up, the moment the code
/// under test logs the message killAt (an empty one: never) in one of the logging categories
/// named by rules (e.g. "quenlow.repository.debug=true"). The child exits 0 when work returns,
/// 1 when it throws. Fork only while no database connection is open in this process.
inline ChildEnd runKilledAt(const QByteArray& killAt, const QString& rules, const std::function<void()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const LogMessageHook hook(killAt, rules, [] { ::kill(::getpid(), SIGKILL); });
        int code = 0;
        try {
            work();
        } catch (...) {
            code = 1;
        }
        ::_exit(code);
    }
    return waitForChild(child);
}

} // namespace testing
