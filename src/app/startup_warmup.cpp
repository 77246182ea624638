#include "app/startup_warmup.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <QDBusConnection>
#include <QThreadPool>
#endif

void warmUpToolkitInBackground()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The connection is shared by the whole process; the pool finishes the task before the
    // application ends.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
#endif
}
