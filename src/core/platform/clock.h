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

extern const Provider<Clock> clockProvider;
