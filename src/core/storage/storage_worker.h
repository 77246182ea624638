#pragma once

#include "core/errors/app_exception.h"
#include "core/state/provider_container.h"

#include <QFuture>
#include <QPromise>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

class QThread;

/// The one background thread that owns the SQLite connection. Jobs run one at a time, in the
/// order they were submitted; a job that combines file moves and database writes therefore
/// cannot interleave with other writes. Failures come back as AppException.
class StorageWorker final {
public:
    StorageWorker();
    ~StorageWorker();
    StorageWorker(const StorageWorker&) = delete;
    StorageWorker& operator=(const StorageWorker&) = delete;

    template <typename Job>
    auto submit(Job job) -> QFuture<std::invoke_result_t<Job>>
    {
        using Result = std::invoke_result_t<Job>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        enqueue([promise, job = std::move(job)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>) {
                    job();
                } else {
                    promise->addResult(job());
                }
            } catch (const QException& error) {
                // QPromise stores a clone, so a subclass of AppException keeps its type.
                promise->setException(error);
            } catch (...) {
                promise->setException(AppException::current());
            }
            promise->finish();
        });
        return future;
    }

    /// Runs a job without a result; its failure is dropped (used for closing connections).
    void post(std::function<void()> job);

    /// Blocks until every job submitted so far has run.
    void drain();

    bool isCurrentThread() const;

private:
    // Shared with the thread, so that the worker may even be destroyed by one of its own jobs
    // (when a job held the last reference): the thread then finishes on its own.
    struct Queue {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idle;
        std::deque<std::function<void()>> jobs;
        bool busy = false;
        bool stopping = false;
    };

    void enqueue(std::function<void()> job);
    static void run(const std::shared_ptr<Queue>& queue);

    std::shared_ptr<Queue> m_queue = std::make_shared<Queue>();
    QThread* m_thread = nullptr;
};

extern const Provider<StorageWorker> storageWorkerProvider;
