#pragma once

#include "core/errors/app_exception.h"

#include <optional>
#include <utility>

/// The value of an asynchronous state holder: loading, data or error. The last data stays
/// readable in every state, so a screen can keep showing it while a reload runs or after a
/// failed operation; a reload that another state holder asked for keeps the data status and
/// only sets the refreshing mark.
template <typename T>
class AsyncValue {
public:
    enum class Status { loading, data, error };

    AsyncValue() = default;

    static AsyncValue loading(std::optional<T> previous = std::nullopt)
    {
        AsyncValue value;
        value.m_value = std::move(previous);
        return value;
    }
    static AsyncValue data(T data, bool refreshing = false)
    {
        AsyncValue value;
        value.m_status = Status::data;
        value.m_value = std::move(data);
        value.m_refreshing = refreshing;
        return value;
    }
    /// Data put back after a change failed: the status is data, and error() tells what failed.
    static AsyncValue restored(T data, AppException failure)
    {
        AsyncValue value = AsyncValue::data(std::move(data));
        value.m_error = std::move(failure);
        return value;
    }
    static AsyncValue error(AppException error, std::optional<T> previous = std::nullopt)
    {
        AsyncValue value;
        value.m_status = Status::error;
        value.m_error = std::move(error);
        value.m_value = std::move(previous);
        return value;
    }

    Status status() const { return m_status; }
    bool isLoading() const { return m_status == Status::loading; }
    bool hasData() const { return m_status == Status::data; }
    bool hasError() const { return m_status == Status::error; }
    /// Data that is being replaced by a reload another state holder asked for.
    bool isRefreshing() const { return m_refreshing; }

    /// The last data, also while loading and after an error.
    const std::optional<T>& value() const { return m_value; }
    /// The data when the status is data, else nothing.
    std::optional<T> dataOrNull() const { return hasData() ? m_value : std::nullopt; }
    /// The error of the error status; with data, the failure of a change that was undone.
    const std::optional<AppException>& error() const { return m_error; }

private:
    Status m_status = Status::loading;
    std::optional<T> m_value;
    std::optional<AppException> m_error;
    bool m_refreshing = false;
};
