/*
 * Gathers the home list's first entries in one storage-worker job: the newest ones, the total
 * count and the entries from this day in earlier years, merged without duplicates and sorted
 * newest first.
 */
#include "features/diary/presentation/models/home_first_screen.h"

#include "core/state/provider_container.h"
#include "core/storage/storage_worker.h"
#include "features/diary/data/diary_repository.h"
#include "features/diary/presentation/models/on_this_day.h"

#include <QSet>

#include <algorithm>

QFuture<HomeFirstScreen> loadHomeFirstScreen(ProviderContainer& container, QDate today)
{
    // Fetched before the job is submitted and captured as a shared_ptr, so the job keeps the
    // repository alive and never touches the container.
    std::shared_ptr<DiaryRepository> repository = container.read(diaryRepositoryProvider);
    return container.read(storageWorkerProvider)->submit([repository, today] {
        HomeFirstScreen screen;
        screen.entries = repository->listNewestEntries(homeFirstScreenEntries);
        screen.total = repository->countEntries();
        // An anniversary entry may already be among the newest: 40 newest and 3 anniversaries with
        // 1 in common give 42 rows, not 43.
        QSet<QString> listed;
        for (const DiaryEntry& entry : std::as_const(screen.entries)) {
            listed.insert(entry.id);
        }
        const QList<DiaryEntry> earlier = repository->listEntriesCreatedWhen(
            [today](const QDateTime& createdAt) { return onThisDayYearsAgo(createdAt.date(), today).has_value(); });
        for (const DiaryEntry& entry : earlier) {
            if (!listed.contains(entry.id)) {
                screen.entries.append(entry);
            }
        }
        // In the whole list's order, which the card's "years ago" and the rows follow.
        std::stable_sort(screen.entries.begin(), screen.entries.end(),
                         [](const DiaryEntry& a, const DiaryEntry& b) { return a.createdAt > b.createdAt; });
        return screen;
    });
}
