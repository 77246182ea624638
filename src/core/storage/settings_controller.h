#pragma once

#include "core/state/async_state_holder.h"
#include "core/storage/storage_worker.h"

#include <functional>
#include <memory>

/// A state holder of one setting, changed by the optimistic update rule: the new value is
/// published at once, then written; when the write fails, the previous value (or the fallback
/// when none was loaded) comes back together with the failure in one state change, and the
/// failure is passed on to the caller.
template <typename T>
class SettingsController : public AsyncStateHolder<T> {
public:
    explicit SettingsController(std::shared_ptr<StorageWorker> worker, QObject* parent = nullptr)
        : AsyncStateHolder<T>(parent)
        , m_worker(std::move(worker))
    {
    }

    /// Shows value for the rest of this run without writing it anywhere (previews, screenshots);
    /// a load still running is dropped, so the stored value does not replace it.
    void showWithoutSaving(T value)
    {
        this->supersedeBuild();
        this->setData(std::move(value));
    }

protected:
    /// Runs a read job on the storage worker (for build()).
    template <typename Job>
    QFuture<T> load(Job job)
    {
        return m_worker->submit(std::move(job));
    }

    /// Publishes newValue, runs write on the storage worker, and restores on failure.
    QFuture<void> update(T newValue, T fallback, std::function<void()> write)
    {
        auto worker = m_worker;
        return updateWith(std::move(newValue), std::move(fallback),
                          [worker, write = std::move(write)] { return worker->submit(write); });
    }

    /// Like update(), for a write that is itself asynchronous; it is started right after the
    /// new value is published.
    QFuture<void> updateWith(T newValue, T fallback, const std::function<QFuture<void>()>& write)
    {
        const std::optional<T> previous = this->state().dataOrNull();
        this->supersedeBuild();
        this->setData(newValue);
        auto restore = std::make_shared<T>(previous.value_or(std::move(fallback)));
        QFuture<void> written;
        try {
            written = write();
        } catch (...) {
            written = failedFuture<void>(AppException::current());
        }
        return continueOn(this, written, [this, restore](QFuture<void> done) {
            try {
                takeResult(done);
            } catch (const AppException& error) {
                this->restoreAfterFailure(*restore, error);
                throw;
            }
        });
    }

    std::shared_ptr<StorageWorker> worker() const { return m_worker; }

private:
    std::shared_ptr<StorageWorker> m_worker;
};
