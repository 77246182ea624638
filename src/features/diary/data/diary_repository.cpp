/*
 * Turns editor input into diary entries and keeps their database rows in step with the media files
 * they name. Reads, mood changes and plain saves go straight to the database object, while
 * creating and editing first clean the texts and tags. Moving an entry into or out of the trash
 * places the files, writes the row, then drops the old names. Deleting for good takes the rows
 * first and the files after, so a failure in between leaves stray files, not rows without files.
 */
#include "features/diary/data/diary_repository.h"

#include "core/platform/clock.h"
#include "core/storage/local_storage_service.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/data/local/diary_media_files.h"
#include "features/diary/data/repository_log.h"

const Provider<DiaryRepository>
    diaryRepositoryProvider("diaryRepositoryProvider",
                            [](ProviderContainer& container) -> std::shared_ptr<DiaryRepository> {
                                // Watching the database: when it is reset (after a migration import), so is the
                                // repository.
                                return std::make_shared<SqlDiaryRepository>(container.watch(diaryDatabaseProvider),
                                                                            container.read(localStorageServiceProvider),
                                                                            container.read(clockProvider));
                            });

QString untitledEntryTitle()
{
    return QStringLiteral("Untitled entry");
}

namespace {

QString normalizedTitle(const QString& title)
{
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? untitledEntryTitle() : trimmed;
}

// Blank text becomes nullopt, which the database stores as NULL, so a place of only spaces reads
// back as no place.
std::optional<QString> normalizedLocation(const QString& location)
{
    const QString trimmed = location.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

SqlDiaryRepository::SqlDiaryRepository(std::shared_ptr<DiaryDatabase> database,
                                       std::shared_ptr<LocalStorageService> storage, std::shared_ptr<const Clock> clock)
    : m_database(std::move(database))
    , m_storage(std::move(storage))
    , m_clock(std::move(clock))
{
}

QList<DiaryEntry> SqlDiaryRepository::listEntries()
{
    return m_database->listEntries();
}

QList<DiaryEntry> SqlDiaryRepository::listNewestEntries(int count)
{
    // The database takes a negative count as 0, which gives an empty list.
    return m_database->listNewestEntries(count);
}

qsizetype SqlDiaryRepository::countEntries()
{
    return m_database->countEntries();
}

QList<DiaryEntry> SqlDiaryRepository::listEntriesCreatedWhen(const std::function<bool(const QDateTime&)>& wanted)
{
    // The predicate runs once for each live entry, with its creation time in local time, before
    // any full entry is read.
    return m_database->listEntriesCreatedWhen(wanted);
}

QList<DiaryEntry> SqlDiaryRepository::listTrashedEntries()
{
    return m_database->listTrashedEntries();
}

QStringList SqlDiaryRepository::searchEntryIds(const QString& query, bool trashed)
{
    return m_database->searchEntryIds(query, trashed);
}

QStringList SqlDiaryRepository::listTagLibrary()
{
    return m_database->listTagLibrary();
}

QList<DiaryMood> SqlDiaryRepository::listMoodLibrary()
{
    return m_database->listMoodLibrary();
}

DiaryEntry SqlDiaryRepository::createEntry(const DiaryEntryInput& input)
{
    DiaryEntry entry;
    entry.id = LocalStorageService::newUuid();
    entry.title = normalizedTitle(input.title);
    entry.content = input.content.trimmed();
    entry.createdAt = m_clock->now();
    entry.location = normalizedLocation(input.location);
    entry.tags = normalizeTags(input.tags);
    entry.mood = input.mood;
    entry.media = input.media;
    entry.aiAnalysis = input.aiAnalysis;
    m_database->insertEntry(entry);
    return entry;
}

DiaryEntry SqlDiaryRepository::updateEntry(const DiaryEntry& entry, const DiaryEntryInput& input)
{
    const DiaryEntry changed = entry.copyWith({
        .title = normalizedTitle(input.title),
        .content = input.content.trimmed(),
        .mood = input.mood,
        .location = normalizedLocation(input.location),
        .tags = normalizeTags(input.tags),
        .media = input.media,
        .aiAnalysis = input.aiAnalysis,
    });
    // Throws when no row has this id any more, so the changed entry is returned only once it is
    // stored.
    saveEntry(changed);
    return changed;
}

void SqlDiaryRepository::saveEntry(const DiaryEntry& entry)
{
    m_database->updateEntry(entry);
}

void SqlDiaryRepository::deleteEntry(const QString& id)
{
    // Removes the row whether or not it is in the trash, and its media rows go by cascade. No file
    // is touched here, and an unknown id is no error.
    m_database->deleteEntry(id);
}

DiaryEntry SqlDiaryRepository::moveEntryFiles(const DiaryEntry& entry, bool toTrash)
{
    DiaryMediaFiles files(*m_storage);
    QList<MediaFileMove> moves;
    try {
        moves = files.place(entry.media, toTrash);
    } catch (const AppException& error) {
        // No row has been written yet at this point; the separate type lets callers tell this from
        // a failed row update.
        throw MediaFilesNotMovedError(error);
    }
    const char* const action = toTrash ? "trash" : "restore";
    qCDebug(lcRepository, "%s: files placed", action);
    const QList<DiaryMedia> moved = DiaryMediaFiles::movedMedia(moves);
    // moveEntry reads the direction from whether trashedAt is set, so a restore has to clear it
    // explicitly.
    const DiaryEntry changed = toTrash ? entry.copyWith({.trashedAt = m_clock->now(), .media = moved})
                                       : entry.copyWith({.trashedAt = clearValue, .media = moved});
    try {
        // The row changes only if it is still on the other side: trashing an entry that is already
        // trashed matches 0 rows, throws and rolls back.
        m_database->moveEntry(changed);
    } catch (...) {
        const AppException error = AppException::current();
        // The row still names the old files, which were never touched.
        const QStringList left = files.dropNewNames(moves);
        // New names that could not be removed are listed after the database's own message, so the
        // cause still comes first.
        if (!left.isEmpty()) {
            throw AppException(error.message() + QStringLiteral(" Extra copies that could not be removed: ") +
                               left.join(QStringLiteral(", ")));
        }
        throw error;
    }
    qCDebug(lcRepository, "%s: row written", action);
    // An old name that cannot go is a second name of a file the row reaches; the data check
    // finds it.
    files.dropOldNames(moves);
    qCDebug(lcRepository, "%s: old names dropped", action);
    return changed;
}

DiaryEntry SqlDiaryRepository::trashEntry(const DiaryEntry& entry)
{
    return moveEntryFiles(entry, true);
}

DiaryEntry SqlDiaryRepository::restoreEntry(const DiaryEntry& entry)
{
    return moveEntryFiles(entry, false);
}

QStringList SqlDiaryRepository::deleteEntriesForGood(const QList<DiaryEntry>& entries)
{
    if (entries.isEmpty()) {
        return {};
    }
    // A repeated id fails the whole call: for the ids a, a the second delete changes 0 rows, which
    // throws and rolls back the first, before any file is removed.
    QStringList ids;
    for (const DiaryEntry& entry : entries) {
        ids.append(entry.id);
    }
    // The files the rows named, as stored: the rows go first, in one piece.
    const QList<DiaryMedia> media = m_database->deleteTrashedEntries(ids);
    qCDebug(lcRepository, "empty trash: rows deleted");
    const QStringList left = DiaryMediaFiles(*m_storage).removeFiles(media);
    qCDebug(lcRepository, "empty trash: files deleted");
    return left;
}

void SqlDiaryRepository::saveMood(const DiaryMood& mood)
{
    m_database->saveMood(mood);
}

void SqlDiaryRepository::resetMoodLibraryToDefaults()
{
    // Entries whose mood is not among the defaults are set to "neutral" in the same transaction.
    m_database->resetMoodLibraryToDefaults();
}
