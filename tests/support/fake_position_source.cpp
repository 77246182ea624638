/*
 * Answers location queries from the public fields and counts each call before answering it. The
 * answers are finished futures, except that currentPosition() can park its promise in m_held until
 * releaseCurrentPosition() settles it from the fields as they are by then.
 */
#include "support/fake_position_source.h"

#include "core/state/future_utils.h"

namespace testing {

QFuture<bool> FakePositionSource::isLocationServiceEnabled()
{
    ++serviceChecks;
    return QtFuture::makeReadyFuture(enabled);
}

QFuture<LocationPermission> FakePositionSource::checkPermission()
{
    ++permissionChecks;
    return QtFuture::makeReadyFuture(permission);
}

QFuture<LocationPermission> FakePositionSource::requestPermission()
{
    ++permissionRequests;
    // Stored so that a later checkPermission() agrees with this answer.
    permission = answerToRequest;
    return QtFuture::makeReadyFuture(permission);
}

QFuture<GeoPosition> FakePositionSource::currentPosition(PositionAccuracy accuracy, std::chrono::milliseconds timeLimit)
{
    ++currentPositionRequests;
    requestedAccuracy = accuracy;
    requestedTimeLimit = timeLimit;
    auto promise = std::make_shared<QPromise<GeoPosition>>();
    promise->start();
    if (holdCurrentPosition) {
        // Keeps the promise alive past this call; a QPromise destroyed unfinished cancels its
        // future.
        m_held.push_back(promise);
    } else {
        answerCurrent(*promise);
    }
    return promise->future();
}

QFuture<std::optional<GeoPosition>> FakePositionSource::lastKnownPosition()
{
    ++lastKnownRequests;
    if (lastKnownError) {
        return failedFuture<std::optional<GeoPosition>>(*lastKnownError);
    }
    return QtFuture::makeReadyFuture(lastKnown);
}

void FakePositionSource::releaseCurrentPosition()
{
    // Emptied before anything is answered, so a request held in reaction to an answer joins a
    // fresh list instead of changing the one being walked.
    const auto held = std::move(m_held);
    m_held.clear();
    for (const auto& promise : held) {
        answerCurrent(*promise);
    }
}

void FakePositionSource::answerCurrent(QPromise<GeoPosition>& promise) const
{
    // A position wins over an error when both are set.
    if (current) {
        promise.addResult(*current);
    } else if (currentError) {
        promise.setException(*currentError);
    } else {
        promise.setException(PositionTimeoutException(requestedTimeLimit));
    }
    promise.finish();
}

} // namespace testing
