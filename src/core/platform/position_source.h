#pragma once

#include "core/errors/app_exception.h"
#include "core/state/provider_container.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGeoPositionInfo;
class QGeoPositionInfoSource;

/// A place on the earth: latitude and longitude in degrees.
struct GeoPosition {
    double latitude = 0.0;
    double longitude = 0.0;

    bool operator==(const GeoPosition&) const = default;
};

/// What the user allows this app to do with the location service.
enum class LocationPermission { denied, deniedForever, granted };

/// How precise a requested position should be.
enum class PositionAccuracy { low, medium, high };

/// The current position did not arrive within the time limit of the request.
class PositionTimeoutException final : public AppException {
public:
    explicit PositionTimeoutException(std::chrono::milliseconds timeLimit);

    void raise() const override { throw *this; }
    PositionTimeoutException* clone() const override { return new PositionTimeoutException(*this); }
};

/// The operating system's location service. Every operation is called on the UI thread and
/// finishes its future there.
class PositionSource {
public:
    virtual ~PositionSource() = default;

    /// Whether the system's location service is switched on.
    virtual QFuture<bool> isLocationServiceEnabled() = 0;
    /// The permission as it stands, without asking the user.
    virtual QFuture<LocationPermission> checkPermission() = 0;
    /// Asks for permission (where the system asks the user) and answers with the outcome.
    virtual QFuture<LocationPermission> requestPermission() = 0;
    /// One fresh position. Fails with PositionTimeoutException when none arrives within
    /// timeLimit, and with AppException for every other failure. A single request has no
    /// distance filter.
    virtual QFuture<GeoPosition> currentPosition(PositionAccuracy accuracy, std::chrono::milliseconds timeLimit) = 0;
    /// The last position the system knows of, if any.
    virtual QFuture<std::optional<GeoPosition>> lastKnownPosition() = 0;
};

/// The location service through Qt Positioning (QGeoPositionInfoSource).
///
/// Qt 6.4 reports neither an on/off switch nor a permission as such, so they are read from what
/// the platform does report (see the .cpp for the mapping). The platform source is created at
/// the first call, not before: on some systems creating it is what asks the user for access.
class QtPositionSource final : public QObject, public PositionSource {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QtPositionSource)

public:
    /// Makes the platform source, parented to the given object; may give nullptr.
    using SourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;

    /// The platform's default source.
    QtPositionSource();
    /// A particular source (tests replay a log through the "nmea" plugin).
    explicit QtPositionSource(SourceFactory factory, QObject* parent = nullptr);
    ~QtPositionSource() override;

    QFuture<bool> isLocationServiceEnabled() override;
    QFuture<LocationPermission> checkPermission() override;
    QFuture<LocationPermission> requestPermission() override;
    QFuture<GeoPosition> currentPosition(PositionAccuracy accuracy, std::chrono::milliseconds timeLimit) override;
    QFuture<std::optional<GeoPosition>> lastKnownPosition() override;

private:
    struct PendingRequest;

    QGeoPositionInfoSource* source();
    struct Availability {
        bool methodsAvailable = false;
        bool refused = false;
    };
    /// Asks the platform which positioning methods it can use now; remembers a refusal.
    Availability probeAvailability();
    void handlePosition(const QGeoPositionInfo& info);
    void handleError(int error);
    void finishPending(const std::shared_ptr<PendingRequest>& request);
    void failAllPending(const AppException& error);

    SourceFactory m_factory;
    QPointer<QGeoPositionInfoSource> m_source;
    bool m_accessRefused = false;
    bool m_probing = false;
    bool m_probeRefused = false;
    std::vector<std::shared_ptr<PendingRequest>> m_pending;
};

/// The location service of this machine. Tests override it with a fake.
extern const Provider<PositionSource> positionSourceProvider;
