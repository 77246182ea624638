#pragma once

#include "core/state/provider_container.h"

#include <QDateTime>

/// The current time. Every "now" of the system comes from here so tests can fix it.
class Clock {
public:
    virtual ~Clock() = default;
    /// The current local time.
    virtual QDateTime now() const = 0;
    /// Milliseconds since the Unix epoch.
    qint64 nowMillis() const { return now().toMSecsSinceEpoch(); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

/// Makes local-time conversions cheap on Linux: with TZ unset, the C library looks at
/// /etc/localtime again on every conversion (one stat per stored time read), which dominated the
/// listing of large diaries. Naming the same file in TZ lets it read the zone once. A change of
/// the system's zone is then noticed at the next start. Does nothing when TZ is already set.
void pinLocalTimeZone();

extern const Provider<Clock> clockProvider;
