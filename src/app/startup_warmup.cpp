#include "app/startup_warmup.h"

#include <QFontDatabase>
#include <QThreadPool>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <QDBusConnection>
#endif

void warmUpToolkitInBackground()
{
    // The pool finishes both before the application ends.
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
#endif
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
}
