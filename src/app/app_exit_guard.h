#pragma once

#include "core/state/provider_container.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

/// The screens that want a say before the window closes (an editor with unsaved changes). The
/// root asks them when the window is asked to close and closes only when every one agrees.
class AppExitGuard final {
public:
    /// Answers whether the app may end; it may ask the user first.
    using Ask = std::function<QFuture<bool>()>;

    /// Asks while owner exists; removed with owner or by remove().
    void add(QObject* owner, Ask ask);
    void remove(QObject* owner);
    bool isEmpty() const;
    /// Asks the guards one after the other; finishes with true when every one agreed (at once
    /// when there are none) and false at the first that refused.
    QFuture<bool> requestExit();

private:
    struct Entry {
        QPointer<QObject> owner;
        Ask ask;
    };
    void prune();

    QList<Entry> m_entries;
};

extern const Provider<AppExitGuard> appExitGuardProvider;
