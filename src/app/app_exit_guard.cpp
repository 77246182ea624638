/*
 * Collects the questions to be answered before the window may close and asks them one at a time,
 * in the order they were added. Each entry ties a question to a guarded pointer to its owner, so a
 * destroyed owner stops counting without having to sign off. A request walks a copy of the
 * entries, each answer starting the next question, until a refusal or the end of the list finishes
 * the shared promise.
 */
#include "app/app_exit_guard.h"

#include "core/state/future_utils.h"

#include <QCoreApplication>
#include <QPromise>

#include <algorithm>
#include <memory>

const Provider<AppExitGuard> appExitGuardProvider("appExitGuardProvider",
                                                  [](ProviderContainer&) { return std::make_shared<AppExitGuard>(); });

void AppExitGuard::add(QObject* owner, Ask ask)
{
    // An owner has one entry at most: adding it again replaces its question and moves it to the
    // end.
    remove(owner);
    m_entries.append(Entry{owner, std::move(ask)});
}

void AppExitGuard::remove(QObject* owner)
{
    m_entries.removeIf([owner](const Entry& entry) { return entry.owner == owner; });
    prune();
}

bool AppExitGuard::isEmpty() const
{
    return std::none_of(m_entries.cbegin(), m_entries.cend(), [](const Entry& entry) { return !entry.owner.isNull(); });
}

void AppExitGuard::prune()
{
    m_entries.removeIf([](const Entry& entry) { return entry.owner.isNull(); });
}

namespace {

/// Asks the guards from index on, each after the previous agreed.
void askFrom(const std::shared_ptr<QList<std::pair<QPointer<QObject>, AppExitGuard::Ask>>>& guards, int index,
             const std::shared_ptr<QPromise<bool>>& promise)
{
    while (index < guards->size() && guards->at(index).first.isNull()) {
        ++index;
    }
    // Reaching the end means nobody refused; an empty list agrees at once.
    if (index >= guards->size()) {
        promise->addResult(true);
        promise->finish();
        return;
    }
    QObject* owner = guards->at(index).first;
    const QFuture<bool> answer = guards->at(index).second();
    const QFuture<void> done = continueOn(owner, answer, [guards, index, promise](QFuture<bool> finished) {
        bool agreed = false;
        try {
            agreed = takeResult(finished);
        } catch (const AppException&) {
            // A question that fails counts as a refusal, so the exit does not go ahead without an
            // answer.
            agreed = false;
        }
        // The first refusal ends the walk: if the second of three guards refuses, the third is not
        // asked.
        if (!agreed) {
            promise->addResult(false);
            promise->finish();
            return;
        }
        askFrom(guards, index + 1, promise);
    });
    // A guard whose owner went away while it asked no longer holds the window open.
    continueOn(QCoreApplication::instance(), done, [guards, index, promise](QFuture<void> finished) {
        if (finished.isCanceled() && !promise->future().isFinished()) {
            askFrom(guards, index + 1, promise);
        }
    });
}

} // namespace

QFuture<bool> AppExitGuard::requestExit()
{
    prune();
    auto guards = std::make_shared<QList<std::pair<QPointer<QObject>, Ask>>>();
    // Copied because the entries may change while an answer is pending; a guard added meanwhile is
    // not asked in this round.
    for (const Entry& entry : std::as_const(m_entries)) {
        guards->append({entry.owner, entry.ask});
    }
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    askFrom(guards, 0, promise);
    return future;
}
