#include "features/diary/services/migration_service.h"

#include "core/errors/app_exception.h"
#include "core/json/json.h"
#include "core/platform/clock.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "core/storage/file_bytes.h"
#include "core/storage/file_copy.h"
#include "core/storage/local_storage_service.h"
#include "core/storage/root_confinement.h"
#include "core/storage/tree_removal.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/data/local/diary_media_files.h"
#include "features/diary/data/local/diary_snapshots.h"
#include "features/diary/services/export_file_names.h"
#include "features/diary/services/migration_log.h"
#include "features/diary/services/replaced_diary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

const Provider<DiaryMigrationService>
    diaryMigrationServiceProvider("diaryMigrationServiceProvider", [](ProviderContainer& container) {
        return std::make_shared<DiaryMigrationService>(container.read(documentsFolderProvider),
                                                       container.read(clockProvider));
    });

namespace {

const QString stagingPrefix = dataRoot::replacementStagingInfix.toString();
const QString backupPrefix = dataRoot::replacementBackupInfix.toString();

Json optionalTextJson(const std::optional<QString>& text)
{
    return text ? json::fromString(*text) : Json(nullptr);
}

Json optionalMillisJson(const std::optional<QDateTime>& time)
{
    return time ? Json(millisFromTime(*time)) : Json(nullptr);
}

/// Local time as ISO 8601 without offset, with milliseconds (2024-05-01T08:30:15.123).
QString isoLocalTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

Json migrationEntryJson(const DiaryEntry& entry, const QList<QPair<DiaryMedia, QString>>& media, const char* pathKey)
{
    Json mediaArray = Json::array();
    for (const auto& [item, path] : media) {
        Json object = Json::object();
        object["id"] = json::fromString(item.id);
        object["type"] = json::fromString(mediaTypeName(item.type));
        object[pathKey] = json::fromString(path);
        object["duration_label"] = optionalTextJson(item.durationLabel);
        object["captured_at"] = optionalMillisJson(item.capturedAt);
        mediaArray.push_back(std::move(object));
    }
    Json tags = Json::array();
    for (const QString& tag : entry.tags) {
        tags.push_back(json::fromString(tag));
    }
    Json object = Json::object();
    object["id"] = json::fromString(entry.id);
    object["title"] = json::fromString(entry.title);
    object["content"] = json::fromString(entry.content);
    object["mood"] = json::fromString(entry.mood.id);
    object["created_at"] = millisFromTime(entry.createdAt);
    object["location"] = optionalTextJson(entry.location);
    object["trashed_at"] = optionalMillisJson(entry.trashedAt);
    object["tags"] = std::move(tags);
    object["ai_analysis"] = entry.aiAnalysis ? entry.aiAnalysis->toJson() : Json(nullptr);
    object["media"] = std::move(mediaArray);
    return object;
}

namespace {

// --- manifest reading ----------------------------------------------------------------------

[[noreturn]] void invalid(const QString& where, const char* expectation)
{
    throw AppException(
        QStringLiteral("Invalid value in manifest.json: %1 must be %2.").arg(where, QString::fromLatin1(expectation)));
}

/// A member that may be missing or null (nothing) or must have the given kind.
const Json* optionalMember(const Json& object, const char* key)
{
    return json::nonNullMember(object, key);
}

QString requiredString(const Json& object, const char* key, const QString& where)
{
    const Json* value = json::member(object, key);
    if (!value || !value->is_string()) {
        invalid(where + u'.' + QString::fromLatin1(key), "a string");
    }
    return json::toString(*value);
}

std::optional<QString> optionalString(const Json& object, const char* key, const QString& where)
{
    const Json* value = optionalMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        invalid(where + u'.' + QString::fromLatin1(key), "a string or null");
    }
    return json::toString(*value);
}

/// An integer within [low, high]; a number past them (18446744073709551615 would wrap to -1)
/// is refused with the field named, never cut to fit.
qint64 integerWithin(const Json& value, const QString& field, qint64 low, qint64 high)
{
    const bool fits = value.is_number_unsigned() ? value.get<quint64>() <= quint64(high)
                                                 : value.get<qint64>() >= low && value.get<qint64>() <= high;
    if (!fits) {
        throw AppException(QStringLiteral("Invalid value in manifest.json: %1 is out of range (%2; from %3 to %4).")
                               .arg(field, QString::fromStdString(value.dump()))
                               .arg(low)
                               .arg(high));
    }
    return value.get<qint64>();
}

/// Times are milliseconds since 1970, from the year 1 to the year 9999.
constexpr qint64 earliestMillis = -62135596800000;
constexpr qint64 latestMillis = 253402300799999;

std::optional<qint64> optionalInteger(const Json& object, const char* key, const QString& where, qint64 low,
                                      qint64 high)
{
    const Json* value = optionalMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    const QString field = where + u'.' + QString::fromLatin1(key);
    if (!value->is_number_integer()) {
        invalid(field, "an integer or null");
    }
    return integerWithin(*value, field, low, high);
}

std::optional<QDateTime> optionalTime(const Json& object, const char* key, const QString& where)
{
    if (const std::optional<qint64> millis = optionalInteger(object, key, where, earliestMillis, latestMillis)) {
        return localTimeFromMillis(*millis);
    }
    return std::nullopt;
}

DiaryMood readMood(const Json& value, const QString& where)
{
    if (!value.is_object()) {
        invalid(where, "an object");
    }
    DiaryMood mood;
    mood.id = optionalString(value, "id", where).value_or(QStringLiteral("neutral"));
    mood.label = optionalString(value, "label", where).value_or(QString());
    mood.emoji = optionalString(value, "emoji", where).value_or(QStringLiteral("🙂"));
    mood.sortOrder = int(
        optionalInteger(value, "sort_order", where, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
            .value_or(0));
    if (const Json* isDefault = optionalMember(value, "is_default")) {
        if (!isDefault->is_boolean()) {
            invalid(where + QStringLiteral(".is_default"), "a boolean or null");
        }
        mood.isDefault = isDefault->get<bool>();
    }
    return mood;
}

QStringList readStringArray(const Json* value)
{
    QStringList strings;
    if (value && value->is_array()) {
        for (const Json& element : *value) {
            if (element.is_string()) {
                strings.append(json::toString(element));
            }
        }
    }
    return strings;
}

MigrationManifest::Entry readEntry(const Json& value, const QString& where, const QHash<QString, DiaryMood>& moods)
{
    if (!value.is_object()) {
        invalid(where, "an object");
    }
    MigrationManifest::Entry item;
    DiaryEntry& entry = item.entry;
    entry.id = requiredString(value, "id", where);
    entry.title = optionalString(value, "title", where).value_or(QString());
    entry.content = optionalString(value, "content", where).value_or(QString());
    const QString moodId = optionalString(value, "mood", where).value_or(QStringLiteral("neutral"));
    if (const auto it = moods.constFind(moodId); it != moods.constEnd()) {
        entry.mood = *it;
    } else {
        entry.mood = DiaryMood::byId(moodId).value_or(DiaryMood::fallback());
    }
    const Json* created = json::member(value, "created_at");
    if (!created || !created->is_number_integer()) {
        invalid(where + QStringLiteral(".created_at"), "an integer");
    }
    entry.createdAt = localTimeFromMillis(
        integerWithin(*created, where + QStringLiteral(".created_at"), earliestMillis, latestMillis));
    entry.location = optionalString(value, "location", where);
    entry.trashedAt = optionalTime(value, "trashed_at", where);
    if (const Json* tags = optionalMember(value, "tags")) {
        if (!tags->is_array()) {
            invalid(where + QStringLiteral(".tags"), "an array or null");
        }
        entry.tags = readStringArray(tags);
    }
    if (const Json* analysis = json::member(value, "ai_analysis"); analysis && analysis->is_object()) {
        DiaryEntryAiAnalysis read = DiaryEntryAiAnalysis::fromJson(*analysis);
        if (!read.isEmpty()) {
            entry.aiAnalysis = read;
        }
    }
    if (const Json* media = optionalMember(value, "media")) {
        if (!media->is_array()) {
            invalid(where + QStringLiteral(".media"), "an array or null");
        }
        int index = 0;
        for (const Json& element : *media) {
            const QString mediaWhere = where + QStringLiteral(".media[%1]").arg(index++);
            if (!element.is_object()) {
                invalid(mediaWhere, "an object");
            }
            MigrationManifest::Media attachment;
            attachment.media.id = requiredString(element, "id", mediaWhere);
            const Json* type = json::member(element, "type");
            attachment.media.type =
                (type && type->is_string()) ? mediaTypeFromName(json::toString(*type)) : MediaType::image;
            attachment.relativePath = requiredString(element, "relative_path", mediaWhere);
            if (std::any_of(attachment.relativePath.cbegin(), attachment.relativePath.cend(),
                            [](QChar c) { return c.category() == QChar::Other_Control; })) {
                invalid(mediaWhere + QStringLiteral(".relative_path"), "a path without control characters");
            }
            attachment.media.durationLabel = optionalString(element, "duration_label", mediaWhere);
            attachment.media.capturedAt = optionalTime(element, "captured_at", mediaWhere);
            item.media.append(attachment);
        }
    }
    return item;
}

// --- import staging ------------------------------------------------------------------------

/// A path as the standard library takes it, in the system's own encoding.
std::filesystem::path nativePath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

/// Renames a folder; the reason of a failure, or nothing.
std::optional<QString> renamePath(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    if (error) {
        return QString::fromLocal8Bit(error.message());
    }
    return std::nullopt;
}

/// The file that marks a data root as a finished import: written into the staging folder before
/// the swap and removed once the backup of the previous root is gone. A backup is deleted only
/// while the root carries it; in any other state every copy stays.
QString finishedMarker(const QString& root)
{
    return QDir(root).filePath(QStringLiteral(".import_finished"));
}

/// Flushes the folders below root that gained entries (given relative to it), their parents and
/// root itself, deepest first, so that every name in the tree is on the disk.
void syncFolders(const QString& root, const QSet<QString>& relativeFolders)
{
    QSet<QString> all;
    for (QString folder : relativeFolders) {
        while (!folder.isEmpty() && !all.contains(folder)) {
            all.insert(folder);
            const qsizetype slash = folder.lastIndexOf(u'/');
            folder = slash < 0 ? QString() : folder.left(slash);
        }
    }
    QStringList ordered(all.cbegin(), all.cend());
    std::sort(ordered.begin(), ordered.end(), [](const QString& a, const QString& b) {
        return a.count(u'/') > b.count(u'/') || (a.count(u'/') == b.count(u'/') && a < b);
    });
    for (const QString& folder : std::as_const(ordered)) {
        syncFolder(QDir(root).filePath(folder));
    }
    syncFolder(root);
}

/// The newest backup: its name ends in the time of the import in milliseconds.
QString newestBackup(const QStringList& backups)
{
    QString newest;
    qint64 newestStamp = -1;
    for (const QString& path : backups) {
        const QString name = QFileInfo(path).fileName();
        const qint64 stamp = name.mid(name.lastIndexOf(u'_') + 1).toLongLong();
        if (stamp > newestStamp) {
            newest = path;
            newestStamp = stamp;
        }
    }
    return newest;
}

/// Leftover folders of an import next to the data root: {root name}_import_{kind}_{millis},
/// named exactly so (the folder "Quenlow_Import_Staging_holiday photos" is the user's). One that
/// is a link is no folder this code made: it is reported and left as it is.
QStringList siblings(const QString& dataRootPath, const QString& prefix)
{
    QStringList paths;
    for (const QString& path : dataRoot::replacementLeftovers(dataRootPath, prefix)) {
        if (QFileInfo(path).isSymLink() || QFileInfo(path).isJunction()) {
            qCWarning(lcMigration).noquote() << "Leaving alone a link named like an import's folder:" << path;
            continue;
        }
        paths.append(path);
    }
    return paths;
}

} // namespace

DiaryMigrationService::DiaryMigrationService(std::shared_ptr<const DocumentsFolder> documents,
                                             std::shared_ptr<const Clock> clock)
    : m_documents(std::move(documents))
    , m_clock(std::move(clock))
{
}

QString DiaryMigrationService::appDataRootPath() const
{
    return dataRoot::rootPath(*m_documents);
}

MigrationCancelledException::MigrationCancelledException()
    : AppException(QStringLiteral("The export was cancelled."))
{
}

MigrationExportResult DiaryMigrationService::exportPackage(const QList<DiaryEntry>& activeEntries,
                                                           const QString& targetFolder,
                                                           const QList<DiaryMood>& moodLibrary,
                                                           const QStringList& tagLibrary,
                                                           const QList<DiaryEntry>& trashedEntries,
                                                           const MigrationProgressCallback& progress) const
{
    if (!QDir().mkpath(targetFolder)) {
        throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(targetFolder));
    }
    const QString packageName =
        QStringLiteral("diary_migration_") + m_clock->now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString packagePath = exportNames::createUniqueDirectory(targetFolder, packageName);
    // Everything after this point works inside the new folder: a failure or a cancellation takes
    // the half-written package away again.
    try {
        const QDir package(packagePath);

        QList<DiaryEntry> entries = activeEntries;
        entries.append(trashedEntries);

        // A package carries the diary's own files: a row naming a file elsewhere on the disk (or
        // a link out of the diary) does not put that file into it.
        const RootConfinement confinement(dataRoot::rootPath(*m_documents));
        const auto carried = [&](const DiaryMedia& media) {
            if (!QFileInfo(media.path).isFile()) {
                return false;
            }
            if (!confinement.holds(media.path)) {
                qCWarning(lcMigration).noquote()
                    << "Leaving out of the package a file outside the diary:" << media.path;
                return false;
            }
            return true;
        };
        QHash<QString, bool> carriedPaths;
        MigrationProgress state;
        for (const DiaryEntry& entry : std::as_const(entries)) {
            for (const DiaryMedia& media : entry.media) {
                const QFileInfo info(media.path);
                if (carriedPaths.insert(media.path, carried(media)).value()) {
                    ++state.filesTotal;
                    state.bytesTotal += info.size();
                }
            }
        }
        const auto report = [&] {
            if (progress) {
                progress(state);
            }
        };
        qCDebug(lcMigration).noquote() << QStringLiteral("Exporting %1 entries with %2 media files (%3 bytes) to %4")
                                              .arg(entries.size())
                                              .arg(state.filesTotal)
                                              .arg(state.bytesTotal)
                                              .arg(packagePath);
        report();

        QSet<QString> usedPaths;
        QSet<QString> createdFolders;
        Json entryArray = Json::array();
        for (const DiaryEntry& entry : std::as_const(entries)) {
            const QString status = entry.trashedAt ? QStringLiteral("trash") : QStringLiteral("active");
            QList<QPair<DiaryMedia, QString>> copied;
            for (const DiaryMedia& media : entry.media) {
                const QFileInfo info(media.path);
                if (!carriedPaths.value(media.path)) {
                    continue;
                }
                const QString folder = QStringLiteral("media/") + status + u'/' + mediaFolderName(media.type);
                const QString name = exportNames::uniqueFileName(info.fileName(), usedPaths, folder);
                const QString relativePath = folder + u'/' + name;
                if (!createdFolders.contains(folder)) {
                    if (!QDir().mkpath(package.filePath(folder))) {
                        throw AppException(
                            QStringLiteral("Cannot create directory, path = '%1'").arg(package.filePath(folder)));
                    }
                    createdFolders.insert(folder);
                }
                const qint64 before = state.bytesDone;
                try {
                    copyFileContents(media.path, package.filePath(relativePath), [&](qint64 copied) {
                        state.bytesDone = before + copied;
                        report();
                    });
                } catch (const AppException& error) {
                    qCWarning(lcMigration).noquote() << "Export failed copying a media file:" << error.message();
                    throw;
                }
                usedPaths.insert(relativePath);
                ++state.filesDone;
                report();

                copied.append({media, relativePath});
            }
            entryArray.push_back(migrationEntryJson(entry, copied, "relative_path"));
        }

        state.stage = MigrationProgress::Stage::writingData;
        qCDebug(lcMigration) << "Copied" << state.filesDone << "media files; writing the manifest";
        report();
        Json tags = Json::array();
        for (const QString& tag : tagLibrary) {
            tags.push_back(json::fromString(tag));
        }
        Json moods = Json::array();
        for (const DiaryMood& mood : moodLibrary) {
            Json object = Json::object();
            object["id"] = json::fromString(mood.id);
            object["label"] = json::fromString(mood.label);
            object["emoji"] = json::fromString(mood.emoji);
            object["sort_order"] = mood.sortOrder;
            object["is_default"] = mood.isDefault;
            moods.push_back(std::move(object));
        }
        Json manifest = Json::object();
        manifest["app"] = "quenlow";
        manifest["format_version"] = 1;
        manifest["exported_at"] = json::fromString(isoLocalTime(m_clock->now()));
        manifest["entry_count"] = entries.size();
        manifest["media_count"] = state.filesDone;
        manifest["tag_library"] = std::move(tags);
        manifest["mood_library"] = std::move(moods);
        manifest["entries"] = std::move(entryArray);

        fileBytes::write(package.filePath(QStringLiteral("manifest.json")), json::dumpPretty(manifest));
        state.stage = MigrationProgress::Stage::finished;
        qCDebug(lcMigration).noquote() << "Exported" << entries.size() << "entries to" << packagePath;
        report();
        return MigrationExportResult{packagePath, int(entries.size())};
    } catch (...) {
        removeTree(packagePath);
        throw;
    }
}

MigrationManifest DiaryMigrationService::readManifest(const QString& packageFolder)
{
    const QString path = QDir(packageFolder).filePath(QStringLiteral("manifest.json"));
    if (!QFileInfo::exists(path)) {
        throw AppException(QStringLiteral("manifest.json was not found in the migration package."));
    }
    return parseManifest(fileBytes::read(path, fileBytes::manifestLimit));
}

MigrationManifest DiaryMigrationService::parseManifest(const QByteArray& bytes)
{
    Json root;
    try {
        root = json::parseOrThrow(bytes);
    } catch (const Json::exception& error) {
        throw AppException(QString::fromUtf8(error.what()));
    }
    if (!root.is_object()) {
        throw AppException(QStringLiteral("manifest.json is invalid."));
    }
    const Json* version = json::member(root, "format_version");
    if (!version || !version->is_number_integer() || version->get<qint64>() != 1) {
        throw AppException(QStringLiteral("Unsupported migration format version: ") +
                           (version ? json::textForm(*version) : QStringLiteral("null")));
    }
    const Json* entries = json::member(root, "entries");
    if (!entries || !entries->is_array()) {
        throw AppException(QStringLiteral("entries field is missing or invalid."));
    }

    MigrationManifest manifest;
    manifest.tagLibrary = readStringArray(json::member(root, "tag_library"));
    const Json* moods = json::member(root, "mood_library");
    if (moods && moods->is_array()) {
        int index = 0;
        for (const Json& element : *moods) {
            manifest.moodLibrary.append(readMood(element, QStringLiteral("mood_library[%1]").arg(index++)));
        }
    } else {
        manifest.moodLibrary = DiaryMood::defaults();
    }
    QHash<QString, DiaryMood> moodById;
    for (const DiaryMood& mood : std::as_const(manifest.moodLibrary)) {
        moodById.insert(mood.id, mood);
    }
    int index = 0;
    for (const Json& element : *entries) {
        manifest.entries.append(readEntry(element, QStringLiteral("entries[%1]").arg(index++), moodById));
    }
    return manifest;
}

namespace {

/// Resolves a manifest's relative paths inside one package. The real (link-free) path of each
/// folder is worked out once, since a package holds thousands of files in a handful of folders.
class PackageFiles {
public:
    explicit PackageFiles(const QString& packageFolder)
        : m_folder(packageFolder)
        , m_base(QFileInfo(packageFolder).canonicalFilePath())
    {
    }

    std::optional<QString> resolve(const QString& relativePath)
    {
        static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
        static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
        if (m_base.isEmpty() || relativePath.isEmpty() || QDir::isAbsolutePath(relativePath) ||
            relativePath.startsWith(u'/') || relativePath.startsWith(u'\\') || drive.match(relativePath).hasMatch()) {
            return std::nullopt;
        }
        const QStringList segments = relativePath.split(separators, Qt::SkipEmptyParts);
        if (segments.isEmpty() || segments.contains(QStringLiteral(".."))) {
            return std::nullopt;
        }
        const QFileInfo file(QDir(m_folder).filePath(segments.join(u'/')));
        if (!file.isFile()) {
            return std::nullopt;
        }
        // A link inside the package may point anywhere; only files that really lie inside count.
        const QString realPath =
            file.isSymLink() ? file.canonicalFilePath() : realFolder(file.absolutePath()) + u'/' + file.fileName();
        if (!realPath.startsWith(m_base + u'/')) {
            return std::nullopt;
        }
        return file.absoluteFilePath();
    }

private:
    QString realFolder(const QString& folder)
    {
        auto it = m_realFolders.constFind(folder);
        if (it == m_realFolders.constEnd()) {
            it = m_realFolders.insert(folder, QFileInfo(folder).canonicalFilePath());
        }
        return *it;
    }

    QString m_folder;
    QString m_base;
    QHash<QString, QString> m_realFolders;
};

} // namespace

std::optional<QString> DiaryMigrationService::resolvePackageFile(const QString& packageFolder,
                                                                 const QString& relativePath)
{
    return PackageFiles(packageFolder).resolve(relativePath);
}

MigrationImportResult DiaryMigrationService::importPackage(DiaryDatabase& openDatabase, const QString& packageFolder,
                                                           LocalStorageService& storage,
                                                           const MigrationProgressCallback& progress) const
{
    if (!QFileInfo(packageFolder).isDir()) {
        throw AppException(QStringLiteral("Migration package does not exist: ") + packageFolder);
    }
    MigrationManifest manifest = readManifest(packageFolder);

    const QString root = storage.appRootDirectory();
    const QFileInfo rootInfo(root);
    const qint64 stamp = m_clock->nowMillis();

    // Resolve every source first: a missing file fails the import before anything is copied.
    // A file the manifest names several times (by one entry or by many) is copied once; its
    // other rows get names of their own for the same bytes (hard links), so a package of one
    // photo named by a thousand entries takes the space of one photo.
    MigrationProgress state;
    PackageFiles packageFiles(packageFolder);
    QList<QList<QString>> sources;
    QSet<QString> counted;
    for (const MigrationManifest::Entry& item : std::as_const(manifest.entries)) {
        QList<QString> entrySources;
        for (const MigrationManifest::Media& media : item.media) {
            const std::optional<QString> source = packageFiles.resolve(media.relativePath);
            if (!source) {
                throw AppException(QStringLiteral("Missing media file in migration package: ") +
                                   QDir(packageFolder).filePath(media.relativePath));
            }
            const QFileInfo info(*source);
            entrySources.append(info.canonicalFilePath());
            ++state.filesTotal;
            if (!counted.contains(entrySources.constLast())) {
                counted.insert(entrySources.constLast());
                state.bytesTotal += info.size();
            }
        }
        sources.append(entrySources);
    }
    const auto report = [&] {
        if (progress) {
            progress(state);
        }
    };
    qCDebug(lcMigration).noquote() << QStringLiteral("Importing %1 entries with %2 media files (%3 bytes) from %4")
                                          .arg(manifest.entries.size())
                                          .arg(state.filesTotal)
                                          .arg(state.bytesTotal)
                                          .arg(packageFolder);

    // The new root is built beside the current one, which stays until the end: the package's
    // files must fit next to it, with room left for the diary and the system to go on.
    const QString parent = rootInfo.absolutePath();
    const qint64 reserve = freeSpaceReserve(parent);
    const auto refuseWithoutRoom = [&](qint64 needed) {
        const QStorageInfo volume(parent);
        const qint64 available = volume.isValid() ? volume.bytesAvailable() : -1;
        if (available >= 0 && needed + reserve > available) {
            throw AppException(QStringLiteral("Not enough free space to import the package: its media files need %1 MB "
                                              "and %2 MB must stay free, but %3 MB are free on the disk of '%4'. "
                                              "Nothing was changed.")
                                   .arg(double(needed) / 1e6, 0, 'f', 1)
                                   .arg(double(reserve) / 1e6, 0, 'f', 1)
                                   .arg(double(available) / 1e6, 0, 'f', 1)
                                   .arg(parent));
        }
    };
    refuseWithoutRoom(state.bytesTotal);
    // Everything below is built beside the root: a folder that cannot be written to fails the
    // import before the snapshot of the current diary is taken for nothing.
    if (!QFileInfo(parent).isWritable()) {
        throw AppException(
            QStringLiteral("Cannot import into '%1': the folder is read-only. Nothing was changed.").arg(parent));
    }

    // The diary being replaced stays restorable from the snapshots for a while.
    if (QFileInfo(QDir(root).filePath(QStringLiteral("db/diary.db"))).isFile()) {
        openDatabase.close();
        const DiarySnapshotStore snapshots(root, m_clock);
        snapshots.take(SnapshotReason::preImport, keptBeforeReplacement(root));
        snapshots.thin();
    }

    replaceDataRoot(
        openDatabase, root, stamp, packageFolder,
        [&](const QString& staging) {
            report();
            QSet<QString> usedPaths;
            QSet<QString> createdFolders;
            // The copy in the staging folder of each source file copied so far.
            QHash<QString, QString> copies;
            for (qsizetype e = 0; e < manifest.entries.size(); ++e) {
                MigrationManifest::Entry& item = manifest.entries[e];
                const bool trashed = item.entry.trashedAt.has_value();
                for (qsizetype m = 0; m < item.media.size(); ++m) {
                    DiaryMedia media = item.media[m].media;
                    const QString folder = DiaryMediaFiles::relativeFolder(media.type, trashed);
                    const QString& source = sources[e][m];
                    // Each file keeps its own name; two files of one folder that share a name (only
                    // in a hand-made package) are told apart rather than failing the import.
                    const QString name = exportNames::uniqueFileName(QFileInfo(source).fileName(), usedPaths, folder);
                    const QString relative = folder + u'/' + name;
                    if (!createdFolders.contains(folder)) {
                        if (!QDir().mkpath(QDir(staging).filePath(folder))) {
                            throw AppException(QStringLiteral("Cannot create directory, path = '%1'")
                                                   .arg(QDir(staging).filePath(folder)));
                        }
                        createdFolders.insert(folder);
                    }
                    const QString target = QDir(staging).filePath(relative);
                    const auto copied = copies.constFind(source);
                    if (copied == copies.constEnd() || !tryHardLink(*copied, target)) {
                        if (copied != copies.constEnd()) {
                            // The volume gives no second names: a second copy, while it fits.
                            const qint64 size = QFileInfo(source).size();
                            refuseWithoutRoom(size);
                            state.bytesTotal += size;
                        }
                        const qint64 before = state.bytesDone;
                        copyFileContents(
                            source, target,
                            [&](qint64 done) {
                                state.bytesDone = before + done;
                                report();
                            },
                            CopyFlush::toDisk);
                        copies.insert(source, target);
                    }
                    usedPaths.insert(relative);
                    ++state.filesDone;
                    report();
                    media.path = QDir(root).filePath(relative);
                    item.entry.media.append(media);
                }
            }

            state.stage = MigrationProgress::Stage::writingData;
            qCDebug(lcMigration).noquote()
                << "Copied" << state.filesDone << "media files into" << staging << "- writing the new database";
            report();
            {
                DiaryDatabase database(QDir(staging).filePath(QStringLiteral("db/diary.db")), m_clock);
                try {
                    database.runInTransaction([&] {
                        database.replaceMoodLibrary(manifest.moodLibrary);
                        for (const MigrationManifest::Entry& item : std::as_const(manifest.entries)) {
                            database.insertEntry(item.entry);
                        }
                        database.upsertTagLibrary(manifest.tagLibrary);
                    });
                } catch (...) {
                    database.close();
                    throw;
                }
                database.close();
            }
            return createdFolders;
        },
        [&](MigrationProgress::Stage stage) {
            state.stage = stage;
            report();
        });
    state.stage = MigrationProgress::Stage::finished;
    qCDebug(lcMigration) << "Imported" << manifest.entries.size() << "entries";
    report();
    return MigrationImportResult{int(manifest.entries.size())};
}

void DiaryMigrationService::replaceDataRoot(DiaryDatabase& openDatabase, const QString& root, qint64 stamp,
                                            const QString& origin, const StagingBuilder& build,
                                            const std::function<void(MigrationProgress::Stage)>& onStage)
{
    const QFileInfo rootInfo(root);
    const QString staging = rootInfo.dir().filePath(rootInfo.fileName() + stagingPrefix + QString::number(stamp));
    const QString backup = rootInfo.dir().filePath(rootInfo.fileName() + backupPrefix + QString::number(stamp));
    const auto tell = [&](MigrationProgress::Stage stage) {
        if (onStage) {
            onStage(stage);
        }
    };
    bool rootSetAside = false;
    bool swapped = false;
    try {
        // 1. Build the complete new data root beside the current one.
        if (!QDir().mkpath(staging)) {
            throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(staging));
        }
        QSet<QString> createdFolders = build(staging);
        // The new root is complete: mark it so, before it takes the place of the previous one.
        fileBytes::write(finishedMarker(staging), origin.toUtf8());
        // Every copy is on the disk (and the database, which SQLite flushes itself); so must be
        // the names of the folders that gained entries, before the previous root goes aside.
        createdFolders.insert(QStringLiteral("db"));
        syncFolders(staging, createdFolders);

        // 2. Swap: the current root becomes the backup, the staging folder the root.
        openDatabase.close();
        if (QFileInfo::exists(root)) {
            if (const std::optional<QString> reason = renamePath(root, backup)) {
                throw AppException(
                    QStringLiteral("Cannot move the current data aside, path = '%1' (%2)").arg(root, *reason));
            }
            rootSetAside = true;
            qCDebug(lcMigration).noquote() << "Set the current data aside as" << backup;
        }
        tell(MigrationProgress::Stage::rootSetAside);
        if (const std::optional<QString> reason = renamePath(staging, root)) {
            throw AppException(
                QStringLiteral("Cannot move the imported data into place, path = '%1' (%2)").arg(root, *reason));
        }
        swapped = true;
        // The swap itself must be on the disk before the backup may go.
        syncFolder(rootInfo.absolutePath());
    } catch (...) {
        const AppException error = AppException::current();
        if (swapped) {
            // The new root is in place but not known to be on the disk: the import has failed,
            // so the previous root comes back. The new root loses its mark first, so that the
            // backup outlives it whatever happens next.
            QFile::remove(finishedMarker(root));
            if (const std::optional<QString> reason = renamePath(root, staging)) {
                throw AppException(error.message() +
                                   QStringLiteral(" The imported data could not be moved aside again (%1); nothing was "
                                                  "deleted. The previous diary is in '%2'.")
                                       .arg(*reason, backup));
            }
        }
        if (rootSetAside && !QFileInfo::exists(root)) {
            if (const std::optional<QString> reason = renamePath(backup, root)) {
                // Stop here and delete nothing: the previous diary lives on only in the backup.
                throw AppException(
                    error.message() +
                    QStringLiteral(" The previous diary could not be put back (%1); nothing was deleted. It is in "
                                   "'%2'; move that folder back to '%3'.")
                        .arg(*reason, backup, root));
            }
        }
        if (!removeTree(staging)) {
            qCWarning(lcMigration) << "Cannot remove the staging folder" << staging;
        }
        throw error;
    }

    // 3. The import is complete; the previous data can go, and then the mark. A backup that
    // cannot be removed now stays marked for removal at the next start.
    qCDebug(lcMigration).noquote() << "The imported data is in place at" << root;
    tell(MigrationProgress::Stage::rootReplaced);
    if (removeTree(backup)) {
        if (!QFile::remove(finishedMarker(root))) {
            qCWarning(lcMigration) << "Cannot remove" << finishedMarker(root);
        }
    } else {
        qCWarning(lcMigration) << "Cannot remove the previous data yet" << backup;
    }
}

bool DiaryMigrationService::recoverInterruptedImport(const QString& dataRootPath)
{
    const QStringList backups = siblings(dataRootPath, backupPrefix);
    const QStringList stagings = siblings(dataRootPath, stagingPrefix);
    const bool rootExists = QFileInfo::exists(dataRootPath);
    const bool rootFinished = rootExists && QFileInfo::exists(finishedMarker(dataRootPath));
    if (!rootFinished &&
        ((rootExists && stagings.isEmpty()) || (!rootExists && backups.isEmpty() && stagings.isEmpty()))) {
        // Backups beside a root that is not a finished import are no leftovers this code can
        // judge: they stay, and the data check reports them.
        return false;
    }

    if (!rootExists && !backups.isEmpty()) {
        // Interrupted between setting the old root aside and moving the new one in: the old
        // root is complete, the new one may not be. Put the old one back; when that fails, stop
        // with every copy kept.
        const QString backup = newestBackup(backups);
        if (const std::optional<QString> reason = renamePath(backup, dataRootPath)) {
            throw AppException(QStringLiteral("An interrupted import could not put the previous diary back (%1); "
                                              "nothing was deleted. It is in '%2'; move that folder back to '%3'.")
                                   .arg(*reason, backup, dataRootPath));
        }
        try {
            syncFolder(QFileInfo(dataRootPath).absolutePath());
        } catch (const AppException& error) {
            qCWarning(lcMigration) << error.message();
        }
    }
    // A staging folder never became the root: it is an unfinished import of a package that is
    // still where it was.
    for (const QString& path : stagings) {
        if (!removeTree(path)) {
            qCWarning(lcMigration) << "Cannot remove the staging folder" << path;
        }
    }
    if (rootFinished) {
        // The root is the finished import: the backups hold the data it replaced.
        bool allGone = true;
        for (const QString& path : backups) {
            allGone = removeTree(path) && allGone;
        }
        if (allGone && !QFile::remove(finishedMarker(dataRootPath))) {
            qCWarning(lcMigration) << "Cannot remove" << finishedMarker(dataRootPath);
        }
    }
    return true;
}
