/*
 * Creates a provider's value on its first read, caches it under the provider's address, and later
 * resets or disposes it. Factories call back into the container, so creations nest: m_creating is
 * the stack of those in progress, and its top is recorded as the watcher. Resets follow these
 * records from a value to its watchers; destruction walks m_creationOrder backwards.
 */
#include "core/state/provider_container.h"

#include "core/errors/app_exception.h"
#include "core/state/async_state_holder.h"

#include <algorithm>

ProviderContainer::ProviderContainer(QObject* parent)
    : QObject(parent)
{
}

ProviderContainer::~ProviderContainer()
{
    // Dispose in reverse order of creation: a value never outlives what it was made from.
    for (auto it = m_creationOrder.rbegin(); it != m_creationOrder.rend(); ++it) {
        auto found = m_entries.find(*it);
        if (found == m_entries.end()) {
            continue;
        }
        Entry entry = std::move(found->second);
        m_entries.erase(found);
        if (entry.dispose) {
            entry.dispose();
        }
    }
}

bool ProviderContainer::exists(const ProviderBase& provider) const
{
    const auto it = m_entries.find(&provider);
    // An entry may hold only dependents: after a reset, or when a watched provider's factory
    // threw.
    return it != m_entries.end() && it->second.value;
}

std::shared_ptr<void> ProviderContainer::readErased(const ProviderBase& provider, const ErasedFactory& factory,
                                                    bool watching)
{
    if (watching && !m_creating.empty()) {
        // Recorded even when the value exists already, so a later reset reaches the watcher.
        auto& dependents = m_entries[&provider].dependents;
        const ProviderBase* watcher = m_creating.back();
        if (std::find(dependents.begin(), dependents.end(), watcher) == dependents.end()) {
            dependents.push_back(watcher);
        }
    }
    auto it = m_entries.find(&provider);
    if (it != m_entries.end() && it->second.value) {
        return it->second.value;
    }
    // If a's factory reads b and b's reads a, the stack is [a, b] when a is asked for again, so
    // this throws instead of recursing.
    if (std::find(m_creating.begin(), m_creating.end(), &provider) != m_creating.end()) {
        throw AppException(QStringLiteral("Provider %1 depends on itself").arg(QString::fromUtf8(provider.name())));
    }

    m_creating.push_back(&provider);
    Entry created;
    try {
        created = factory(*this);
    } catch (...) {
        m_creating.pop_back();
        throw;
    }
    m_creating.pop_back();

    Entry& entry = m_entries[&provider];
    // The new entry has no dependents yet; without carrying the recorded watchers over, a later
    // reset would not reach them.
    created.dependents = std::move(entry.dependents);
    entry = std::move(created);
    m_creationOrder.erase(std::remove(m_creationOrder.begin(), m_creationOrder.end(), &provider),
                          m_creationOrder.end());
    m_creationOrder.push_back(&provider);
    std::shared_ptr<void> value = entry.value;
    // Started only once stored and off the stack, so build() can read this very provider without
    // the cycle error.
    if (entry.holder) {
        entry.holder->start();
    }
    return value;
}

void ProviderContainer::reset(const ProviderBase& provider)
{
    std::vector<const ProviderBase*> resetOrder;
    disposeEntry(&provider, resetOrder);
}

void ProviderContainer::disposeEntry(const ProviderBase* provider, std::vector<const ProviderBase*>& resetOrder)
{
    // With b and c watching a, and d watching both, the order is a, b, d, c; the second visit to d
    // stops here.
    if (std::find(resetOrder.begin(), resetOrder.end(), provider) != resetOrder.end()) {
        return;
    }
    resetOrder.push_back(provider);
    auto it = m_entries.find(provider);
    if (it == m_entries.end()) {
        return;
    }
    // Copied, since the calls below may create providers that watch this one and so append to the
    // original list.
    const std::vector<const ProviderBase*> dependents = it->second.dependents;
    if (it->second.holder) {
        it->second.holder->rebuild();
    } else if (it->second.value) {
        std::function<void()> dispose = std::move(it->second.dispose);
        // Emptied before the disposer runs, whose closure keeps its own reference to the value.
        it->second.value.reset();
        it->second.dispose = nullptr;
        if (dispose) {
            dispose();
        }
    }
    for (const ProviderBase* dependent : dependents) {
        disposeEntry(dependent, resetOrder);
    }
}
