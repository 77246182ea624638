#pragma once

#include "core/errors/app_exception.h"
#include "core/state/async_value.h"
#include "core/state/future_utils.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <memory>
#include <vector>

/// The untyped part of an asynchronous state holder: one change signal and the two ways the
/// container or another state holder can make it load again.
class AsyncStateHolderBase : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AsyncStateHolderBase)

public:
    explicit AsyncStateHolderBase(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    /// Runs the first build; called once by the container right after creation.
    virtual void start() = 0;
    /// Loads afresh from the start, as a newly created holder would (the value is loading).
    virtual void rebuild() = 0;
    /// Loads afresh because another state holder changed what this one shows: the last data
    /// stays on screen, marked as refreshing, until the fresh data replaces it.
    virtual void reload() = 0;

Q_SIGNALS:
    void changed();
};

/// A state holder whose value is loaded by build() and replaced by its own operations.
template <typename T>
class AsyncStateHolder : public AsyncStateHolderBase {
public:
    using AsyncStateHolderBase::AsyncStateHolderBase;

    const AsyncValue<T>& state() const { return m_state; }

    /// Completes with the data of the load or operation in progress, or at once with the
    /// current data; fails with the current error.
    QFuture<T> future()
    {
        if (m_state.hasData()) {
            return readyFuture(*m_state.value());
        }
        if (m_state.hasError()) {
            return failedFuture<T>(*m_state.error());
        }
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        m_waiting.push_back(promise);
        return promise->future();
    }

    void start() override { runBuild(false); }
    void rebuild() override { runBuild(false); }
    void reload() override { runBuild(m_state.hasData()); }

protected:
    /// Loads the initial value. Runs on the UI thread; blocking work goes to the storage worker.
    virtual QFuture<T> build() = 0;

    void setState(AsyncValue<T> state)
    {
        m_state = std::move(state);
        if (!m_state.isLoading() && !m_state.isRefreshing()) {
            resolveWaiting();
        }
        Q_EMIT changed();
    }
    void setLoading() { setState(AsyncValue<T>::loading(m_state.value())); }
    void setData(T value) { setState(AsyncValue<T>::data(std::move(value))); }
    void setError(const AppException& error) { setState(AsyncValue<T>::error(error, m_state.value())); }
    /// A change failed and value is put back: one state change with the value and the failure,
    /// so observers never see the error status on the way.
    void restoreAfterFailure(T value, const AppException& failure)
    {
        setState(AsyncValue<T>::restored(std::move(value), failure));
    }

    /// Drops the result of a build that is still running, so that an operation's own value
    /// is not overwritten by an older load.
    void supersedeBuild() { ++m_generation; }

private:
    void runBuild(bool refreshing)
    {
        const quint64 generation = ++m_generation;
        if (refreshing) {
            setState(AsyncValue<T>::data(*m_state.value(), true));
        } else {
            setLoading();
        }
        QFuture<T> loaded;
        try {
            loaded = build();
        } catch (...) {
            setError(AppException::current());
            return;
        }
        // A continuation that takes the future runs on success and on failure alike.
        continueOn(this, loaded, [this, generation](QFuture<T> done) {
            if (generation != m_generation) {
                return;
            }
            try {
                setData(takeResult(done));
            } catch (...) {
                setError(AppException::current());
            }
        });
    }

    void resolveWaiting()
    {
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        for (const auto& promise : waiting) {
            if (m_state.hasData()) {
                promise->addResult(*m_state.value());
            } else if (m_state.error()) {
                promise->setException(*m_state.error());
            }
            promise->finish();
        }
    }

    AsyncValue<T> m_state;
    quint64 m_generation = 0;
    std::vector<std::shared_ptr<QPromise<T>>> m_waiting;
};
