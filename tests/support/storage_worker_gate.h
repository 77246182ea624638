#pragma once

#include "core/state/provider_container.h"
#include "core/storage/storage_worker.h"

#include <QSemaphore>

#include <memory>

namespace testing {

/// Keeps the storage worker busy until released (at the latest when the gate goes), so that
/// state holders whose loads were submitted meanwhile are reliably still loading.
class StorageWorkerGate final {
public:
    explicit StorageWorkerGate(ProviderContainer& container)
    {
        container.read(storageWorkerProvider)->post([semaphore = m_semaphore] { semaphore->acquire(); });
    }
    ~StorageWorkerGate() { release(); }
    StorageWorkerGate(const StorageWorkerGate&) = delete;
    StorageWorkerGate& operator=(const StorageWorkerGate&) = delete;

    void release()
    {
        if (!m_released) {
            m_released = true;
            m_semaphore->release();
        }
    }

private:
    std::shared_ptr<QSemaphore> m_semaphore = std::make_shared<QSemaphore>(0);
    bool m_released = false;
};

} // namespace testing
