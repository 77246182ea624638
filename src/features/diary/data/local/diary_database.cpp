#include "features/diary/data/local/diary_database.h"

#include "core/errors/app_exception.h"
#include "core/json/json.h"
#include "core/platform/clock.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "core/storage/storage_worker.h"
#include "features/diary/data/local/database_log.h"
#include "features/diary/data/local/diary_media_files.h"
#include "features/diary/data/local/diary_record_json.h"
#include "features/diary/data/local/diary_search.h"
#include "features/diary/data/local/diary_snapshots.h"
#include "features/diary/data/local/sqlite_rows.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>

#include <algorithm>

const Provider<DiaryDatabase> diaryDatabaseProvider(
    "diaryDatabaseProvider",
    [](ProviderContainer& container) {
        // The worker is read first so that it is disposed after the database.
        container.read(storageWorkerProvider);
        auto database =
            std::make_shared<DiaryDatabase>(container.read(documentsFolderProvider), container.read(clockProvider));
        // The diary as it was before an upgrade stays restorable.
        auto snapshots = container.read(diarySnapshotStoreProvider);
        database->setBeforeSchemaUpgrade([snapshots](int) {
            snapshots->take(SnapshotReason::preUpgrade);
            snapshots->thin();
        });
        return database;
    },
    [](const std::shared_ptr<DiaryDatabase>& database, ProviderContainer& container) {
        // The connection belongs to the worker thread, so it is closed there.
        container.read(storageWorkerProvider)->post([database] { database->close(); });
    });

namespace {

const char* const createEntriesTable = "CREATE TABLE IF NOT EXISTS diary_entries ("
                                       "id TEXT PRIMARY KEY, "
                                       "title TEXT NOT NULL, "
                                       "content TEXT NOT NULL, "
                                       "mood TEXT NOT NULL, "
                                       "created_at INTEGER NOT NULL, "
                                       "location TEXT, "
                                       "trashed_at INTEGER, "
                                       "tags_json TEXT NOT NULL, "
                                       "ai_analysis_json TEXT)";

const char* const createMediaTable = "CREATE TABLE IF NOT EXISTS diary_media ("
                                     "id TEXT PRIMARY KEY, "
                                     "diary_id TEXT NOT NULL, "
                                     "type TEXT NOT NULL, "
                                     "path TEXT NOT NULL, "
                                     "duration_label TEXT, "
                                     "captured_at INTEGER, "
                                     "FOREIGN KEY (diary_id) REFERENCES diary_entries (id) ON DELETE CASCADE)";

const char* const createTagsTable = "CREATE TABLE IF NOT EXISTS diary_tags ("
                                    "name TEXT PRIMARY KEY COLLATE NOCASE, "
                                    "created_at INTEGER NOT NULL)";

const char* const createMoodTable = "CREATE TABLE IF NOT EXISTS mood_library ("
                                    "id TEXT PRIMARY KEY, "
                                    "label TEXT NOT NULL, "
                                    "emoji TEXT NOT NULL, "
                                    "sort_order INTEGER NOT NULL, "
                                    "is_default INTEGER NOT NULL, "
                                    "updated_at INTEGER NOT NULL)";

const char* const createCreatedAtIndex =
    "CREATE INDEX IF NOT EXISTS idx_diary_entries_created_at ON diary_entries (created_at DESC)";
const char* const createTrashedAtIndex =
    "CREATE INDEX IF NOT EXISTS idx_diary_entries_trashed_at ON diary_entries (trashed_at DESC)";
const char* const createMediaIndex = "CREATE INDEX IF NOT EXISTS idx_diary_media_diary_id ON diary_media (diary_id)";

// The search index: one row per entry holding its searchable texts in folded form (see
// searchText), and an FTS5 trigram index over them. The texts live in a table of their own so that
// the index can be rebuilt from them, the short queries that trigrams cannot answer can scan them,
// and deleting an entry takes its row along through the foreign key. "doc" is an INTEGER PRIMARY
// KEY because a VACUUM may renumber the implicit rowids the index would otherwise point at. The
// entry's times are repeated here so that a search neither joins nor reads the entries' rows,
// whose long texts spill into overflow pages that SQLite must walk to reach the columns after
// them; for the same reason the body comes last.
const char* const createSearchTextTable =
    "CREATE TABLE IF NOT EXISTS diary_search_text ("
    "doc INTEGER PRIMARY KEY, "
    "entry_id TEXT NOT NULL UNIQUE REFERENCES diary_entries (id) ON DELETE CASCADE, "
    "created_at INTEGER NOT NULL, "
    "trashed_at INTEGER, "
    "body TEXT NOT NULL)";
const char* const createSearchIndex = "CREATE VIRTUAL TABLE IF NOT EXISTS diary_search USING fts5("
                                      "body, content='diary_search_text', content_rowid='doc', tokenize='trigram')";
// The index follows its texts in the statement that changes them, cascading deletes included.
const char* const createSearchTriggers[] = {
    "CREATE TRIGGER IF NOT EXISTS diary_search_text_inserted AFTER INSERT ON diary_search_text BEGIN "
    "INSERT INTO diary_search (rowid, body) VALUES (new.doc, new.body); END",
    "CREATE TRIGGER IF NOT EXISTS diary_search_text_deleted AFTER DELETE ON diary_search_text BEGIN "
    "INSERT INTO diary_search (diary_search, rowid, body) VALUES ('delete', old.doc, old.body); END",
    "CREATE TRIGGER IF NOT EXISTS diary_search_text_updated AFTER UPDATE ON diary_search_text BEGIN "
    "INSERT INTO diary_search (diary_search, rowid, body) VALUES ('delete', old.doc, old.body); "
    "INSERT INTO diary_search (rowid, body) VALUES (new.doc, new.body); END",
};

const char* const entryColumns =
    "id, title, content, mood, created_at, location, trashed_at, tags_json, ai_analysis_json";

QVariant optionalText(const std::optional<QString>& text)
{
    // An invalid variant binds as SQL NULL.
    return text ? QVariant(*text) : QVariant();
}

QVariant optionalMillis(const std::optional<QDateTime>& time)
{
    return time ? QVariant(millisFromTime(*time)) : QVariant();
}

DiaryMood normalizeMood(const DiaryMood& mood)
{
    DiaryMood normalized = mood;
    normalized.label = mood.label.trimmed();
    normalized.emoji = mood.emoji.trimmed();
    if (normalized.emoji.isEmpty()) {
        normalized.emoji = QStringLiteral("🙂");
    }
    return normalized;
}

std::optional<QDateTime> capturedAtFromDb(std::optional<qint64> stored, MediaType type, const QString& path)
{
    if (stored) {
        return localTimeFromMillis(*stored);
    }
    if (type != MediaType::video) {
        return std::nullopt;
    }
    // Older videos were stored without a capture time; the file's own time stands in for it.
    const QFileInfo info(path);
    if (!info.exists()) {
        return std::nullopt;
    }
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) {
        return std::nullopt;
    }
    return modified.toLocalTime();
}

} // namespace

class DiaryDatabase::Impl {
public:
    Impl(std::function<QString()> locateFile, std::shared_ptr<const Clock> clock)
        : locateFile(std::move(locateFile))
        , clock(std::move(clock))
        , connectionName(QStringLiteral("quenlow-diary-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
    }

    std::function<QString()> locateFile;
    std::shared_ptr<const Clock> clock;
    QString connectionName;
    QSqlDatabase db;
    std::function<void(int)> beforeUpgrade;
    /// The data root whose media the rows name; empty for a database built elsewhere (an
    /// import's staging folder), whose paths already name the root it will become.
    QString dataRoot;
    bool open = false;
    bool initialized = false;
    /// Whether the page cache has been made large enough for searching.
    bool searchCache = false;
    int transactionDepth = 0;

    /// Logs what failed (a statement, or opening the file) and throws the error as an
    /// AppException. A statement's text names tables and columns only: values are always bound,
    /// never part of it.
    [[noreturn]] static void fail(const QSqlError& error, const QString& what)
    {
        QString message = error.databaseText();
        if (message.isEmpty()) {
            message = error.text();
        }
        qCWarning(lcDatabase).noquote() << "Failed:" << what.simplified().left(200) << "-" << message;
        throw AppException(message);
    }

    void ensureOpen()
    {
        if (open) {
            return;
        }
        const QString file = locateFile();
        const QString directory = QFileInfo(file).absolutePath();
        const QString root = QFileInfo(directory).absolutePath();
        if (!QFileInfo::exists(directory)) {
            // A new diary only where there is none: never at a data root that an import or a
            // restore has set aside (another quenlow, or this one cut off mid-way); the new root
            // would take the place the replacement is about to move in, and hide the diary.
            dataRoot::refuseWhileSetAside(root);
            // Into an existing root only the folder itself, so that a root set aside meanwhile is
            // not made anew.
            const bool made = QFileInfo::exists(root) ? QDir().mkdir(directory) : QDir().mkpath(directory);
            if (!made && !QFileInfo(directory).isDir()) {
                throw AppException(QStringLiteral("Could not create the database folder: %1").arg(directory));
            }
        }
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(file);
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            fail(error, QStringLiteral("opening ") + file);
        }
        open = true;
        try {
            exec(QStringLiteral("PRAGMA foreign_keys = ON;"));
            // Reading the whole list at start would otherwise leave SQLite's default 2 MiB of
            // pages in memory for the rest of the run; the file's pages stay in the operating
            // system's cache anyway, so a small page cache costs a diary nothing noticeable.
            exec(QStringLiteral("PRAGMA cache_size = -256;"));
            const int version = scalar(QStringLiteral("PRAGMA user_version;")).toInt();
            qCDebug(lcDatabase).noquote() << "Opened" << file << "at schema version" << version;
            if (version < schemaVersion && beforeUpgrade &&
                scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).toLongLong() > 0) {
                try {
                    beforeUpgrade(version);
                } catch (const AppException& error) {
                    qCWarning(lcDatabase).noquote() << "Before the upgrade:" << error.message();
                }
            }
            if (version < schemaVersion) {
                // A new file (version 0) is created and an older one upgraded by the same
                // idempotent sequence; the version is written with it.
                qCDebug(lcDatabase) << "Upgrading the schema from version" << version << "to" << schemaVersion;
                runInitializationSequence(true);
            }
            rebaseMovedMediaPaths();
        } catch (...) {
            closeConnection();
            throw;
        }
    }

    /// Rows store absolute paths. A diary copied to another home, user name or disk names its
    /// files at the old place: they are given their place below this data root (one look at
    /// the rows, the update only after a move). A diary that cannot be rebased opens as it is.
    void rebaseMovedMediaPaths()
    {
        if (dataRoot.isEmpty()) {
            return;
        }
        const QString base = QDir::cleanPath(dataRoot) + u'/';
        try {
            QSqlQuery query = run(QStringLiteral("SELECT id, path FROM diary_media WHERE substr(path, 1, ?) <> ?"),
                                  {base.size(), base});
            QList<QPair<QString, QString>> moved;
            while (query.next()) {
                if (const std::optional<QString> now =
                        DiaryMediaFiles::movedRootPath(dataRoot, query.value(1).toString())) {
                    moved.append({query.value(0).toString(), *now});
                }
            }
            query.finish();
            if (moved.isEmpty()) {
                return;
            }
            transaction([&] {
                for (const auto& [id, path] : std::as_const(moved)) {
                    run(QStringLiteral("UPDATE diary_media SET path = ? WHERE id = ?"), {path, id});
                }
            });
            qCDebug(lcDatabase) << "The diary was moved: gave" << moved.size() << "media rows their new place";
        } catch (const AppException& error) {
            qCWarning(lcDatabase).noquote() << "Cannot give moved media rows their new place:" << error.message();
        }
    }

    void ensureInitialized()
    {
        ensureOpen();
        if (!initialized) {
            runInitializationSequence(false);
        }
    }

    void runInitializationSequence(bool writeVersion)
    {
        exec(QStringLiteral("PRAGMA foreign_keys = ON;"));
        transaction([&] {
            exec(QString::fromLatin1(createEntriesTable));
            exec(QString::fromLatin1(createMediaTable));
            exec(QString::fromLatin1(createTagsTable));
            exec(QString::fromLatin1(createMoodTable));
            exec(QString::fromLatin1(createCreatedAtIndex));
            ensureDiaryEntriesColumns();
            ensureDiaryMediaColumns();
            exec(QString::fromLatin1(createTrashedAtIndex));
            exec(QString::fromLatin1(createMediaIndex));
            ensureSearchIndex();
            ensureTagLibrarySeeded();
            ensureMoodLibrarySeeded();
            if (writeVersion) {
                exec(QStringLiteral("PRAGMA user_version = %1;").arg(schemaVersion));
            }
        });
        initialized = true;
    }

    QStringList columnNames(const QString& table)
    {
        QSqlQuery query = run(QStringLiteral("PRAGMA table_info(%1);").arg(table), {});
        QStringList names;
        while (query.next()) {
            names.append(query.value(1).toString());
        }
        return names;
    }

    void ensureDiaryEntriesColumns()
    {
        const QStringList columns = columnNames(QStringLiteral("diary_entries"));
        if (!columns.contains(u"trashed_at")) {
            exec(QStringLiteral("ALTER TABLE diary_entries ADD COLUMN trashed_at INTEGER"));
        }
        if (!columns.contains(u"tags_json")) {
            exec(QStringLiteral("ALTER TABLE diary_entries ADD COLUMN tags_json TEXT"));
        }
        if (!columns.contains(u"ai_analysis_json")) {
            exec(QStringLiteral("ALTER TABLE diary_entries ADD COLUMN ai_analysis_json TEXT"));
        }
        exec(QStringLiteral(
            "UPDATE diary_entries SET tags_json = '[]' WHERE tags_json IS NULL OR TRIM(tags_json) = ''"));
    }

    void ensureDiaryMediaColumns()
    {
        const QStringList columns = columnNames(QStringLiteral("diary_media"));
        if (!columns.contains(u"duration_label")) {
            exec(QStringLiteral("ALTER TABLE diary_media ADD COLUMN duration_label TEXT"));
        }
        if (!columns.contains(u"captured_at")) {
            exec(QStringLiteral("ALTER TABLE diary_media ADD COLUMN captured_at INTEGER"));
        }
    }

    /// Creates the search index, and builds it when it is new (the first start after an upgrade)
    /// or does not hold one row per entry (a database written by an older version of the app).
    void ensureSearchIndex()
    {
        const bool exists = scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                                                  "AND name IN ('diary_search_text', 'diary_search')"))
                                .toInt() == 2;
        if (exists && columnNames(QStringLiteral("diary_search_text")).contains(u"trashed_at") &&
            scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM diary_entries) = "
                                  "(SELECT COUNT(*) FROM diary_search_text)"))
                    .toInt() == 1) {
            createSearchTables();
            return;
        }
        rebuildSearchIndex();
    }

    void createSearchTables()
    {
        exec(QString::fromLatin1(createSearchTextTable));
        exec(QString::fromLatin1(createSearchIndex));
        for (const char* trigger : createSearchTriggers) {
            exec(QString::fromLatin1(trigger));
        }
    }

    /// Builds the index from scratch. Dropping it first (rather than deleting its rows) also
    /// mends an index that no longer agrees with its texts.
    void rebuildSearchIndex()
    {
        transaction([&] {
            exec(QStringLiteral("DROP TABLE IF EXISTS diary_search"));
            exec(QStringLiteral("DROP TABLE IF EXISTS diary_search_text"));
            createSearchTables();
            QSqlQuery rows = run(QStringLiteral("SELECT id, title, content, location, tags_json, ai_analysis_json, "
                                                "created_at, trashed_at FROM diary_entries ORDER BY rowid"),
                                 {});
            QSqlQuery insert = prepare(QStringLiteral("INSERT INTO diary_search_text "
                                                      "(entry_id, created_at, trashed_at, body) VALUES (?, ?, ?, ?)"));
            while (rows.next()) {
                DiaryEntry entry;
                entry.title = rows.value(1).toString();
                entry.content = rows.value(2).toString();
                if (!rows.value(3).isNull()) {
                    entry.location = rows.value(3).toString();
                }
                entry.tags = diaryRecordJson::decodeTags(rows.value(4).toString());
                entry.aiAnalysis = diaryRecordJson::decodeAiAnalysis(rows.value(5));
                // A NULL column reads as a null text, which bindAll would store as an empty one.
                const QVariant trashedAt = rows.value(7).isNull() ? QVariant() : QVariant(rows.value(7).toLongLong());
                bindAll(insert, {rows.value(0).toString(), rows.value(6).toLongLong(), trashedAt,
                                 diarySearch::searchText(entry)});
                execPrepared(insert);
            }
        });
    }

    /// Stores the entry's searchable texts (the index follows through the triggers).
    void indexEntry(const DiaryEntry& entry)
    {
        run(QStringLiteral("INSERT INTO diary_search_text (entry_id, created_at, trashed_at, body) "
                           "VALUES (?, ?, ?, ?) ON CONFLICT (entry_id) DO UPDATE SET created_at = excluded.created_at, "
                           "trashed_at = excluded.trashed_at, body = excluded.body"),
            {entry.id, millisFromTime(entry.createdAt), optionalMillis(entry.trashedAt),
             diarySearch::searchText(entry)});
    }

    void ensureTagLibrarySeeded()
    {
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM diary_tags")).toLongLong() > 0) {
            return;
        }
        QSqlQuery query = run(QStringLiteral("SELECT tags_json FROM diary_entries ORDER BY rowid"), {});
        QStringList all;
        while (query.next()) {
            const QVariant stored = query.value(0);
            all.append(diaryRecordJson::decodeTags(stored.isNull() ? QStringLiteral("[]") : stored.toString()));
        }
        insertTags(normalizeTags(all));
    }

    void ensureMoodLibrarySeeded()
    {
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM mood_library")).toLongLong() > 0) {
            return;
        }
        const qint64 now = clock->nowMillis();
        QSqlQuery insert = prepare(QStringLiteral("INSERT OR IGNORE INTO mood_library "
                                                  "(id, label, emoji, sort_order, is_default, updated_at) "
                                                  "VALUES (?, ?, ?, ?, 1, ?)"));
        for (const DiaryMood& mood : DiaryMood::defaults()) {
            bindAll(insert, {mood.id, mood.label, mood.emoji, mood.sortOrder, now});
            execPrepared(insert);
        }
    }

    void insertTags(const QStringList& normalized)
    {
        if (normalized.isEmpty()) {
            return;
        }
        const qint64 now = clock->nowMillis();
        transaction([&] {
            QSqlQuery insert =
                prepare(QStringLiteral("INSERT OR IGNORE INTO diary_tags (name, created_at) VALUES (?, ?)"));
            for (const QString& tag : normalized) {
                bindAll(insert, {tag, now});
                execPrepared(insert);
            }
        });
    }

    // --- statements --------------------------------------------------------------------

    QSqlQuery prepare(const QString& sql)
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(sql)) {
            fail(query.lastError(), sql);
        }
        return query;
    }

    static void bindAll(QSqlQuery& query, const QVariantList& values)
    {
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& value = values.at(i);
            // The SQLite driver binds a null QString as NULL; an empty text must stay a text.
            if (value.typeId() == QMetaType::QString && value.toString().isNull()) {
                query.bindValue(i, QStringLiteral(""));
            } else {
                query.bindValue(i, value);
            }
        }
    }

    static void execPrepared(QSqlQuery& query)
    {
        if (!query.exec()) {
            fail(query.lastError(), query.lastQuery());
        }
    }

    QSqlQuery run(const QString& sql, const QVariantList& values)
    {
        QSqlQuery query = prepare(sql);
        bindAll(query, values);
        execPrepared(query);
        return query;
    }

    void exec(const QString& sql)
    {
        QSqlQuery query(db);
        if (!query.exec(sql)) {
            fail(query.lastError(), sql);
        }
    }

    QVariant scalar(const QString& sql)
    {
        QSqlQuery query = run(sql, {});
        return query.next() ? query.value(0) : QVariant();
    }

    template <typename Work>
    void transaction(Work&& work)
    {
        if (transactionDepth > 0) {
            // Already inside a transaction: it commits or rolls back as a whole.
            ++transactionDepth;
            try {
                work();
            } catch (...) {
                --transactionDepth;
                throw;
            }
            --transactionDepth;
            return;
        }
        if (!db.transaction()) {
            fail(db.lastError(), QStringLiteral("BEGIN"));
        }
        transactionDepth = 1;
        try {
            work();
        } catch (...) {
            transactionDepth = 0;
            db.rollback();
            throw;
        }
        transactionDepth = 0;
        if (!db.commit()) {
            const QSqlError error = db.lastError();
            db.rollback();
            fail(error, QStringLiteral("COMMIT"));
        }
    }

    // --- mapping -------------------------------------------------------------------------

    QHash<QString, DiaryMood> moodIndex()
    {
        QHash<QString, DiaryMood> index;
        for (const DiaryMood& mood : listMoods()) {
            index.insert(mood.id, mood);
        }
        return index;
    }

    QList<DiaryMood> listMoods()
    {
        QSqlQuery query = run(QStringLiteral("SELECT id, label, emoji, sort_order, is_default FROM mood_library "
                                             "ORDER BY sort_order ASC, updated_at ASC, id COLLATE NOCASE ASC"),
                              {});
        QList<DiaryMood> moods;
        while (query.next()) {
            DiaryMood mood;
            mood.id = query.value(0).toString();
            mood.label = query.value(1).toString();
            mood.emoji = query.value(2).toString();
            mood.sortOrder = query.value(3).toInt();
            mood.isDefault = query.value(4).toLongLong() == 1;
            moods.append(mood);
        }
        return moods;
    }

    static DiaryMood resolveMood(const QString& id, const QHash<QString, DiaryMood>& library)
    {
        if (const auto it = library.constFind(id); it != library.constEnd()) {
            return *it;
        }
        if (std::optional<DiaryMood> builtIn = DiaryMood::byId(id)) {
            return *builtIn;
        }
        if (const auto it = library.constFind(QStringLiteral("neutral")); it != library.constEnd()) {
            return *it;
        }
        return DiaryMood::fallback();
    }

    QList<DiaryEntry> listWhere(const QByteArray& where, const char* orderBy, const QByteArray& limit = {})
    {
        const QHash<QString, DiaryMood> library = moodIndex();

        // Sized up front: a list of thousands of entries grown step by step would hold up to
        // twice the room it needs at the moment the app starts.
        const qsizetype count = [&] {
            SqliteRows counted(db, QByteArray("SELECT COUNT(*) FROM diary_entries WHERE ") + where);
            return counted.next() ? counted.integer(0) : 0;
        }();
        QList<DiaryEntry> entries;
        entries.reserve(count);

        SqliteRows rows(db, QByteArray("SELECT ") + entryColumns + " FROM diary_entries WHERE " + where + " ORDER BY " +
                                orderBy + limit);
        while (rows.next()) {
            DiaryEntry entry;
            entry.id = rows.text(0);
            entry.title = rows.text(1);
            entry.content = rows.text(2);
            entry.mood = resolveMood(rows.text(3), library);
            entry.createdAt = localTimeFromMillis(rows.integer(4));
            if (!rows.isNull(5)) {
                entry.location = rows.text(5);
            }
            if (!rows.isNull(6)) {
                entry.trashedAt = localTimeFromMillis(rows.integer(6));
            }
            entry.tags = diaryRecordJson::decodeTags(QByteArrayView(rows.utf8(7)));
            if (!rows.isNull(8)) {
                entry.aiAnalysis = diaryRecordJson::decodeAiAnalysis(QByteArrayView(rows.utf8(8)));
            }
            entries.append(std::move(entry));
        }

        // The media of all listed entries in one pass over the table in rowid order, which is the
        // order they were inserted in. Scanning the table beats looking up each entry's rows, and
        // beats letting SQLite sort the rows of a filtered lookup.
        SqliteRows media(db, "SELECT diary_id, id, type, path, duration_label, captured_at "
                             "FROM diary_media ORDER BY rowid ASC");
        // Indexed once there is media to give out: a diary of texts is not hashed at all.
        QHash<QString, qsizetype> indexById;
        while (media.next()) {
            if (indexById.isEmpty() && !entries.isEmpty()) {
                indexById.reserve(entries.size());
                for (qsizetype i = 0; i < entries.size(); ++i) {
                    indexById.insert(entries.at(i).id, i);
                }
            }
            const auto owner = indexById.constFind(media.text(0));
            if (owner == indexById.constEnd()) {
                continue;
            }
            DiaryMedia item;
            item.id = media.text(1);
            item.type = mediaTypeFromName(media.text(2));
            item.path = media.text(3);
            if (!media.isNull(4)) {
                item.durationLabel = media.text(4);
            }
            item.capturedAt = capturedAtFromDb(media.isNull(5) ? std::nullopt : std::optional(media.integer(5)),
                                               item.type, item.path);
            entries[*owner].media.append(std::move(item));
        }
        return entries;
    }

    void insertMediaRows(const DiaryEntry& entry)
    {
        if (entry.media.isEmpty()) {
            return;
        }
        QSqlQuery insert = prepare(QStringLiteral("INSERT INTO diary_media "
                                                  "(id, diary_id, type, path, duration_label, captured_at) "
                                                  "VALUES (?, ?, ?, ?, ?, ?)"));
        for (const DiaryMedia& media : entry.media) {
            bindAll(insert, {media.id, entry.id, mediaTypeName(media.type), media.path,
                             optionalText(media.durationLabel), optionalMillis(media.capturedAt)});
            execPrepared(insert);
        }
    }

    /// Writes an entry's own row; extraCondition narrows the rows it may change. Returns the
    /// number of rows changed.
    int writeEntryRow(const DiaryEntry& entry, const QString& extraCondition)
    {
        QSqlQuery query =
            run(QStringLiteral("UPDATE diary_entries SET title = ?, content = ?, mood = ?, created_at = ?, "
                               "location = ?, trashed_at = ?, tags_json = ?, ai_analysis_json = ? WHERE id = ?") +
                    extraCondition,
                {entry.title, entry.content, entry.mood.id, millisFromTime(entry.createdAt),
                 optionalText(entry.location), optionalMillis(entry.trashedAt), diaryRecordJson::encodeTags(entry.tags),
                 diaryRecordJson::encodeAiAnalysis(entry.aiAnalysis), entry.id});
        return query.numRowsAffected();
    }

    void closeConnection()
    {
        if (!open) {
            return;
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        open = false;
        searchCache = false;
        transactionDepth = 0;
        qCDebug(lcDatabase) << "Closed the database";
    }
};

DiaryDatabase::DiaryDatabase(std::shared_ptr<const DocumentsFolder> documents, std::shared_ptr<const Clock> clock)
    : d(std::make_unique<Impl>([documents] { return dataRoot::databaseFilePath(*documents); }, std::move(clock)))
{
    d->dataRoot = dataRoot::rootPath(*documents);
}

DiaryDatabase::DiaryDatabase(const QString& filePath, std::shared_ptr<const Clock> clock)
    : d(std::make_unique<Impl>([filePath] { return filePath; }, std::move(clock)))
{
}

DiaryDatabase::~DiaryDatabase()
{
    d->closeConnection();
}

QList<DiaryEntry> DiaryDatabase::listEntries()
{
    d->ensureInitialized();
    // "+trashed_at" keeps SQLite from picking the trash index: walking the creation-time index
    // gives the order without sorting.
    return d->listWhere("+trashed_at IS NULL", "created_at DESC");
}

QList<DiaryEntry> DiaryDatabase::listTrashedEntries()
{
    d->ensureInitialized();
    return d->listWhere("trashed_at IS NOT NULL", "trashed_at DESC, created_at DESC");
}

QList<DiaryEntry> DiaryDatabase::listNewestEntries(int count)
{
    d->ensureInitialized();
    return d->listWhere("+trashed_at IS NULL", "created_at DESC", " LIMIT " + QByteArray::number(std::max(count, 0)));
}

qsizetype DiaryDatabase::countEntries()
{
    d->ensureInitialized();
    SqliteRows counted(d->db, "SELECT COUNT(*) FROM diary_entries WHERE trashed_at IS NULL");
    return counted.next() ? counted.integer(0) : 0;
}

QList<DiaryEntry> DiaryDatabase::listEntriesCreatedWhen(const std::function<bool(const QDateTime& createdAt)>& wanted)
{
    d->ensureInitialized();
    QByteArray rowids;
    {
        SqliteRows times(d->db, "SELECT rowid, created_at FROM diary_entries WHERE +trashed_at IS NULL");
        while (times.next()) {
            if (wanted(localTimeFromMillis(times.integer(1)))) {
                // Row numbers are integers SQLite gave out: nothing else reaches the statement.
                rowids += (rowids.isEmpty() ? "" : ",") + QByteArray::number(times.integer(0));
            }
        }
    }
    if (rowids.isEmpty()) {
        return {};
    }
    return d->listWhere("+trashed_at IS NULL AND rowid IN (" + rowids + ")", "created_at DESC");
}

QStringList DiaryDatabase::searchEntryIds(const QString& query, bool trashed)
{
    d->ensureInitialized();
    if (!d->searchCache) {
        // Room for the search texts and their index in SQLite's own cache, from the first search
        // on: a search while the user types reads them all, and asking the system for every page
        // again would cost more than the search itself. Until then the cache stays small, so a
        // diary that is only browsed does not keep the pages of its whole list in memory.
        d->exec(QStringLiteral("PRAGMA cache_size = -32768;"));
        d->searchCache = true;
    }
    QStringList indexed;
    QVariantList scanned;
    for (const QString& term : diarySearch::queryTerms(diarySearch::fold(query))) {
        if (diarySearch::characterCount(term) >= diarySearch::indexedTermLength) {
            // A quoted string is a phrase: with trigrams, the term as a substring. Quotes in it
            // are doubled, so no query text is ever read as FTS5 syntax.
            QString quoted = term;
            quoted.replace(u'"', QStringLiteral("\"\""));
            indexed.append(u'"' + quoted + u'"');
        } else {
            // Trigrams cannot find one or two characters; the stored texts are scanned for them.
            scanned.append(term);
        }
    }
    QStringList conditions{trashed ? QStringLiteral("t.trashed_at IS NOT NULL")
                                   : QStringLiteral("t.trashed_at IS NULL")};
    QVariantList values;
    QString from = QStringLiteral("diary_search_text t");
    if (!indexed.isEmpty()) {
        from = QStringLiteral("diary_search s JOIN diary_search_text t ON t.doc = s.rowid");
        conditions.prepend(QStringLiteral("diary_search MATCH ?"));
        values.append(indexed.join(u' '));
    }
    for (const QVariant& term : std::as_const(scanned)) {
        // Compared as bytes: both sides are folded UTF-8, where a byte match is a character
        // match, and a text instr would count characters all along the way.
        conditions.append(QStringLiteral("instr(CAST(t.body AS BLOB), CAST(? AS BLOB)) > 0"));
        values.append(term);
    }
    const QString order =
        trashed ? QStringLiteral("t.trashed_at DESC, t.created_at DESC") : QStringLiteral("t.created_at DESC");
    // The ids come back as one JSON array: a search may find thousands of entries while the user
    // types, and one value costs far less to read than a row each.
    QSqlQuery rows = d->run(QStringLiteral("SELECT json_group_array(entry_id) FROM "
                                           "(SELECT t.entry_id AS entry_id FROM %1 WHERE %2 ORDER BY %3)")
                                .arg(from, conditions.join(QStringLiteral(" AND ")), order),
                            values);
    QStringList ids;
    if (!rows.next()) {
        return ids;
    }
    const std::optional<Json> array = json::parse(rows.value(0).toString());
    if (!array || !array->is_array()) {
        throw AppException(QStringLiteral("The search index returned no list"));
    }
    ids.reserve(static_cast<qsizetype>(array->size()));
    for (const Json& id : *array) {
        ids.append(json::toString(id));
    }
    return ids;
}

void DiaryDatabase::rebuildSearchIndex()
{
    d->ensureInitialized();
    d->rebuildSearchIndex();
}

QStringList DiaryDatabase::listTagLibrary()
{
    d->ensureInitialized();
    QSqlQuery query =
        d->run(QStringLiteral("SELECT name FROM diary_tags ORDER BY created_at DESC, name COLLATE NOCASE ASC"), {});
    QStringList names;
    while (query.next()) {
        names.append(query.value(0).toString());
    }
    return names;
}

QList<DiaryMood> DiaryDatabase::listMoodLibrary()
{
    d->ensureInitialized();
    return d->listMoods();
}

void DiaryDatabase::insertEntry(const DiaryEntry& entry)
{
    d->ensureInitialized();
    d->transaction([&] {
        d->run(QStringLiteral("INSERT INTO diary_entries (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(QString::fromLatin1(entryColumns)),
               {entry.id, entry.title, entry.content, entry.mood.id, millisFromTime(entry.createdAt),
                optionalText(entry.location), optionalMillis(entry.trashedAt), diaryRecordJson::encodeTags(entry.tags),
                diaryRecordJson::encodeAiAnalysis(entry.aiAnalysis)});
        d->insertMediaRows(entry);
        d->indexEntry(entry);
    });
}

void DiaryDatabase::updateEntry(const DiaryEntry& entry)
{
    d->ensureInitialized();
    d->transaction([&] {
        if (d->writeEntryRow(entry, QString()) != 1) {
            throw AppException(QStringLiteral("The entry no longer exists: ") + entry.id);
        }
        d->run(QStringLiteral("DELETE FROM diary_media WHERE diary_id = ?"), {entry.id});
        d->insertMediaRows(entry);
        d->indexEntry(entry);
    });
}

void DiaryDatabase::moveEntry(const DiaryEntry& entry)
{
    d->ensureInitialized();
    const bool toTrash = entry.trashedAt.has_value();
    d->transaction([&] {
        // Only a row on the other side moves: an entry trashed or restored meanwhile (another
        // window of the list, a stale copy) must not get paths that its files no longer have.
        if (d->writeEntryRow(entry, toTrash ? QStringLiteral(" AND trashed_at IS NULL")
                                            : QStringLiteral(" AND trashed_at IS NOT NULL")) != 1) {
            throw AppException((toTrash ? QStringLiteral("The entry is no longer in the diary: ")
                                        : QStringLiteral("The entry is no longer in the trash: ")) +
                               entry.id);
        }
        d->run(QStringLiteral("DELETE FROM diary_media WHERE diary_id = ?"), {entry.id});
        d->insertMediaRows(entry);
        d->indexEntry(entry);
    });
}

void DiaryDatabase::deleteEntry(const QString& id)
{
    d->ensureInitialized();
    d->run(QStringLiteral("DELETE FROM diary_entries WHERE id = ?"), {id});
}

QList<DiaryMedia> DiaryDatabase::deleteTrashedEntries(const QStringList& ids)
{
    d->ensureInitialized();
    QList<DiaryMedia> media;
    d->transaction([&] {
        QSqlQuery rows = d->prepare(QStringLiteral("SELECT id, type, path, duration_label FROM diary_media "
                                                   "WHERE diary_id = ? ORDER BY rowid"));
        QSqlQuery remove =
            d->prepare(QStringLiteral("DELETE FROM diary_entries WHERE id = ? AND trashed_at IS NOT NULL"));
        for (const QString& id : ids) {
            Impl::bindAll(rows, {id});
            Impl::execPrepared(rows);
            while (rows.next()) {
                DiaryMedia item;
                item.id = rows.value(0).toString();
                item.type = mediaTypeFromName(rows.value(1).toString());
                item.path = rows.value(2).toString();
                if (!rows.value(3).isNull()) {
                    item.durationLabel = rows.value(3).toString();
                }
                media.append(item);
            }
            rows.finish();
            Impl::bindAll(remove, {id});
            Impl::execPrepared(remove);
            if (remove.numRowsAffected() != 1) {
                throw AppException(QStringLiteral("The entry is no longer in the trash: ") + id);
            }
        }
    });
    return media;
}

void DiaryDatabase::upsertTagLibrary(const QStringList& tags)
{
    d->ensureInitialized();
    d->insertTags(normalizeTags(tags));
}

void DiaryDatabase::saveMood(const DiaryMood& mood)
{
    d->ensureInitialized();
    const DiaryMood normalized = normalizeMood(mood);
    d->run(QStringLiteral("INSERT INTO mood_library (id, label, emoji, sort_order, is_default, updated_at) "
                          "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
                          "label = excluded.label, emoji = excluded.emoji, sort_order = excluded.sort_order, "
                          "is_default = excluded.is_default, updated_at = excluded.updated_at"),
           {normalized.id, normalized.label, normalized.emoji, normalized.sortOrder, normalized.isDefault ? 1 : 0,
            d->clock->nowMillis()});
}

void DiaryDatabase::replaceMoodLibrary(const QList<DiaryMood>& moods)
{
    d->ensureInitialized();
    QList<DiaryMood> normalized;
    if (moods.isEmpty()) {
        normalized = DiaryMood::defaults();
    } else {
        for (const DiaryMood& mood : moods) {
            normalized.append(normalizeMood(mood));
        }
    }
    const qint64 now = d->clock->nowMillis();
    d->transaction([&] {
        d->exec(QStringLiteral("DELETE FROM mood_library"));
        QSqlQuery insert = d->prepare(QStringLiteral("INSERT INTO mood_library "
                                                     "(id, label, emoji, sort_order, is_default, updated_at) "
                                                     "VALUES (?, ?, ?, ?, ?, ?)"));
        QVariantList ids;
        for (const DiaryMood& mood : std::as_const(normalized)) {
            Impl::bindAll(insert, {mood.id, mood.label, mood.emoji, mood.sortOrder, mood.isDefault ? 1 : 0, now});
            Impl::execPrepared(insert);
            ids.append(mood.id);
        }
        QStringList placeholders;
        placeholders.fill(QStringLiteral("?"), ids.size());
        QVariantList values{QStringLiteral("neutral")};
        values.append(ids);
        d->run(QStringLiteral("UPDATE diary_entries SET mood = ? WHERE mood NOT IN (%1)").arg(placeholders.join(u',')),
               values);
    });
}

void DiaryDatabase::resetMoodLibraryToDefaults()
{
    replaceMoodLibrary(DiaryMood::defaults());
}

QStringList DiaryDatabase::integrityProblems()
{
    d->ensureOpen();
    QStringList problems;
    QSqlQuery integrity = d->run(QStringLiteral("PRAGMA integrity_check;"), {});
    while (integrity.next()) {
        const QString line = integrity.value(0).toString();
        if (line != u"ok") {
            problems.append(line);
        }
    }
    QSqlQuery keys = d->run(QStringLiteral("PRAGMA foreign_key_check;"), {});
    while (keys.next()) {
        problems.append(QStringLiteral("row %1 of %2 names a missing row of %3")
                            .arg(keys.value(1).toString(), keys.value(0).toString(), keys.value(2).toString()));
    }
    return problems;
}

void DiaryDatabase::runInTransaction(const std::function<void()>& work)
{
    d->ensureInitialized();
    d->transaction(work);
}

void DiaryDatabase::setBeforeSchemaUpgrade(std::function<void(int fromVersion)> hook)
{
    d->beforeUpgrade = std::move(hook);
}

void DiaryDatabase::close()
{
    d->closeConnection();
}

bool DiaryDatabase::isOpen() const
{
    return d->open;
}

QString DiaryDatabase::filePath() const
{
    return d->locateFile();
}
