#pragma once

#include "core/errors/app_exception.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QThread>

#include <memory>
#include <type_traits>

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

/// A finished future without a result.
inline QFuture<void> readyFuture()
{
    QPromise<void> promise;
    promise.start();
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

/// Runs fn(finishedFuture) on the application's (UI) thread once the future has finished, and
/// only while context still exists; otherwise fn is skipped and the returned future ends
/// cancelled. fn sees success and failure alike (takeResult() gives the value or rethrows); what
/// it returns or throws becomes the returned future's result or failure.
///
/// Use this instead of QFuture::then(context, ...): Qt 6.4 asserts that the context is still alive
/// when the future finishes, which a page closed (or a container disposed) during a wait breaks.
/// The context must live on the UI thread.
template <typename T, typename F>
auto continueOn(QObject* context, QFuture<T> future, F fn) -> QFuture<std::invoke_result_t<F&, QFuture<T>>>
{
    using Result = std::invoke_result_t<F&, QFuture<T>>;
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> result = promise->future();
    auto handler = std::make_shared<F>(std::move(fn));
    future.then(QtFuture::Launch::Sync, [guard = QPointer<QObject>(context), promise, handler](QFuture<T> done) {
        auto run = [guard, promise, handler, done]() mutable {
            if (!guard) {
                promise->future().cancel();
                promise->finish();
                return;
            }
            try {
                if constexpr (std::is_void_v<Result>) {
                    (*handler)(done);
                } else {
                    promise->addResult((*handler)(done));
                }
            } catch (const QException& error) {
                promise->setException(error);
            } catch (...) {
                promise->setException(AppException::current());
            }
            promise->finish();
        };
        QCoreApplication* application = QCoreApplication::instance();
        if (!application || QThread::currentThread() == application->thread()) {
            run();
        } else {
            QMetaObject::invokeMethod(application, std::move(run), Qt::QueuedConnection);
        }
    });
    return result;
}
