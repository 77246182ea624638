#pragma once

#include "core/errors/app_exception.h"

#include <QFuture>
#include <QPromise>

/// The result of a finished future; rethrows its failure as an AppException.
template <typename T>
T takeResult(QFuture<T>& future)
{
    try {
        future.waitForFinished();
        if constexpr (std::is_void_v<T>) {
            if (future.isCanceled()) {
                throw AppException(QStringLiteral("The operation was cancelled"));
            }
        } else {
            if (future.resultCount() == 0) {
                throw AppException(QStringLiteral("The operation was cancelled"));
            }
            return future.result();
        }
    } catch (const AppException&) {
        throw;
    } catch (...) {
        throw AppException::current();
    }
}

/// A future that already holds one result (QtFuture::makeReadyFuture would turn a list into
/// several results).
template <typename T>
QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

/// A future that has already failed with the given error.
template <typename T>
QFuture<T> failedFuture(const AppException& error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}
