/*
 * Supplies the system clock and, on Linux, sets the process's time zone.
 */
#include "core/platform/clock.h"

#include <QFileInfo>

const Provider<Clock> clockProvider("clockProvider",
                                    [](ProviderContainer&) { return std::make_shared<SystemClock>(); });

void pinLocalTimeZone()
{
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime"))) {
        // The leading colon marks a file path, not a zone rule.
        qputenv("TZ", ":/etc/localtime");
    }
#endif
}
