#pragma once

#include "core/errors/app_exception.h"
#include "core/json/json_fwd.h"
#include "core/state/provider_container.h"
#include "features/diary/domain/diary_entry.h"

#include <QPair>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class Clock;
class DiaryDatabase;
class DocumentsFolder;
class LocalStorageService;

/// Raised out of an export whose progress callback asked it to stop; the export removes the
/// package it had started before the failure reaches the caller.
class MigrationCancelledException final : public AppException {
public:
    MigrationCancelledException();

    void raise() const override { throw *this; }
    MigrationCancelledException* clone() const override { return new MigrationCancelledException(*this); }
};

struct MigrationExportResult {
    QString packagePath;
    int entryCount = 0;
};

struct MigrationImportResult {
    int entryCount = 0;
};

/// Where an export or import stands; handed to the progress callback (on the worker thread).
struct MigrationProgress {
    enum class Stage {
        copyingMedia, ///< copying media files (export and import)
        writingData,  ///< writing the manifest (export) or the new database (import)
        rootSetAside, ///< import: the previous data root was renamed to its backup name
        rootReplaced, ///< import: the new data root is in place; the backup is being removed
        finished,
    };
    Stage stage = Stage::copyingMedia;
    qint64 filesDone = 0;
    qint64 filesTotal = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
};
using MigrationProgressCallback = std::function<void(const MigrationProgress&)>;

/// A manifest read completely and checked, before anything on disk changes.
struct MigrationManifest {
    struct Media {
        DiaryMedia media; ///< path left empty; it is set when the file is copied
        QString relativePath;
    };
    struct Entry {
        DiaryEntry entry; ///< mood resolved; media paths empty
        QList<Media> media;
    };
    QStringList tagLibrary;
    QList<DiaryMood> moodLibrary;
    QList<Entry> entries;
};

/// Writes migration packages (a folder with manifest.json and the media files) and imports them.
///
/// An import never leaves the user without a diary: the new data root is built completely in a
/// staging folder beside the current one, then the current root is renamed to a backup name, the
/// staging folder renamed into place, and only then the backup is deleted. Both renames stay on
/// one volume. When the process dies half-way, recoverInterruptedImport() puts things right at
/// the next start.
///
/// The methods are synchronous and run on the storage worker.
class DiaryMigrationService final {
public:
    DiaryMigrationService(std::shared_ptr<const DocumentsFolder> documents, std::shared_ptr<const Clock> clock);

    /// The data root that an import replaces.
    QString appDataRootPath() const;

    /// A failure (or a progress callback that throws MigrationCancelledException to stop it)
    /// removes the package folder it had created, so no half package is left behind.
    MigrationExportResult exportPackage(const QList<DiaryEntry>& activeEntries, const QString& targetFolder,
                                        const QList<DiaryMood>& moodLibrary, const QStringList& tagLibrary,
                                        const QList<DiaryEntry>& trashedEntries,
                                        const MigrationProgressCallback& progress = {}) const;

    /// Replaces all local data with the package. The open database is closed on the way; the
    /// caller resets its database, repository and lists afterwards, whether this succeeded or not.
    MigrationImportResult importPackage(DiaryDatabase& openDatabase, const QString& packageFolder,
                                        LocalStorageService& storage,
                                        const MigrationProgressCallback& progress = {}) const;

    /// Reads and checks a package's manifest; throws on the first problem.
    static MigrationManifest readManifest(const QString& packageFolder);
    /// Checks the bytes of a manifest.json the way readManifest does once it has read them.
    static MigrationManifest parseManifest(const QByteArray& bytes);

    /// The file a manifest's relative path names inside the package, or nothing when the path is
    /// absolute, climbs out with "..", leads outside through a link, or names no file.
    static std::optional<QString> resolvePackageFile(const QString& packageFolder, const QString& relativePath);

    /// Builds a new data root and puts it in the place of root by the swap that an import uses:
    /// build fills the staging folder it is given (beside root, named with stamp) and returns the
    /// folders below it that gained entries; the folder is marked finished (the mark holds
    /// origin), flushed, the current root renamed to its backup name, the staging folder renamed
    /// into place, and only then the backup deleted. A failure before the end puts the previous
    /// root back and removes the staging folder; a process that dies half-way leaves what
    /// recoverInterruptedImport() finishes or undoes. onStage hears of rootSetAside and
    /// rootReplaced. The open database is closed before the swap.
    using StagingBuilder = std::function<QSet<QString>(const QString& staging)>;
    static void replaceDataRoot(DiaryDatabase& openDatabase, const QString& root, qint64 stamp, const QString& origin,
                                const StagingBuilder& build,
                                const std::function<void(MigrationProgress::Stage)>& onStage = {});

    /// Finishes or undoes an import that was interrupted (by a crash or power loss). Call before
    /// anything reads the data root. Returns true when something had to be repaired.
    static bool recoverInterruptedImport(const QString& dataRootPath);

private:
    std::shared_ptr<const DocumentsFolder> m_documents;
    std::shared_ptr<const Clock> m_clock;
};

/// An entry as the manifest writes it; each attachment's path goes under pathKey
/// ("relative_path" in a package, "path" in the command line's listing).
Json migrationEntryJson(const DiaryEntry& entry, const QList<QPair<DiaryMedia, QString>>& media, const char* pathKey);

extern const Provider<DiaryMigrationService> diaryMigrationServiceProvider;
