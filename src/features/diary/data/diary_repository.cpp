#include "features/diary/data/diary_repository.h"

#include "core/platform/clock.h"
#include "core/storage/local_storage_service.h"
#include "core/storage/storage_log.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/data/local/diary_media_files.h"

#include <algorithm>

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

QList<DiaryEntry> SqlDiaryRepository::listTrashedEntries()
{
    return m_database->listTrashedEntries();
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
    saveEntry(changed);
    return changed;
}

void SqlDiaryRepository::saveEntry(const DiaryEntry& entry)
{
    m_database->updateEntry(entry);
}

void SqlDiaryRepository::deleteEntry(const QString& id)
{
    m_database->deleteEntry(id);
}

DiaryEntry SqlDiaryRepository::moveEntryFiles(const DiaryEntry& entry, bool toTrash)
{
    DiaryMediaFiles files(*m_storage);
    QList<MediaFileMove> moves;
    try {
        moves = toTrash ? files.moveToTrash(entry.media) : files.restoreFromTrash(entry.media);
    } catch (const AppException& error) {
        throw MediaFilesNotMovedError(error);
    }
    const QList<DiaryMedia> moved = DiaryMediaFiles::movedMedia(moves);
    const DiaryEntry changed = toTrash ? entry.copyWith({.trashedAt = m_clock->now(), .media = moved})
                                       : entry.copyWith({.trashedAt = clearValue, .media = moved});
    try {
        saveEntry(changed);
    } catch (...) {
        const AppException error = AppException::current();
        const bool anyMoved =
            std::any_of(moves.cbegin(), moves.cend(), [](const MediaFileMove& move) { return move.from != move.to; });
        try {
            files.revertMoves(moves);
            if (anyMoved) {
                qCWarning(lcStorage).noquote()
                    << "Entry" << entry.id << "was not saved; its media files went back where they were";
            }
        } catch (...) {
            // The write's failure is the one to report; the log keeps both.
            qCWarning(lcStorage).noquote()
                << "Entry" << entry.id
                << "was not saved, and moving its media files back failed:" << AppException::current().message();
        }
        throw error;
    }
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

void SqlDiaryRepository::deleteEntryForGood(const DiaryEntry& entry)
{
    DiaryMediaFiles(*m_storage).deleteFiles(entry.media);
    deleteEntry(entry.id);
}

void SqlDiaryRepository::saveMood(const DiaryMood& mood)
{
    m_database->saveMood(mood);
}

void SqlDiaryRepository::resetMoodLibraryToDefaults()
{
    m_database->resetMoodLibraryToDefaults();
}
