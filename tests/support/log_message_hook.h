#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <functional>

namespace testing {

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

} // namespace testing
