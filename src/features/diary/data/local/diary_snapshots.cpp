#include "features/diary/data/local/diary_snapshots.h"

#include "core/errors/app_exception.h"
#include "core/json/json.h"
#include "core/platform/clock.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "core/storage/file_bytes.h"
#include "core/storage/file_copy.h"
#include "core/storage/root_confinement.h"
#include "core/storage/settings_file.h"
#include "core/storage/tree_removal.h"
#include "features/diary/data/local/snapshot_log.h"
#include "features/diary/domain/diary_entry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QUuid>

#include <algorithm>
#include <map>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

const Provider<DiarySnapshotStore>
    diarySnapshotStoreProvider("diarySnapshotStoreProvider", [](ProviderContainer& container) {
        return std::make_shared<DiarySnapshotStore>(dataRoot::rootPath(*container.read(documentsFolderProvider)),
                                                    container.read(clockProvider));
    });

namespace {

const QString manifestName = QStringLiteral("manifest.json");
const QString partialPrefix = QStringLiteral(".partial-");
const QString databaseRelative = QStringLiteral("db/diary.db");
const QString mediaRelative = QStringLiteral("user_data");
const char* const dailyKey = "daily";

struct ReasonName {
    SnapshotReason reason;
    const char16_t* name;
};

const ReasonName reasonNames[] = {
    {SnapshotReason::daily, u"daily"},
    {SnapshotReason::manual, u"manual"},
    {SnapshotReason::preImport, u"pre_import"},
    {SnapshotReason::preUpgrade, u"pre_upgrade"},
    {SnapshotReason::preRestore, u"pre_restore"},
};

/// A connection of its own to one database file, on the calling thread, removed when it goes.
class SqliteFile final {
public:
    SqliteFile(const QString& file, bool readOnly)
        : m_name(QStringLiteral("quenlow-snapshot-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        if (readOnly) {
            // Never creates the file, and never writes a journal into a damaged diary.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        }
        if (!db.open()) {
            const QString reason = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            m_name.clear();
            throw AppException(QStringLiteral("Cannot open the database '%1' (%2)").arg(file, reason));
        }
    }
    ~SqliteFile()
    {
        if (m_name.isEmpty()) {
            return;
        }
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    /// Runs a statement with bound values; throws with SQLite's own words.
    QSqlQuery run(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.setForwardOnly(true);
        bool done = query.prepare(sql);
        if (done) {
            for (int i = 0; i < values.size(); ++i) {
                query.bindValue(i, values.at(i));
            }
            done = query.exec();
        }
        if (!done) {
            const QSqlError error = query.lastError();
            throw AppException(error.databaseText().isEmpty() ? error.text() : error.databaseText());
        }
        return query;
    }

    /// The lines of an integrity or quick check other than "ok".
    QStringList check(const QString& pragma)
    {
        QStringList problems;
        QSqlQuery query = run(pragma);
        while (query.next()) {
            const QString line = query.value(0).toString();
            if (line != u"ok") {
                problems.append(line);
            }
        }
        return problems;
    }

private:
    QString m_name;
};

/// Flushes a file's bytes to the disk: a snapshot may be all that is left of a diary.
void syncFile(const QString& path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!synced) {
        throw AppException(QStringLiteral("Cannot flush file, path = '%1' (%2)").arg(path, qt_error_string()));
    }
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.flush()) {
        throw AppException(QStringLiteral("Cannot flush file, path = '%1' (%2)").arg(path, file.errorString()));
    }
#endif
}

void makeFolder(const QString& path)
{
    if (!QDir().mkpath(path)) {
        throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(path));
    }
}

/// The path of a file below the root, or nothing when it lies outside.
std::optional<QString> relativeBelow(const QString& root, const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString base = QDir::cleanPath(root) + u'/';
    if (!absolute.startsWith(base)) {
        return std::nullopt;
    }
    const QString relative = absolute.mid(base.size());
    if (relative.isEmpty() || relative.startsWith(QStringLiteral("../"))) {
        return std::nullopt;
    }
    return relative;
}

/// The lock file of a hidden folder that a snapshot is built in or a thinned one removed from:
/// beside it, so that it outlives the folder's rename.
QString partialLockFor(const QString& partialFolder)
{
    return partialFolder + QStringLiteral(".lock");
}

/// Removes a lock file that no living process holds, which QLockFile itself cannot tell when its
/// holder died between making the file and writing who it is (an empty file). QLockFile keeps a
/// native lock (flock) on the file for as long as its holder lives; a file nobody has locked is
/// a leftover. The file is removed while locked here, so that nobody takes it meanwhile.
bool removeDeadLockFile(const QString& lockPath)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(lockPath);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool dead = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(name.constData()) == 0;
    ::close(fd);
    return dead;
#else
    Q_UNUSED(lockPath);
    return false;
#endif
}

/// Takes the lock of a hidden folder, also from a run that died; false while a living run holds
/// it. Throws when the lock file cannot be made at all.
bool lockPartial(QLockFile& lock, const QString& lockPath)
{
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        return true;
    }
    if (lock.error() != QLockFile::LockFailedError) {
        throw AppException(QStringLiteral("Cannot create file, path = '%1'").arg(lockPath));
    }
    return removeDeadLockFile(lockPath) && lock.tryLock(0);
}

/// What tells one folder from another that takes its name (a data root swapped by an import or
/// a restore): its device and inode where the system has them; nothing when it is missing.
std::optional<QString> folderIdentity(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return QStringLiteral("%1:%2").arg(quint64(info.st_dev)).arg(quint64(info.st_ino));
#else
    const QFileInfo info(path);
    return info.exists() ? std::optional<QString>(info.birthTime().toString(Qt::ISODateWithMs)) : std::nullopt;
#endif
}

/// The local time of a snapshot's folder name: "2026-12-15T09-30-00".
QString folderName(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
}

std::optional<DiarySnapshot> readSnapshot(const QString& path)
{
    const std::optional<Json> manifest = settingsFile::read(QDir(path).filePath(manifestName));
    if (!manifest || !manifest->is_object()) {
        return std::nullopt;
    }
    const Json& object = *manifest;
    const auto integer = [&](const char* key) -> qint64 {
        const Json* value = json::member(object, key);
        return value && value->is_number_integer() ? value->get<qint64>() : 0;
    };
    const Json* created = json::member(object, "created_at");
    const std::optional<SnapshotReason> reason =
        snapshotReasonFromName(settingsFile::stringMember(object, "reason").value_or(QString()));
    if (!created || !created->is_number_integer() || !reason) {
        return std::nullopt;
    }
    DiarySnapshot snapshot;
    snapshot.name = QFileInfo(path).fileName();
    snapshot.path = path;
    snapshot.createdAt = localTimeFromMillis(created->get<qint64>());
    snapshot.reason = *reason;
    snapshot.entryCount = int(integer("entry_count"));
    snapshot.trashedCount = int(integer("trashed_count"));
    snapshot.mediaCount = int(integer("media_count"));
    snapshot.mediaMissing = int(integer("media_missing"));
    const QString media = settingsFile::stringMember(object, "media").value_or(QString());
    snapshot.media = media == u"copies"          ? SnapshotMedia::copies
                     : media == u"database_only" ? SnapshotMedia::databaseOnly
                                                 : SnapshotMedia::hardLinks;
    snapshot.databaseBytes = integer("database_bytes");
    snapshot.mediaBytes = integer("media_bytes");
    snapshot.addedBytes = integer("added_bytes");
    const Json* sound = json::member(object, "database_sound");
    snapshot.databaseSound = !sound || !sound->is_boolean() || sound->get<bool>();
    if (!QFileInfo(snapshot.databaseFile()).isFile()) {
        snapshot.databaseSound = false;
    }
    return snapshot;
}

void writeManifest(const QString& folder, const DiarySnapshot& snapshot)
{
    Json object = Json::object();
    object["format_version"] = 1;
    object["created_at"] = millisFromTime(snapshot.createdAt);
    object["created_at_local"] = json::fromString(snapshot.createdAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    object["reason"] = json::fromString(snapshotReasonName(snapshot.reason));
    object["entry_count"] = snapshot.entryCount;
    object["trashed_count"] = snapshot.trashedCount;
    object["media_count"] = snapshot.mediaCount;
    object["media_missing"] = snapshot.mediaMissing;
    object["media"] = json::fromString(snapshotMediaName(snapshot.media));
    object["database_bytes"] = snapshot.databaseBytes;
    object["media_bytes"] = snapshot.mediaBytes;
    object["added_bytes"] = snapshot.addedBytes;
    object["database_sound"] = snapshot.databaseSound;
    fileBytes::write(QDir(folder).filePath(manifestName), json::dumpPretty(object));
}

/// Counts of live and trashed entries; an old schema without the trash column counts all as live.
QPair<int, int> entryCounts(SqliteFile& database)
{
    try {
        QSqlQuery query =
            database.run(QStringLiteral("SELECT COUNT(*) - COUNT(trashed_at), COUNT(trashed_at) FROM diary_entries"));
        if (query.next()) {
            return {query.value(0).toInt(), query.value(1).toInt()};
        }
    } catch (const AppException&) {
        QSqlQuery query = database.run(QStringLiteral("SELECT COUNT(*) FROM diary_entries"));
        if (query.next()) {
            return {query.value(0).toInt(), 0};
        }
    }
    return {0, 0};
}

} // namespace

QString snapshotReasonName(SnapshotReason reason)
{
    for (const ReasonName& entry : reasonNames) {
        if (entry.reason == reason) {
            return QString::fromUtf16(entry.name);
        }
    }
    return QStringLiteral("manual");
}

std::optional<SnapshotReason> snapshotReasonFromName(const QString& name)
{
    for (const ReasonName& entry : reasonNames) {
        if (name == QStringView(entry.name)) {
            return entry.reason;
        }
    }
    return std::nullopt;
}

QString snapshotMediaName(SnapshotMedia media)
{
    switch (media) {
    case SnapshotMedia::hardLinks:
        return QStringLiteral("hard_links");
    case SnapshotMedia::copies:
        return QStringLiteral("copies");
    case SnapshotMedia::databaseOnly:
        return QStringLiteral("database_only");
    }
    return QString();
}

QString DiarySnapshot::databaseFile() const
{
    return QDir(path).filePath(databaseRelative);
}

SnapshotVolume SnapshotVolume::system()
{
    SnapshotVolume volume;
    volume.hardLink = [](const QString& source, const QString& target) {
        return tryHardLink(source, target);
    };
    volume.freeBytes = [](const QString& folder) {
        const QStorageInfo storage(folder);
        return storage.isValid() ? storage.bytesAvailable() : qint64(-1);
    };
    volume.reserveBytes = [](const QString& folder) {
        return freeSpaceReserve(folder);
    };
    return volume;
}

DiarySnapshotStore::DiarySnapshotStore(QString dataRootPath, std::shared_ptr<const Clock> clock, SnapshotVolume volume)
    : m_root(QDir::cleanPath(std::move(dataRootPath)))
    , m_clock(std::move(clock))
    , m_volume(std::move(volume))
{
}

QString DiarySnapshotStore::folderFor(const QString& dataRootPath)
{
    const QFileInfo root(QDir::cleanPath(dataRootPath));
    return root.dir().filePath(root.fileName() + QStringLiteral("_snapshots"));
}

QString DiarySnapshotStore::folder() const
{
    return folderFor(m_root);
}

DiarySnapshot DiarySnapshotStore::take(SnapshotReason reason, const QStringList& alsoKeep) const
{
    const QString source = QDir(m_root).filePath(databaseRelative);
    dataRoot::refuseWhileSetAside(m_root);
    if (!QFileInfo(source).isFile()) {
        throw AppException(QStringLiteral("There is no diary database to snapshot at '%1'.").arg(source));
    }
    // An empty database beside the diary's media is a diary that lost its database, not an empty
    // diary: a snapshot of it must never pass for the newest good one.
    const std::optional<QString> lostDatabase = missingDatabaseProblem(m_root);
    if (lostDatabase && reason != SnapshotReason::preRestore && reason != SnapshotReason::preImport) {
        throw AppException(*lostDatabase);
    }
    const QString base = folder();
    makeFolder(base);
    DiarySnapshot snapshot;
    snapshot.createdAt = m_clock->now();
    snapshot.reason = reason;
    // Two snapshots of one second (a restore right after an import, two commands at once) get
    // names of their own: a name is this run's once it holds the lock of its hidden folder and no
    // finished snapshot has it. The lock also tells thinning in another process that the hidden
    // folder is being built, not left behind.
    QString name;
    std::unique_ptr<QLockFile> building;
    for (int n = 1;; ++n) {
        name = folderName(snapshot.createdAt) + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        if (QFileInfo::exists(QDir(base).filePath(name))) {
            continue;
        }
        const QString lockPath = partialLockFor(QDir(base).filePath(partialPrefix + name));
        auto lock = std::make_unique<QLockFile>(lockPath);
        if (!lockPartial(*lock, lockPath)) {
            continue;
        }
        if (QFileInfo::exists(QDir(base).filePath(name))) {
            // Finished by another run between the look and the lock.
            continue;
        }
        building = std::move(lock);
        break;
    }
    snapshot.name = name;
    snapshot.path = QDir(base).filePath(name);
    const QString partial = QDir(base).filePath(partialPrefix + name);
    // A snapshot taken beside a window or an import (the command needs no lock) must not mix
    // the database of one diary with the files of the one that replaced it meanwhile.
    const std::optional<QString> rootBefore = folderIdentity(m_root);
    // A hidden folder of this name is what a run that died left: its lock is ours now.
    if (QFileInfo::exists(partial)) {
        removeTree(partial);
    }
    qCDebug(lcSnapshots).noquote() << "Taking snapshot" << name << "reason" << snapshotReasonName(reason);

    try {
        makeFolder(QDir(partial).filePath(QStringLiteral("db")));
        const QString copy = QDir(partial).filePath(databaseRelative);
        QStringList mediaPaths;
        try {
            if (lostDatabase) {
                throw AppException(*lostDatabase);
            }
            {
                // VACUUM INTO writes a consistent, compact copy through SQLite itself, whatever
                // the live connection is doing; a byte copy of the file could catch a write
                // half-way.
                SqliteFile live(source, true);
                live.run(QStringLiteral("VACUUM INTO ?"), {copy});
            }
            SqliteFile copied(copy, true);
            const QStringList problems = copied.check(QStringLiteral("PRAGMA integrity_check"));
            if (!problems.isEmpty()) {
                throw AppException(QStringLiteral("The snapshot's copy of the database fails its check: ") +
                                   problems.mid(0, 3).join(QStringLiteral("; ")));
            }
            const auto [liveCount, trashedCount] = entryCounts(copied);
            snapshot.entryCount = liveCount;
            snapshot.trashedCount = trashedCount;
        } catch (const AppException& error) {
            if (reason != SnapshotReason::preRestore && reason != SnapshotReason::preImport) {
                throw;
            }
            // The diary that a restore or an import replaces may be the damaged one: its bytes are kept as
            // they are, for whoever wants to look at them later; it is never offered back.
            qCWarning(lcSnapshots).noquote() << "Keeping the damaged database as its bytes:" << error.message();
            QFile::remove(copy);
            copyFileContents(source, copy, {}, CopyFlush::toDisk);
            snapshot.databaseSound = false;
        }
        syncFile(copy);
        snapshot.databaseBytes = QFileInfo(copy).size();
        qCDebug(lcSnapshots).noquote() << "Snapshot database copied";
        try {
            mediaPaths = mediaPathsOf(copy);
        } catch (const AppException& error) {
            // Only a damaged database gets here: its media stay where they are.
            qCWarning(lcSnapshots).noquote() << "Cannot read the media of the database:" << error.message();
        }

        // Each file once, even when rows share it. A row naming a link, or a file that with its
        // links followed lies outside the root, keeps nothing: a snapshot never takes in a
        // file from elsewhere, which a restore would then bring into the diary.
        QStringList relatives;
        QSet<QString> seen;
        const RootConfinement confinement(m_root);
        for (const QString& path : std::as_const(mediaPaths)) {
            const std::optional<QString> relative = relativeBelow(m_root, path);
            const QFileInfo info(path);
            if (!relative || info.isSymLink() || !info.isFile() || !confinement.holds(path)) {
                ++snapshot.mediaMissing;
                continue;
            }
            if (!seen.contains(*relative)) {
                seen.insert(*relative);
                relatives.append(*relative);
                snapshot.mediaBytes += QFileInfo(path).size();
            }
        }
        const int databaseMedia = int(relatives.size());
        // What else the caller keeps with the diary (files and whole folders below the root);
        // links are never followed out of it.
        const auto keepAlso = [&](const QString& path) {
            const std::optional<QString> relative = relativeBelow(m_root, path);
            const QFileInfo info(path);
            if (!relative || info.isSymLink() || !info.isFile() || seen.contains(*relative)) {
                return;
            }
            seen.insert(*relative);
            relatives.append(*relative);
            snapshot.mediaBytes += info.size();
        };
        for (const QString& path : alsoKeep) {
            const QFileInfo info(path);
            if (info.isDir() && !info.isSymLink()) {
                QDirIterator files(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                                   QDirIterator::Subdirectories);
                while (files.hasNext()) {
                    keepAlso(files.next());
                }
            } else {
                keepAlso(path);
            }
        }

        QSet<QString> madeFolders;
        const auto targetFor = [&](const QString& relative) {
            const QString target = QDir(partial).filePath(relative);
            const QString parent = QFileInfo(target).absolutePath();
            if (!madeFolders.contains(parent)) {
                makeFolder(parent);
                madeFolders.insert(parent);
            }
            return target;
        };
        qsizetype linked = 0;
        for (; linked < relatives.size(); ++linked) {
            const QString& relative = relatives.at(linked);
            if (!m_volume.hardLink(QDir(m_root).filePath(relative), targetFor(relative))) {
                break;
            }
        }
        if (linked == relatives.size()) {
            snapshot.media = SnapshotMedia::hardLinks;
            snapshot.mediaCount = databaseMedia;
        } else if (linked > 0) {
            // Links worked and then stopped: something is wrong with this file, not the volume.
            throw AppException(QStringLiteral("Cannot link the media file '%1' into the snapshot.")
                                   .arg(QDir(m_root).filePath(relatives.at(linked))));
        } else {
            // No hard links on this volume: copies, if they leave the disk its room.
            const qint64 free = m_volume.freeBytes(base);
            const qint64 reserve = m_volume.reserveBytes(base);
            if (free >= 0 && snapshot.mediaBytes + reserve <= free) {
                for (const QString& relative : std::as_const(relatives)) {
                    copyFileContents(QDir(m_root).filePath(relative), targetFor(relative), {}, CopyFlush::toDisk);
                }
                snapshot.media = SnapshotMedia::copies;
                snapshot.mediaCount = databaseMedia;
                snapshot.addedBytes += snapshot.mediaBytes;
            } else if (reason == SnapshotReason::preImport || reason == SnapshotReason::preRestore) {
                // The diary about to be replaced would keep its database alone, and its media
                // would be deleted with it: no replacement then.
                throw AppException(
                    QStringLiteral("The current diary cannot be kept as a snapshot before it is replaced: this disk "
                                   "has no hard links, and copying its %1 MB of media files would leave less than "
                                   "%2 MB free. Nothing was changed. Free some space on '%3' and try again.")
                        .arg(double(snapshot.mediaBytes) / 1e6, 0, 'f', 1)
                        .arg(double(reserve) / 1e6, 0, 'f', 0)
                        .arg(base));
            } else {
                qCWarning(lcSnapshots).noquote()
                    << "No hard links and too little free space for copies: the snapshot keeps the database only";
                removeTree(QDir(partial).filePath(mediaRelative));
                snapshot.media = SnapshotMedia::databaseOnly;
                snapshot.mediaCount = 0;
            }
        }
        if (folderIdentity(m_root) != rootBefore) {
            throw AppException(QStringLiteral("The diary was replaced while the snapshot was taken."));
        }
        qCDebug(lcSnapshots).noquote() << "Snapshot media placed";
        snapshot.addedBytes += snapshot.databaseBytes;
        writeManifest(partial, snapshot);
        syncFolder(partial);
        if (!QDir().rename(partial, snapshot.path)) {
            throw AppException(QStringLiteral("Cannot rename '%1' to '%2'").arg(partial, snapshot.path));
        }
        syncFolder(base);
    } catch (...) {
        removeTree(partial);
        throw;
    }
    building.reset();
    qCDebug(lcSnapshots).noquote() << "Snapshot" << name << "is complete";
    return snapshot;
}

std::optional<DiarySnapshot> DiarySnapshotStore::takeDailyIfDue() const
{
    if (!dailyEnabled() || !QFileInfo(QDir(m_root).filePath(databaseRelative)).isFile()) {
        return std::nullopt;
    }
    const QDate today = m_clock->now().date();
    const QList<DiarySnapshot> existing = list();
    // Only a daily or asked-for snapshot is of the diary in place: one taken before an import or
    // a restore holds the diary that was replaced.
    if (std::any_of(existing.cbegin(), existing.cend(), [&](const DiarySnapshot& snapshot) {
            return snapshot.createdAt.date() == today &&
                   (snapshot.reason == SnapshotReason::daily || snapshot.reason == SnapshotReason::manual);
        })) {
        return std::nullopt;
    }
    DiarySnapshot snapshot = take(SnapshotReason::daily);
    thin();
    return snapshot;
}

QList<DiarySnapshot> DiarySnapshotStore::list() const
{
    QList<DiarySnapshot> snapshots;
    const QFileInfoList folders = QDir(folder()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : folders) {
        if (std::optional<DiarySnapshot> snapshot = readSnapshot(info.absoluteFilePath())) {
            snapshots.append(*snapshot);
        }
    }
    std::sort(snapshots.begin(), snapshots.end(), [](const DiarySnapshot& a, const DiarySnapshot& b) {
        return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.name > b.name;
    });
    return snapshots;
}

std::optional<DiarySnapshot> DiarySnapshotStore::find(const QString& name) const
{
    // A name is one folder name, never a path that leads elsewhere.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.')) {
        return std::nullopt;
    }
    return readSnapshot(QDir(folder()).filePath(name));
}

QStringList DiarySnapshotStore::namesToThin(const QList<DiarySnapshot>& snapshots, const QDateTime& now)
{
    const auto isSafety = [](const DiarySnapshot& snapshot) {
        return snapshot.reason == SnapshotReason::preImport || snapshot.reason == SnapshotReason::preRestore ||
               snapshot.reason == SnapshotReason::preUpgrade;
    };
    // Which snapshot stands for a period: a regular one (daily or asked for) before one taken
    // on the way to a change, so that restoring a snapshot (which takes one of the diary it
    // replaces, newer and on the same day) does not push the restored one out; then the newest.
    const auto standsBefore = [&](const DiarySnapshot& a, const DiarySnapshot& b) {
        if (isSafety(a) != isSafety(b)) {
            return !isSafety(a);
        }
        return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.name > b.name;
    };
    // Only snapshots that can be restored count for the periods; a damaged one is kept for the
    // safety time and no longer.
    QList<DiarySnapshot> candidates;
    for (const DiarySnapshot& snapshot : snapshots) {
        if (snapshot.isRestorable()) {
            candidates.append(snapshot);
        }
    }
    QSet<QString> kept;
    const auto newest =
        std::max_element(candidates.cbegin(), candidates.cend(), [](const DiarySnapshot& a, const DiarySnapshot& b) {
            return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : a.name < b.name;
        });
    if (newest != candidates.cend()) {
        kept.insert(newest->name);
    }
    // The snapshot that stands for each of the latest periods that have one.
    const auto keepPerPeriod = [&](int count, const std::function<qint64(const QDate&)>& period) {
        std::map<qint64, const DiarySnapshot*, std::greater<>> chosen;
        for (const DiarySnapshot& snapshot : std::as_const(candidates)) {
            const DiarySnapshot*& current = chosen[period(snapshot.createdAt.date())];
            if (!current || standsBefore(snapshot, *current)) {
                current = &snapshot;
            }
        }
        int taken = 0;
        for (const auto& [key, snapshot] : chosen) {
            if (taken++ == count) {
                break;
            }
            kept.insert(snapshot->name);
        }
    };
    keepPerPeriod(keptDays, [](const QDate& day) { return day.toJulianDay(); });
    keepPerPeriod(keptWeeks, [](const QDate& day) {
        int year = 0;
        const int week = day.weekNumber(&year);
        return qint64(year) * 100 + week;
    });
    keepPerPeriod(keptMonths, [](const QDate& day) { return qint64(day.year()) * 100 + day.month(); });
    // A day keeps its first and its last snapshot too: the last may be the one taken right after
    // a mistake to be safe, the first the only one from before it.
    std::map<qint64, QPair<const DiarySnapshot*, const DiarySnapshot*>, std::greater<>> days;
    for (const DiarySnapshot& snapshot : std::as_const(candidates)) {
        auto& [first, last] = days[snapshot.createdAt.date().toJulianDay()];
        if (!first || snapshot.createdAt < first->createdAt) {
            first = &snapshot;
        }
        if (!last || snapshot.createdAt >= last->createdAt) {
            last = &snapshot;
        }
    }
    int day = 0;
    for (const auto& [key, firstAndLast] : days) {
        if (day++ == keptDays) {
            break;
        }
        kept.insert(firstAndLast.first->name);
        kept.insert(firstAndLast.second->name);
    }
    const QDateTime safetyLimit = now.addDays(-keptSafetyDays);
    const QDateTime recentLimit = now.addSecs(-qint64(keptRecentHours) * 3600);
    QStringList thinned;
    for (const DiarySnapshot& snapshot : snapshots) {
        const bool keptForSafety =
            (isSafety(snapshot) || snapshot.reason == SnapshotReason::manual) && snapshot.createdAt >= safetyLimit;
        if (kept.contains(snapshot.name) || keptForSafety || snapshot.createdAt >= recentLimit) {
            continue;
        }
        thinned.append(snapshot.name);
    }
    return thinned;
}

QStringList DiarySnapshotStore::thin() const
{
    const QString base = folder();
    // What a snapshot or a removal cut off half-way left behind: only a hidden folder whose lock
    // no running quenlow holds. One that another run (a command beside the window, an import's
    // snapshot) is building stays.
    const QStringList partials =
        QDir(base).entryList({partialPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : partials) {
        const QString path = QDir(base).filePath(name);
        QLockFile lock(partialLockFor(path));
        if (!lockPartial(lock, partialLockFor(path))) {
            continue;
        }
        removeTree(path);
    }
    // A lock whose folder is gone: its run died after the rename.
    const QStringList locks =
        QDir(base).entryList({partialPrefix + QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden);
    for (const QString& name : locks) {
        const QString folderPath = QDir(base).filePath(name.chopped(5));
        if (QFileInfo::exists(folderPath)) {
            continue;
        }
        QLockFile lock(QDir(base).filePath(name));
        if (lockPartial(lock, QDir(base).filePath(name))) {
            lock.unlock();
        }
    }
    const QStringList names = namesToThin(list(), m_clock->now());
    QStringList removed;
    for (const QString& name : names) {
        // Renamed first, so that a removal cut off half-way is never listed as a snapshot; under
        // a lock, so that nobody else takes the hidden name meanwhile.
        const QString path = QDir(base).filePath(name);
        const QString doomed = QDir(base).filePath(partialPrefix + name);
        QLockFile lock(partialLockFor(doomed));
        if (lockPartial(lock, partialLockFor(doomed)) && !QFileInfo::exists(doomed) && QDir().rename(path, doomed) &&
            removeTree(doomed)) {
            removed.append(name);
        } else {
            qCWarning(lcSnapshots).noquote() << "Cannot remove the snapshot" << name;
        }
    }
    if (!removed.isEmpty()) {
        qCDebug(lcSnapshots).noquote() << "Thinned" << removed.size() << "snapshots";
    }
    return removed;
}

qint64 DiarySnapshotStore::spaceUsed() const
{
    qint64 bytes = 0;
#ifdef Q_OS_UNIX
    // A file costs space here only when every one of its names lies in the snapshots folder.
    struct Seen {
        qint64 size = 0;
        nlink_t names = 0;
        nlink_t links = 0;
    };
    std::map<std::pair<dev_t, ino_t>, Seen> files;
    QDirIterator it(folder(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat info = {};
        if (::lstat(QFile::encodeName(it.next()).constData(), &info) != 0) {
            continue;
        }
        Seen& seen = files[{info.st_dev, info.st_ino}];
        seen.size = qint64(info.st_blocks) * 512;
        seen.links = info.st_nlink;
        ++seen.names;
    }
    for (const auto& [key, seen] : files) {
        if (seen.names >= seen.links) {
            bytes += seen.size;
        }
    }
#else
    for (const DiarySnapshot& snapshot : list()) {
        bytes += snapshot.addedBytes;
    }
#endif
    return bytes;
}

bool DiarySnapshotStore::dailyEnabled() const
{
    const Json map = settingsFile::readMap(QDir(m_root).filePath(QStringLiteral("settings/snapshot_settings.json")));
    const Json* value = json::member(map, dailyKey);
    return !value || !value->is_boolean() || value->get<bool>();
}

void DiarySnapshotStore::setDailyEnabled(bool enabled) const
{
    const QString path = QDir(m_root).filePath(QStringLiteral("settings/snapshot_settings.json"));
    Json map = settingsFile::readMap(path);
    if (enabled) {
        map.erase(dailyKey);
    } else {
        map[dailyKey] = false;
    }
    settingsFile::writeMap(path, map);
}

QStringList DiarySnapshotStore::mediaPathsOf(const QString& databaseFile)
{
    SqliteFile database(databaseFile, true);
    QSqlQuery query = database.run(QStringLiteral("SELECT path FROM diary_media"));
    QStringList paths;
    while (query.next()) {
        paths.append(query.value(0).toString());
    }
    return paths;
}

std::optional<QString> DiarySnapshotStore::databaseProblem(const QString& databaseFile)
{
    if (!QFileInfo::exists(databaseFile)) {
        return std::nullopt;
    }
    try {
        SqliteFile database(databaseFile, true);
        // Reading the schema catches a file that is no database; the quick check, damaged pages.
        database.run(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        const QStringList problems = database.check(QStringLiteral("PRAGMA quick_check(3)"));
        if (!problems.isEmpty()) {
            return problems.join(QStringLiteral("; "));
        }
    } catch (const AppException& error) {
        return error.message();
    }
    return std::nullopt;
}

std::optional<QString> DiarySnapshotStore::schemaProblem(const QString& databaseFile)
{
    if (!QFileInfo::exists(databaseFile)) {
        return std::nullopt;
    }
    try {
        SqliteFile database(databaseFile, true);
        database.run(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    } catch (const AppException& error) {
        return error.message();
    }
    return std::nullopt;
}

std::optional<QString> DiarySnapshotStore::missingDatabaseProblem(const QString& dataRootPath)
{
    const QString file = QDir(dataRootPath).filePath(databaseRelative);
    const QFileInfo info(file);
    if (info.exists() && info.size() > 0) {
        return std::nullopt;
    }
    // One media file is enough to tell a diary that lost its database from a first start.
    QDirIterator media(QDir(dataRootPath).filePath(mediaRelative), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    if (!media.hasNext()) {
        return std::nullopt;
    }
    return info.exists()
               ? QStringLiteral("The diary's database '%1' is empty, but the diary's media files are there.").arg(file)
               : QStringLiteral("The diary's database '%1' is missing, but the diary's media files are there.")
                     .arg(file);
}

std::optional<QString> DiarySnapshotStore::openingProblem(const QString& dataRootPath)
{
    if (std::optional<QString> missing = missingDatabaseProblem(dataRootPath)) {
        return missing;
    }
    return schemaProblem(QDir(dataRootPath).filePath(databaseRelative));
}

std::optional<QString> DiarySnapshotStore::diaryProblem(const QString& dataRootPath)
{
    if (std::optional<QString> missing = missingDatabaseProblem(dataRootPath)) {
        return missing;
    }
    return databaseProblem(QDir(dataRootPath).filePath(databaseRelative));
}
