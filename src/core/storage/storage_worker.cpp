/*
 * Runs jobs one at a time, in the order they were queued, on one thread of its own. enqueue() and
 * the loop in run() meet in a shared Queue, whose mutex guards the jobs and both flags.
 * Destruction lets the jobs already queued finish first.
 */
#include "core/storage/storage_worker.h"

#include "core/storage/storage_log.h"

#include <QThread>

const Provider<StorageWorker> storageWorkerProvider("storageWorkerProvider", [](ProviderContainer&) {
    return std::make_shared<StorageWorker>();
});

StorageWorker::StorageWorker()
{
    // The thread holds the queue and not the worker, so it can go on after a worker destroyed by
    // its own job.
    m_thread = QThread::create([queue = m_queue] { run(queue); });
    m_thread->setObjectName(QStringLiteral("quenlow-storage"));
    m_thread->start();
}

StorageWorker::~StorageWorker()
{
    {
        std::lock_guard lock(m_queue->mutex);
        // Set under the mutex, so the thread cannot miss it between its check and its sleep.
        m_queue->stopping = true;
    }
    m_queue->wake.notify_all();
    if (isCurrentThread()) {
        // Destroyed by one of its own jobs: the thread ends after that job; the QThread object
        // goes once it has finished.
        QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        // Waiting here would make the thread wait for its own end.
        return;
    }
    m_thread->wait();
    delete m_thread;
}

void StorageWorker::post(std::function<void()> job)
{
    enqueue([job = std::move(job)] {
        try {
            job();
        } catch (...) {
            // Nobody waits for a posted job; the log is the only place its failure can go.
            qCWarning(lcStorage).noquote() << "A posted job failed:" << AppException::current().message();
        }
    });
}

void StorageWorker::drain()
{
    // A job that waited here would wait for itself, since busy stays true while it runs.
    if (isCurrentThread()) {
        return;
    }
    std::unique_lock lock(m_queue->mutex);
    // An empty queue is not enough: a running job has already left it.
    m_queue->idle.wait(lock, [this] { return m_queue->jobs.empty() && !m_queue->busy; });
}

bool StorageWorker::isCurrentThread() const
{
    return QThread::currentThread() == m_thread;
}

void StorageWorker::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(m_queue->mutex);
        m_queue->jobs.push_back(std::move(job));
    }
    m_queue->wake.notify_one();
}

void StorageWorker::run(const std::shared_ptr<Queue>& queue)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(queue->mutex);
            queue->wake.wait(lock, [&] { return queue->stopping || !queue->jobs.empty(); });
            if (queue->jobs.empty()) {
                // Stopping, and every submitted job has run.
                return;
            }
            // Moved out so that it runs without the lock and may itself queue further jobs.
            job = std::move(queue->jobs.front());
            queue->jobs.pop_front();
            // Set under the same lock as the pop, so drain() cannot see an empty queue before the
            // job counts as running.
            queue->busy = true;
        }
        job();
        // Frees what the job captured before the worker counts as idle, and outside the lock,
        // because a captured object's destructor may need the queue.
        job = nullptr;
        {
            std::lock_guard lock(queue->mutex);
            queue->busy = false;
        }
        queue->idle.notify_all();
    }
}
