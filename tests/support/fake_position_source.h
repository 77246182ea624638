#pragma once

#include "core/platform/position_source.h"

#include <QPromise>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace testing {

/// A location service that answers what the test set up and records what it was asked.
class FakePositionSource final : public PositionSource {
public:
    bool enabled = true;
    LocationPermission permission = LocationPermission::granted;
    /// What a permission request answers; the permission becomes that answer.
    LocationPermission answerToRequest = LocationPermission::denied;
    /// The current position. Without one, the request fails with currentError when that is set
    /// and times out otherwise.
    std::optional<GeoPosition> current;
    std::optional<AppException> currentError;
    /// Keeps current-position requests open until releaseCurrentPosition().
    bool holdCurrentPosition = false;
    std::optional<GeoPosition> lastKnown;
    std::optional<AppException> lastKnownError;

    int serviceChecks = 0;
    int permissionChecks = 0;
    int permissionRequests = 0;
    int currentPositionRequests = 0;
    int lastKnownRequests = 0;
    std::optional<PositionAccuracy> requestedAccuracy;
    std::chrono::milliseconds requestedTimeLimit{0};

    QFuture<bool> isLocationServiceEnabled() override;
    QFuture<LocationPermission> checkPermission() override;
    QFuture<LocationPermission> requestPermission() override;
    QFuture<GeoPosition> currentPosition(PositionAccuracy accuracy, std::chrono::milliseconds timeLimit) override;
    QFuture<std::optional<GeoPosition>> lastKnownPosition() override;

    /// Answers the held requests as the fields now say.
    void releaseCurrentPosition();

private:
    void answerCurrent(QPromise<GeoPosition>& promise) const;

    std::vector<std::shared_ptr<QPromise<GeoPosition>>> m_held;
};

} // namespace testing
