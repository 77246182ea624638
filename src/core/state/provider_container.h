#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

class ProviderContainer;
class AsyncStateHolderBase;

/// Identity of a provider. Providers are constant descriptions (a name and a factory); the
/// values they produce live in a ProviderContainer.
class ProviderBase {
public:
    explicit ProviderBase(const char* name)
        : m_name(name)
    {
    }
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;
    virtual ~ProviderBase() = default;

    const char* name() const { return m_name; }

private:
    const char* m_name;
};

/// A lazily created, cached value of type T. When T is an asynchronous state holder, the
/// container starts its build after creation, and a reset makes it load again instead of
/// replacing the object, so that views observing it keep working.
template <typename T>
class Provider final : public ProviderBase {
public:
    using Factory = std::function<std::shared_ptr<T>(ProviderContainer&)>;
    using Disposer = std::function<void(const std::shared_ptr<T>&, ProviderContainer&)>;

    Provider(const char* name, Factory factory, Disposer disposer = {})
        : ProviderBase(name)
        , m_factory(std::move(factory))
        , m_disposer(std::move(disposer))
    {
    }

    const Factory& factory() const { return m_factory; }
    const Disposer& disposer() const { return m_disposer; }

private:
    Factory m_factory;
    Disposer m_disposer;
};

/// Holds the providers' values for one run of the app (or one test).
class ProviderContainer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProviderContainer)

public:
    explicit ProviderContainer(QObject* parent = nullptr);
    ~ProviderContainer() override;

    /// The provider's value, created at the first read.
    template <typename T>
    std::shared_ptr<T> read(const Provider<T>& provider)
    {
        return std::static_pointer_cast<T>(readErased(provider, typedEntryFactory(provider), false));
    }

    /// Like read(), and when called from another provider's factory, records that the other
    /// provider depends on this one: resetting this one resets the other as well.
    template <typename T>
    std::shared_ptr<T> watch(const Provider<T>& provider)
    {
        return std::static_pointer_cast<T>(readErased(provider, typedEntryFactory(provider), true));
    }

    /// Whether the provider currently has a value.
    bool exists(const ProviderBase& provider) const;

    /// Replaces the provider's factory in this container (tests, command line). Must be called
    /// before the provider is first read.
    template <typename T>
    void overrideWith(const Provider<T>& provider, typename Provider<T>::Factory factory)
    {
        m_overrides[&provider] = [factory = std::move(factory)](ProviderContainer& container) {
            return std::static_pointer_cast<void>(factory(container));
        };
    }

    template <typename T>
    void overrideWithValue(const Provider<T>& provider, std::shared_ptr<T> value)
    {
        overrideWith(provider, [value](ProviderContainer&) { return value; });
    }

    /// Disposes the provider's value (and those that watch it) so the next read creates a new
    /// one. A state holder is never replaced: it stays the same object and loads its value
    /// again, so views observing it keep working. This is the one way a reset reaches views;
    /// code that needs a plain provider's value reads it afresh for each use.
    void reset(const ProviderBase& provider);

private:
    struct Entry {
        std::shared_ptr<void> value;
        AsyncStateHolderBase* holder = nullptr;
        std::function<void()> dispose;
        std::vector<const ProviderBase*> dependents;
    };
    using ErasedFactory = std::function<Entry(ProviderContainer&)>;

    template <typename T>
    ErasedFactory typedEntryFactory(const Provider<T>& provider)
    {
        return [&provider](ProviderContainer& container) {
            std::shared_ptr<T> value;
            if (auto it = container.m_overrides.find(&provider); it != container.m_overrides.end()) {
                value = std::static_pointer_cast<T>(it->second(container));
            } else {
                value = provider.factory()(container);
            }
            Entry entry;
            entry.value = value;
            if constexpr (std::is_base_of_v<AsyncStateHolderBase, T>) {
                entry.holder = value.get();
            }
            if (provider.disposer()) {
                entry.dispose = [value, &provider, &container]() {
                    provider.disposer()(value, container);
                };
            }
            return entry;
        };
    }

    std::shared_ptr<void> readErased(const ProviderBase& provider, const ErasedFactory& factory, bool watching);
    void disposeEntry(const ProviderBase* provider, std::vector<const ProviderBase*>& resetOrder);

    std::unordered_map<const ProviderBase*, Entry> m_entries;
    std::vector<const ProviderBase*> m_creationOrder;
    std::vector<const ProviderBase*> m_creating;
    std::unordered_map<const ProviderBase*, std::function<std::shared_ptr<void>(ProviderContainer&)>> m_overrides;
};
