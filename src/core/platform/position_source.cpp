#include "core/platform/position_source.h"

#include "core/state/future_utils.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QPromise>
#include <QTimer>

#include <algorithm>

// How Qt Positioning's reports become the operations of PositionSource.
//
// Qt 6.4 has no permission interface and no "location services are off" query. What it has:
// - createDefaultSource() gives no source when the platform has no positioning back end at all;
// - supportedPositioningMethods() names the methods usable right now and is documented to be
//   empty when the user has switched the location service off (on Windows it asks for access,
//   which is when the system shows its consent prompt; with geoclue2 it asks the geoclue
//   manager over D-Bus);
// - the error AccessError says the platform refused this app: geoclue2 sets it when the manager
//   cannot be asked or its agent refuses a client, Windows when access is denied;
// - UpdateTimeoutError ends a requestUpdate() that got no position in time.
//
// From that:
// - service enabled: a source exists and either some method is available, or the availability
//   query was answered with AccessError (the service is there but refuses us, which is a
//   permission matter, not a switched-off service);
// - permission: denied while the platform's last word was AccessError (from the availability
//   query, which reports it through the error signal, or from a position request), granted
//   otherwise, since platforms ask the user when a
//   position is first requested. "Denied forever" is never reported: Qt cannot tell it apart;
// - permission request: forget the remembered refusal and ask the platform again;
// - current position: requestUpdate() with the time limit, guarded by a timer of our own in case
//   a back end never answers; UpdateTimeoutError and our timer both give
//   PositionTimeoutException, AccessError, ClosedError and UnknownSourceError give an
//   AppException with a readable message.

namespace {

std::optional<GeoPosition> positionOf(const QGeoPositionInfo& info)
{
    if (!info.isValid() || !info.coordinate().isValid()) {
        return std::nullopt;
    }
    return GeoPosition{info.coordinate().latitude(), info.coordinate().longitude()};
}

// Medium accuracy is street level (about 100 m), which the non-satellite methods give quickly:
// Windows asks for its default accuracy and geoclue2 for street level. Satellites (Windows'
// high accuracy, geoclue2's exact level) are asked for only for high accuracy. A source that has
// only satellite methods uses them whatever is preferred.
QGeoPositionInfoSource::PositioningMethods methodsFor(PositionAccuracy accuracy)
{
    switch (accuracy) {
    case PositionAccuracy::low:
    case PositionAccuracy::medium:
        break;
    case PositionAccuracy::high:
        return QGeoPositionInfoSource::AllPositioningMethods;
    }
    return QGeoPositionInfoSource::NonSatellitePositioningMethods;
}

QString errorMessage(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return QStringLiteral("The system refused access to the location.");
    case QGeoPositionInfoSource::ClosedError:
        return QStringLiteral("The location service was switched off.");
    default:
        return QStringLiteral("The location service failed.");
    }
}

} // namespace

PositionTimeoutException::PositionTimeoutException(std::chrono::milliseconds timeLimit)
    : AppException(QStringLiteral("No position within %1 ms").arg(timeLimit.count()))
{
}

struct QtPositionSource::PendingRequest {
    QPromise<GeoPosition> promise;
    QTimer timer;
    std::chrono::milliseconds timeLimit{};
};

QtPositionSource::QtPositionSource()
    : QtPositionSource([](QObject* parent) { return QGeoPositionInfoSource::createDefaultSource(parent); })
{
}

QtPositionSource::QtPositionSource(SourceFactory factory, QObject* parent)
    : QObject(parent)
    , m_factory(std::move(factory))
{
}

QtPositionSource::~QtPositionSource()
{
    failAllPending(AppException(QStringLiteral("The location service was shut down.")));
}

QGeoPositionInfoSource* QtPositionSource::source()
{
    // A missing back end is asked for again next time: on some systems a refused consent
    // prompt is what made the source fail.
    if (!m_source && m_factory) {
        m_source = m_factory(this);
        if (m_source) {
            connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &QtPositionSource::handlePosition);
            connect(m_source, &QGeoPositionInfoSource::errorOccurred, this,
                    [this](QGeoPositionInfoSource::Error error) { handleError(int(error)); });
        }
    }
    return m_source;
}

QtPositionSource::Availability QtPositionSource::probeAvailability()
{
    // The refusal is seen through the error signal emitted during the query: error() may still
    // hold the outcome of an earlier request.
    m_probing = true;
    m_probeRefused = false;
    const QGeoPositionInfoSource::PositioningMethods methods = m_source->supportedPositioningMethods();
    m_probing = false;
    return {methods != QGeoPositionInfoSource::NoPositioningMethods, m_probeRefused};
}

QFuture<bool> QtPositionSource::isLocationServiceEnabled()
{
    if (!source()) {
        return readyFuture(false);
    }
    const Availability availability = probeAvailability();
    return readyFuture(availability.methodsAvailable || availability.refused);
}

QFuture<LocationPermission> QtPositionSource::checkPermission()
{
    if (!source()) {
        return readyFuture(LocationPermission::denied);
    }
    probeAvailability();
    return readyFuture(m_accessRefused ? LocationPermission::denied : LocationPermission::granted);
}

QFuture<LocationPermission> QtPositionSource::requestPermission()
{
    if (!source()) {
        return readyFuture(LocationPermission::denied);
    }
    m_accessRefused = false;
    probeAvailability();
    return readyFuture(m_accessRefused ? LocationPermission::denied : LocationPermission::granted);
}

QFuture<GeoPosition> QtPositionSource::currentPosition(PositionAccuracy accuracy, std::chrono::milliseconds timeLimit)
{
    auto request = std::make_shared<PendingRequest>();
    request->timeLimit = timeLimit;
    request->promise.start();
    QFuture<GeoPosition> future = request->promise.future();

    QGeoPositionInfoSource* platform = source();
    if (!platform) {
        request->promise.setException(AppException(QStringLiteral("No location source is available on this system.")));
        request->promise.finish();
        return future;
    }

    request->timer.setSingleShot(true);
    connect(&request->timer, &QTimer::timeout, this, [this, weak = std::weak_ptr<PendingRequest>(request)] {
        if (const auto timedOut = weak.lock()) {
            timedOut->promise.setException(PositionTimeoutException(timedOut->timeLimit));
            finishPending(timedOut);
        }
    });
    // Registered before asking: some back ends (the NMEA replay among them) deliver the position
    // from inside requestUpdate().
    m_pending.push_back(request);
    request->timer.start(timeLimit);
    platform->setPreferredPositioningMethods(methodsFor(accuracy));
    platform->requestUpdate(int(timeLimit.count()));
    return future;
}

QFuture<std::optional<GeoPosition>> QtPositionSource::lastKnownPosition()
{
    if (!source()) {
        return readyFuture(std::optional<GeoPosition>());
    }
    return readyFuture(positionOf(m_source->lastKnownPosition()));
}

void QtPositionSource::handlePosition(const QGeoPositionInfo& info)
{
    const std::optional<GeoPosition> position = positionOf(info);
    if (!position) {
        return;
    }
    m_accessRefused = false;
    const auto waiting = m_pending;
    for (const auto& request : waiting) {
        request->promise.addResult(*position);
        finishPending(request);
    }
}

void QtPositionSource::handleError(int error)
{
    const auto kind = QGeoPositionInfoSource::Error(error);
    if (kind == QGeoPositionInfoSource::NoError) {
        return;
    }
    if (kind == QGeoPositionInfoSource::AccessError) {
        m_accessRefused = true;
        m_probeRefused = m_probeRefused || m_probing;
    }
    if (kind == QGeoPositionInfoSource::UpdateTimeoutError) {
        const auto waiting = m_pending;
        for (const auto& request : waiting) {
            request->promise.setException(PositionTimeoutException(request->timeLimit));
            finishPending(request);
        }
        return;
    }
    failAllPending(AppException(errorMessage(kind)));
}

void QtPositionSource::finishPending(const std::shared_ptr<PendingRequest>& request)
{
    request->timer.stop();
    request->promise.finish();
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), request), m_pending.end());
}

void QtPositionSource::failAllPending(const AppException& error)
{
    const auto waiting = m_pending;
    for (const auto& request : waiting) {
        request->promise.setException(error);
        finishPending(request);
    }
}

const Provider<PositionSource> positionSourceProvider("positionSourceProvider", [](ProviderContainer&) {
    return std::make_shared<QtPositionSource>();
});
