#include "core/storage/storage_worker.h"

#include <QThread>

const Provider<StorageWorker> storageWorkerProvider("storageWorkerProvider",
                                                    [](ProviderContainer&) { return std::make_shared<StorageWorker>(); });

StorageWorker::StorageWorker()
{
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("quenlow-storage"));
    m_thread->start();
}

StorageWorker::~StorageWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread->wait();
    delete m_thread;
}

void StorageWorker::post(std::function<void()> job)
{
    enqueue([job = std::move(job)] {
        try {
            job();
        } catch (...) {
            // Nobody waits for a posted job; its failure has no one to reach.
        }
    });
}

void StorageWorker::drain()
{
    if (isCurrentThread()) {
        return;
    }
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

bool StorageWorker::isCurrentThread() const
{
    return QThread::currentThread() == m_thread;
}

void StorageWorker::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void StorageWorker::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) {
                // Stopping, and every submitted job has run.
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
        }
        job();
        job = nullptr;
        {
            std::lock_guard lock(m_mutex);
            m_busy = false;
        }
        m_idle.notify_all();
    }
}
