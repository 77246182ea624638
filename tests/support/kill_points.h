#pragma once

#include <QByteArray>
#include <QLoggingCategory>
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

/// Runs an action, in this process, each time the code under test logs a given message in one of
/// the logging categories that rules switch on (e.g. "quenlow.repository.debug=true"). One hook
/// at a time; the previous handler and rules come back when it goes.
class LogMessageHook final {
public:
    LogMessageHook(const QByteArray& message, const QString& rules, std::function<void()> action)
    {
        state().message = message;
        state().action = std::move(action);
        state().previous = qInstallMessageHandler(&LogMessageHook::handle);
        QLoggingCategory::setFilterRules(rules);
    }
    ~LogMessageHook()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(state().previous);
        state() = State{};
    }
    LogMessageHook(const LogMessageHook&) = delete;
    LogMessageHook& operator=(const LogMessageHook&) = delete;

private:
    struct State {
        QByteArray message;
        std::function<void()> action;
        QtMessageHandler previous = nullptr;
    };
    static State& state()
    {
        static State current;
        return current;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (!state().message.isEmpty() && text.toUtf8() == state().message && state().action) {
            state().action();
        } else if (type != QtDebugMsg && state().previous) {
            state().previous(type, context, text);
        }
    }
};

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
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return {};
    }
    if (WIFSIGNALED(status)) {
        return ChildEnd{WTERMSIG(status) == SIGKILL, -1};
    }
    return ChildEnd{false, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

} // namespace testing
