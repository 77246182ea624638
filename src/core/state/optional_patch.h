#pragma once

#include <optional>

/// Marks an optional field as "given, and absent" in a copyWith call.
struct ClearValue {
    explicit constexpr ClearValue() = default;
};
inline constexpr ClearValue clearValue{};

/// One argument of a copyWith for a field that is itself optional: it tells "not given"
/// (keep the old value) from "given as absent" (clear it) and "given with a value".
template <typename T>
class OptionalPatch {
public:
    OptionalPatch() = default;
    OptionalPatch(T value) // NOLINT(google-explicit-constructor): reads naturally at call sites
        : m_given(true)
        , m_value(std::move(value))
    {
    }
    OptionalPatch(ClearValue) // NOLINT(google-explicit-constructor)
        : m_given(true)
    {
    }
    OptionalPatch(std::optional<T> value) // NOLINT(google-explicit-constructor)
        : m_given(true)
        , m_value(std::move(value))
    {
    }

    bool isGiven() const { return m_given; }
    std::optional<T> applyTo(const std::optional<T>& old) const { return m_given ? m_value : old; }

private:
    bool m_given = false;
    std::optional<T> m_value;
};
