/*
 * Runs the app's commands without a window and turns their outcome into an exit code. runCommand
 * parses the arguments, takes the data root lock, recovers an interrupted import unless the lock
 * is held elsewhere, checks the database for commands that read entries, and then calls the
 * command's function. That function checks its own arguments, opens a CommandContext, hands the
 * work to the storage worker as a job and prints the result on the calling thread. Results go to
 * stdout, errors and progress to stderr. Without a command there is no exit code, and the window
 * starts.
 */
#include "app/command_line.h"

#include "app/command_line_log.h"
#include "app/localization/app_strings.h"
#include "core/errors/app_exception.h"
#include "core/json/json.h"
#include "core/platform/documents_folder.h"
#include "core/state/future_utils.h"
#include "core/state/provider_container.h"
#include "core/storage/data_root.h"
#include "core/storage/data_root_lock.h"
#include "core/storage/local_storage_service.h"
#include "core/storage/private_files.h"
#include "core/storage/storage_worker.h"
#include "features/diary/data/diary_repository.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/data/local/diary_snapshots.h"
#include "features/diary/presentation/localization/entry_export_strings.h"
#include "features/diary/services/diary_data_check.h"
#include "features/diary/services/export_service.h"
#include "features/diary/services/migration_service.h"
#include "features/diary/services/snapshot_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>

#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Also the result of a check that still finds problems. With exitUsage the command line itself was
// wrong and no job was submitted, so a script can tell the two apart.
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

// Help prints this text as it stands; nothing derives it from the parser. A new command also needs
// a row in commandOptions(), a branch in runCommand and a decision in readsOnly() and
// readsEntries().
const char* const usageText =
    "Usage: quenlow [COMMAND] [OPTIONS]\n"
    "\n"
    "Without a command, quenlow opens its window.\n"
    "\n"
    "Commands:\n"
    "  list [--trash] [--json]          List live (or trashed) entries, newest first.\n"
    "  search QUERY [--trash] [--json]  List the live (or trashed) entries whose title, text,\n"
    "                                   tags, place or AI texts contain every word of QUERY.\n"
    "  export-package FOLDER            Write a migration package into FOLDER and print its path.\n"
    "  import-package FOLDER --yes      Replace all local data with the package in FOLDER.\n"
    "  export-entry ENTRY_ID FOLDER [--language english|chinese]\n"
    "                                   Export one entry as Markdown and text into FOLDER.\n"
    "  check [--json] [--repair]        Check the data: rows naming missing files or files outside\n"
    "                                   the diary, files no row names, entries in the wrong\n"
    "                                   folder, the database file.\n"
    "                                   Exits 1 when something is wrong. --repair moves the files\n"
    "                                   no row names into \"lost_and_found\" (deletes nothing).\n"
    "  snapshot                         Take a snapshot of the diary now and print its name.\n"
    "  snapshots [--json]               List the snapshots, newest first.\n"
    "  restore-snapshot NAME --yes      Replace the diary with the snapshot NAME; the current\n"
    "                                   diary is kept as a snapshot first.\n"
    "\n"
    "Options:\n"
    "  --help                           Show this help.\n"
    "  --version                        Show the version.\n"
    "\n"
    "The data lives in the folder \"quenlow\" of your Documents folder. While quenlow runs (its\n"
    "window or another command), list, search, the exports and the snapshots work beside it;\n"
    "import-package, check and restore-snapshot are refused until it has ended. Snapshots live\n"
    "in the folder \"quenlow_snapshots\" beside it.\n";

/// A value as it may be printed on a terminal: a title, a path or a message may carry control
/// characters, and escape sequences among them could redraw the terminal or fake other lines.
/// Line breaks and tabs become a space; every other control character shows as U+FFFD.
QString plain(const QString& value)
{
    QString text = value;
    // Characters are replaced one for one in the copy, so the length stays the same. A line break
    // between a and b gives "a b", and an escape character before "[2J" shows as U+FFFD followed
    // by a harmless "[2J". Surrogate halves have another category, so emoji pass unchanged.
    for (QChar& c : text) {
        if (c.category() != QChar::Other_Control) {
            continue;
        }
        c = (c == u'\n' || c == u'\r' || c == u'\t') ? QChar(u' ') : QChar(QChar::ReplacementCharacter);
    }
    return text;
}

void printOut(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Flushed at once, so that results keep their order relative to the messages on stderr when
    // both reach the same terminal.
    std::fflush(stdout);
}

void printError(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Returns the exit code, so a caller can report and leave in one statement. The message may quote
// arguments, hence plain(); the line breaks are added after it, because plain() would turn them
// into spaces.
int usageError(const QString& message)
{
    printError(QStringLiteral("quenlow: ") + plain(message) + QStringLiteral("\nTry 'quenlow --help'.\n"));
    return exitUsage;
}

bool stderrIsTerminal()
{
#ifdef Q_OS_UNIX
    // Elsewhere than on Unix the answer is false, which simply leaves the progress line out.
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

/// A progress line on the terminal, redrawn in place; silent when stderr is not a terminal.
MigrationProgressCallback terminalProgress(const QString& verb)
{
    // A redirected stderr gets an empty callback, so a log file does not fill up with carriage
    // returns and half lines.
    if (!stderrIsTerminal()) {
        return {};
    }
    // Shared, because the callback is copied into the job and its copies must agree on the last
    // percentage shown. It starts at -1, which no percentage equals, so the first report is
    // printed.
    auto lastPercent = std::make_shared<int>(-1);
    return [verb, lastPercent](const MigrationProgress& progress) {
        // Multiplying before dividing keeps the fraction: 50 of 200 bytes gives 5000 / 200 = 25,
        // where 50 / 200 in whole numbers would be 0. A total of zero counts as 100 and avoids the
        // division.
        const int percent = progress.bytesTotal > 0 ? int(progress.bytesDone * 100 / progress.bytesTotal) : 100;
        // An unchanged percentage is skipped only while media is copied, where reports can be
        // frequent. The other stages get through even at the same number, so the finished report
        // still ends the line when 100 was already shown.
        if (percent == *lastPercent && progress.stage == MigrationProgress::Stage::copyingMedia) {
            return;
        }
        *lastPercent = percent;
        // The carriage return moves to the start of the line, so the new text overwrites the
        // previous one. Megabytes are millions of bytes: 2500000 shows as 2.5.
        printError(QStringLiteral("\r%1: %2/%3 files, %4/%5 MB (%6%)")
                       .arg(verb)
                       .arg(progress.filesDone)
                       .arg(progress.filesTotal)
                       .arg(double(progress.bytesDone) / 1e6, 0, 'f', 1)
                       .arg(double(progress.bytesTotal) / 1e6, 0, 'f', 1)
                       .arg(percent));
        // Ends the redrawn line; without it the command's result would start behind the progress
        // text.
        if (progress.stage == MigrationProgress::Stage::finished) {
            printError(QStringLiteral("\n"));
        }
    };
}

/// The services the commands use: the same container, repository and storage worker as the
/// window, over the current user's data root. Every job runs on the storage worker, in order, as
/// it does for the window; the command waits for it.
class CommandContext final {
public:
    // Blocks until the job has finished and gives back its result. What a job throws surfaces here
    // on the calling thread and travels on to the handlers in runCommand, so the commands need no
    // handling of their own.
    template <typename Job>
    auto run(Job job)
    {
        auto future = m_container.read(storageWorkerProvider)->submit(std::move(job));
        return takeResult(future);
    }

    // The commands fetch their services through these on the calling thread and then capture the
    // shared pointers by value in the job.
    std::shared_ptr<DiaryRepository> repository() { return m_container.read(diaryRepositoryProvider); }
    std::shared_ptr<DiaryDatabase> database() { return m_container.read(diaryDatabaseProvider); }
    std::shared_ptr<LocalStorageService> storage() { return m_container.read(localStorageServiceProvider); }
    std::shared_ptr<DiaryMigrationService> migration() { return m_container.read(diaryMigrationServiceProvider); }
    std::shared_ptr<DiaryExportService> exporter() { return m_container.read(diaryExportServiceProvider); }
    std::shared_ptr<DiarySnapshotService> snapshots() { return m_container.read(diarySnapshotServiceProvider); }

private:
    // Each command creates its context before its service pointers, so those locals are released
    // first and the container goes last.
    ProviderContainer m_container;
};

/// What the parser found: the command, its positional arguments and the options given.
struct ParsedCommand {
    QString name;
    // What follows the command's name; the name itself is not in it.
    QStringList positional;
    bool trash = false;
    bool json = false;
    bool yes = false;
    bool repair = false;
    // Empty when --language was not given; exportEntry then takes english. The parser accepts any
    // value, so exportEntry also checks it.
    std::optional<QString> language;
};

/// Prints entries as list and search do: one line each, or a JSON array with --json.
int printEntries(const ParsedCommand& command, const QList<DiaryEntry>& entries)
{
    if (command.json) {
        Json array = Json::array();
        for (const DiaryEntry& entry : entries) {
            QList<QPair<DiaryMedia, QString>> media;
            // migrationEntryJson wants each media item together with a path to write; here that is
            // the item's own path, unchanged.
            for (const DiaryMedia& item : entry.media) {
                media.append({item, item.path});
            }
            array.push_back(migrationEntryJson(entry, media, "path"));
        }
        printOut(QString::fromUtf8(json::dumpPretty(array)) + u'\n');
        return 0;
    }
    // Dates follow the system's locale here, unlike the labels of an exported entry, which follow
    // --language.
    const AppStrings strings(QLocale::system());
    for (const DiaryEntry& entry : entries) {
        // All four values go in with a single arg() call. Chained calls would scan text already
        // inserted, and a title containing "%4" would be taken for a place to fill.
        printOut(QStringLiteral("%1  %2  %3  %4\n")
                     .arg(strings.formatDateTime(entry.createdAt), plain(entry.id), plain(entry.mood.emoji),
                          plain(entry.title)));
    }
    return 0;
}

int listEntries(const ParsedCommand& command)
{
    // Checked before the context exists, so a mistyped call builds no services.
    if (!command.positional.isEmpty()) {
        return usageError(QStringLiteral("list takes no arguments"));
    }
    CommandContext context;
    const auto repository = context.repository();
    const bool trash = command.trash;
    return printEntries(command, context.run([repository, trash] {
        return trash ? repository->listTrashedEntries() : repository->listEntries();
    }));
}

int searchEntries(const ParsedCommand& command)
{
    // The words may come as one quoted argument or as several.
    const QString query = command.positional.join(u' ').trimmed();
    // The arguments rainy and day give "rainy day". Trimming makes an argument of spaces alone
    // count as no query, so it is refused here and not searched for.
    if (query.isEmpty()) {
        return usageError(QStringLiteral("search needs a QUERY"));
    }
    CommandContext context;
    const auto repository = context.repository();
    const bool trash = command.trash;
    return printEntries(command, context.run([repository, trash, query] {
        // The search yields ids only; the entries come from the matching list. Both run in one
        // job, so no other job of this process can change the diary between them.
        const QStringList ids = repository->searchEntryIds(query, trash);
        const QList<DiaryEntry> listed = trash ? repository->listTrashedEntries() : repository->listEntries();
        // The pointers refer to elements of listed, which must stay alive and unchanged until the
        // found entries have been copied out.
        QHash<QString, const DiaryEntry*> byId;
        for (const DiaryEntry& entry : listed) {
            byId.insert(entry.id, &entry);
        }
        QList<DiaryEntry> found;
        // Walking the ids keeps the order the search gave. With ids c, a, x and listed entries a,
        // b, c the result is c, a: value() returns a null pointer for x, and it is skipped.
        for (const QString& id : ids) {
            if (const DiaryEntry* entry = byId.value(id)) {
                found.append(*entry);
            }
        }
        return found;
    }));
}

int exportPackage(const ParsedCommand& command)
{
    if (command.positional.size() != 1) {
        return usageError(QStringLiteral("export-package needs exactly one FOLDER"));
    }
    CommandContext context;
    const auto repository = context.repository();
    const auto migration = context.migration();
    // A relative folder is resolved against the current directory: "out" in /home becomes
    // /home/out. The printed path and the job then do not depend on where the command was started.
    const QString target = QDir(command.positional.first()).absolutePath();
    const MigrationProgressCallback progress = terminalProgress(QStringLiteral("Exporting"));
    // Entries, libraries and trash are read in the same job that writes the package, so jobs of
    // this process cannot slip in between and leave the parts disagreeing.
    const MigrationExportResult result = context.run([repository, migration, target, progress] {
        return migration->exportPackage(repository->listEntries(), target, repository->listMoodLibrary(),
                                        repository->listTagLibrary(), repository->listTrashedEntries(), progress);
    });
    printOut(plain(result.packagePath) + u'\n');
    return 0;
}

int importPackage(const ParsedCommand& command)
{
    if (command.positional.size() != 1) {
        return usageError(QStringLiteral("import-package needs exactly one FOLDER"));
    }
    // Asked for before the context is opened, so a forgotten --yes ends with the usage code and
    // the import never begins.
    if (!command.yes) {
        return usageError(QStringLiteral("import-package replaces all local diary data, trash and settings; "
                                         "add --yes to confirm"));
    }
    CommandContext context;
    const auto database = context.database();
    const auto storage = context.storage();
    const auto migration = context.migration();
    const QString package = QDir(command.positional.first()).absolutePath();
    const MigrationProgressCallback progress = terminalProgress(QStringLiteral("Importing"));
    // The job holds its own shared pointers to the database and the storage, since the import
    // takes plain references to both.
    const MigrationImportResult result = context.run([database, storage, migration, package, progress] {
        return migration->importPackage(*database, package, *storage, progress);
    });
    printOut(QStringLiteral("Imported %1 entries.\n").arg(result.entryCount));
    return 0;
}

int exportEntry(const ParsedCommand& command)
{
    // The language is looked at before the argument count, so a call with both wrong is told about
    // the language.
    const QString language = command.language.value_or(QStringLiteral("english"));
    if (language != u"english" && language != u"chinese") {
        return usageError(QStringLiteral("--language needs english or chinese"));
    }
    if (command.positional.size() != 2) {
        return usageError(QStringLiteral("export-entry needs an ENTRY_ID and a FOLDER"));
    }
    CommandContext context;
    const auto repository = context.repository();
    const auto exporter = context.exporter();
    const QString id = command.positional[0];
    const QString folder = QDir(command.positional[1]).absolutePath();
    // The labels follow the requested language, whatever the system's locale is. They are built
    // here and copied into the job.
    const DiaryExportLabels labels =
        EntryExportStrings(QLocale(language == u"chinese" ? QStringLiteral("zh") : QStringLiteral("en")))
            .exportLabels();
    const DiaryExportResult result = context.run([repository, exporter, id, folder, labels] {
        // Live entries come first and trashed ones after them, so an entry in the trash can be
        // exported by its id too.
        QList<DiaryEntry> entries = repository->listEntries();
        entries.append(repository->listTrashedEntries());
        const auto found =
            std::find_if(entries.cbegin(), entries.cend(), [&](const DiaryEntry& entry) { return entry.id == id; });
        if (found == entries.cend()) {
            // Thrown on the worker and reported by runCommand. An unknown id is therefore a
            // failure with code 1, not a usage error with code 2: only the data can tell that it
            // does not exist.
            throw AppException(QStringLiteral("No entry with the id ") + id);
        }
        return exporter->exportEntry(folder, *found, labels);
    });
    printOut(plain(result.directoryPath) + u'\n');
    return 0;
}

// The line is returned with its paths and details as they are; checkData passes it through plain()
// before printing.
QString problemLine(const DataCheckProblem& problem)
{
    switch (problem.kind) {
    case DataCheckProblem::Kind::missingFile:
        return QStringLiteral("missing file: entry %1, media %2: %3")
            .arg(problem.entryId, problem.mediaId, problem.path);
    case DataCheckProblem::Kind::unreferencedFile:
        return QStringLiteral("unreferenced file: ") + problem.path;
    case DataCheckProblem::Kind::misplacedFile:
        return QStringLiteral("misplaced file: entry %1, media %2: %3 (belongs in %4)")
            .arg(problem.entryId, problem.mediaId, problem.path, problem.detail);
    case DataCheckProblem::Kind::database:
        return QStringLiteral("database: ") + problem.detail;
    case DataCheckProblem::Kind::importBackup:
        return QStringLiteral("import backup: %1 (an earlier diary kept by an interrupted import)").arg(problem.path);
    case DataCheckProblem::Kind::outsideFile:
        // The link's target is added only when it differs from the path. With the same text in
        // both, the line goes straight from the path to "(never moved or deleted)".
        return QStringLiteral("file outside the diary: entry %1, media %2: %3%4 (never moved or deleted)")
            .arg(problem.entryId, problem.mediaId, problem.path,
                 problem.detail == problem.path ? QString() : QStringLiteral(", a link to ") + problem.detail);
    }
    // Reached only by a value outside the enum. The switch has no default label, so a compiler can
    // warn when a new kind has no line.
    return QString();
}

Json problemJson(const DataCheckProblem& problem)
{
    Json object = Json::object();
    object["kind"] = json::fromString(DiaryDataCheck::kindName(problem.kind));
    // Fields that do not apply to a kind are empty strings and become null. The keys stay present
    // for every problem, so a reader need not test for them.
    const auto optional = [](const QString& text) {
        return text.isEmpty() ? Json(nullptr) : json::fromString(text);
    };
    object["path"] = optional(problem.path);
    object["entry_id"] = optional(problem.entryId);
    object["media_id"] = optional(problem.mediaId);
    object["detail"] = optional(problem.detail);
    return object;
}

int checkData(const ParsedCommand& command)
{
    if (!command.positional.isEmpty()) {
        return usageError(QStringLiteral("check takes no arguments"));
    }
    CommandContext context;
    const auto database = context.database();
    // The check gets the same root path the migration service works with, and reports it as
    // data_root.
    const QString root = context.migration()->appDataRootPath();
    const bool repair = command.repair;
    // The check object lives only for this job. With repair set, the same run that finds the
    // problems also moves files, and the report carries both.
    const DataCheckReport report =
        context.run([database, root, repair] { return DiaryDataCheck(root).run(*database, repair); });
    if (command.json) {
        Json problems = Json::array();
        for (const DataCheckProblem& problem : report.problems) {
            problems.push_back(problemJson(problem));
        }
        Json moved = Json::array();
        for (const DataCheckMove& move : report.moved) {
            Json object = Json::object();
            object["from"] = json::fromString(move.from);
            object["to"] = json::fromString(move.to);
            moved.push_back(std::move(object));
        }
        Json unrepaired = Json::array();
        for (const DataCheckProblem& problem : report.unrepaired) {
            unrepaired.push_back(problemJson(problem));
        }
        Json object = Json::object();
        object["data_root"] = json::fromString(root);
        // Comes from the same isClean() as the exit code below, so a script may rely on either.
        object["clean"] = report.isClean();
        object["entry_count"] = report.entryCount;
        object["file_count"] = report.fileCount;
        object["problems"] = std::move(problems);
        object["moved"] = std::move(moved);
        object["not_moved"] = std::move(unrepaired);
        printOut(QString::fromUtf8(json::dumpPretty(object)) + u'\n');
    } else {
        printOut(QStringLiteral("Checked %1: %2 entries, %3 media files.\n")
                     .arg(plain(root))
                     .arg(report.entryCount)
                     .arg(report.fileCount));
        for (const DataCheckProblem& problem : report.problems) {
            printOut(plain(problemLine(problem)) + u'\n');
        }
        for (const DataCheckMove& move : report.moved) {
            printOut(QStringLiteral("moved: %1 -> %2\n").arg(plain(move.from), plain(move.to)));
        }
        for (const DataCheckProblem& problem : report.unrepaired) {
            printOut(QStringLiteral("not moved: %1 (%2)\n").arg(plain(problem.path), plain(problem.detail)));
        }
        // Three endings are possible: nothing was found, everything found was repaired, or
        // something remains. The last prints no closing line; the lines above and the exit code
        // tell it.
        if (report.problems.isEmpty()) {
            printOut(QStringLiteral("No problems found.\n"));
        } else if (report.isClean()) {
            printOut(QStringLiteral("Every problem was repaired.\n"));
        }
    }
    // Holds for text and JSON alike. A run with --repair that leaves nothing open ends with 0,
    // although its problems were listed.
    return report.isClean() ? 0 : exitFailure;
}

QString snapshotLine(const DiarySnapshot& snapshot)
{
    // The name comes first because restore-snapshot takes it as its argument. Underscores in the
    // media state become spaces for reading, while snapshotJson keeps the raw name for scripts.
    QString line = QStringLiteral("%1  %2  %3 entries, %4 in the trash, %5 media files (%6)")
                       .arg(snapshot.name, snapshotReasonName(snapshot.reason))
                       .arg(snapshot.entryCount)
                       .arg(snapshot.trashedCount)
                       .arg(snapshot.mediaCount)
                       .arg(snapshotMediaName(snapshot.media).replace(u'_', u' '));
    // A snapshot that cannot be restored is still listed, with this remark, and not silently left
    // out.
    if (!snapshot.isRestorable()) {
        line += QStringLiteral("  damaged, cannot be restored");
    }
    return line;
}

Json snapshotJson(const DiarySnapshot& snapshot)
{
    Json object = Json::object();
    object["name"] = json::fromString(snapshot.name);
    object["path"] = json::fromString(snapshot.path);
    // Times are in milliseconds and sizes in bytes, unrounded; the text output of listSnapshots
    // shows its total in megabytes.
    object["created_at"] = millisFromTime(snapshot.createdAt);
    object["reason"] = json::fromString(snapshotReasonName(snapshot.reason));
    object["entry_count"] = snapshot.entryCount;
    object["trashed_count"] = snapshot.trashedCount;
    object["media_count"] = snapshot.mediaCount;
    object["media_missing"] = snapshot.mediaMissing;
    object["media"] = json::fromString(snapshotMediaName(snapshot.media));
    object["database_bytes"] = snapshot.databaseBytes;
    object["media_bytes"] = snapshot.mediaBytes;
    object["added_bytes"] = snapshot.addedBytes;
    object["restorable"] = snapshot.isRestorable();
    return object;
}

int takeSnapshot(const ParsedCommand& command)
{
    if (!command.positional.isEmpty()) {
        return usageError(QStringLiteral("snapshot takes no arguments"));
    }
    CommandContext context;
    const auto snapshots = context.snapshots();
    // The reason is recorded with the snapshot and shows up in both kinds of listing, where it
    // tells a snapshot asked for by hand from others.
    const DiarySnapshot taken = context.run([snapshots] { return snapshots->takeSnapshot(SnapshotReason::manual); });
    printOut(plain(snapshotLine(taken)) + u'\n');
    return 0;
}

int listSnapshots(const ParsedCommand& command)
{
    if (!command.positional.isEmpty()) {
        return usageError(QStringLiteral("snapshots takes no arguments"));
    }
    CommandContext context;
    const auto snapshots = context.snapshots();
    // The list and the space used come from one job, so no other job of this process can add or
    // remove a snapshot between the two.
    const auto [list, space] = context.run([snapshots] {
        const DiarySnapshotStore store = snapshots->store();
        return qMakePair(store.list(), store.spaceUsed());
    });
    if (command.json) {
        Json array = Json::array();
        for (const DiarySnapshot& snapshot : list) {
            array.push_back(snapshotJson(snapshot));
        }
        Json object = Json::object();
        object["folder"] = json::fromString(snapshots->store().folder());
        object["space_used"] = space;
        object["snapshots"] = std::move(array);
        printOut(QString::fromUtf8(json::dumpPretty(object)) + u'\n');
        return 0;
    }
    for (const DiarySnapshot& snapshot : list) {
        printOut(plain(snapshotLine(snapshot)) + u'\n');
    }
    // Printed even for an empty list, so the user learns where snapshots would be. The folder goes
    // in last, so a percent sign and digit in its name is not taken for a place still to be
    // filled.
    printOut(QStringLiteral("%1 %2 holding %3 MB of their own in %4\n")
                 .arg(list.size())
                 .arg(list.size() == 1 ? QStringLiteral("snapshot") : QStringLiteral("snapshots"))
                 .arg(double(space) / 1e6, 0, 'f', 1)
                 .arg(plain(snapshots->store().folder())));
    return 0;
}

int restoreSnapshot(const ParsedCommand& command)
{
    if (command.positional.size() != 1) {
        return usageError(QStringLiteral("restore-snapshot needs exactly one NAME"));
    }
    // Like the import, refused before any service is opened; the name itself is only looked up by
    // the job.
    if (!command.yes) {
        return usageError(QStringLiteral("restore-snapshot replaces the diary and its trash with the snapshot; "
                                         "add --yes to confirm"));
    }
    CommandContext context;
    const auto snapshots = context.snapshots();
    const auto database = context.database();
    const QString name = command.positional.first();
    // The restore is handed the container's own database object, the one other services of this
    // process would use, and not a second one on the same file.
    const SnapshotRestoreResult result =
        context.run([snapshots, database, name] { return snapshots->restore(*database, name); });
    printOut(
        QStringLiteral("Restored %1 (%2 entries).\n").arg(plain(result.restored.name)).arg(result.restored.entryCount));
    // Names the snapshot that leads back to the replaced diary; left out when the result carries
    // none.
    if (result.previous) {
        printOut(QStringLiteral("The diary it replaced is the snapshot %1.\n").arg(plain(result.previous->name)));
    }
    return 0;
}

/// Commands that only read the data, and so may run while the window (or another command) runs.
/// A snapshot only reads the data root; it writes beside it.
bool readsOnly(const QString& command)
{
    // A command not named here counts as one that writes and is refused while another quenlow
    // runs, so forgetting a new one errs on the strict side. check is left out even without
    // --repair.
    return command == u"list" || command == u"search" || command == u"export-package" || command == u"export-entry" ||
           command == u"snapshot" || command == u"snapshots";
}

/// Whether a command reads the diary's entries and so needs its database whole.
bool readsEntries(const QString& command)
{
    // The remaining commands must work with a missing or damaged database: check examines it, and
    // restore-snapshot and import-package are the ways out that the error message offers.
    return command == u"list" || command == u"search" || command == u"export-package" || command == u"export-entry";
}

/// The options each command accepts; the parser knows the union of them.
const QMap<QString, QStringList>& commandOptions()
{
    // An empty list means a command without options; a missing key means an unknown command. The
    // names must match the long names given to the parser. help and version are absent because
    // runCommand answers them before it looks here.
    static const QMap<QString, QStringList> options{
        {QStringLiteral("list"), {QStringLiteral("trash"), QStringLiteral("json")}},
        {QStringLiteral("search"), {QStringLiteral("trash"), QStringLiteral("json")}},
        {QStringLiteral("export-package"), {}},
        {QStringLiteral("import-package"), {QStringLiteral("yes")}},
        {QStringLiteral("export-entry"), {QStringLiteral("language")}},
        {QStringLiteral("check"), {QStringLiteral("json"), QStringLiteral("repair")}},
        {QStringLiteral("snapshot"), {}},
        {QStringLiteral("snapshots"), {QStringLiteral("json")}},
        {QStringLiteral("restore-snapshot"), {QStringLiteral("yes")}},
    };
    return options;
}

} // namespace

bool wantsCommandLine(int argc, char* argv[])
{
    // Works on the raw arguments, so no application object is needed yet. The null test has to
    // come before the characters are read. As examples, list, --help and -h ask for the command
    // line, while -platform does not.
    if (argc < 2 || argv[1] == nullptr || argv[1][0] == '\0') {
        return false;
    }
    // Qt's own options (-platform, -style, ...) belong to the window.
    return argv[1][0] != '-' || argv[1][1] == '-' || argv[1][1] == 'h';
}

namespace {

/// The command's exit code, or nothing when the window should start.
std::optional<int> runCommand(const QStringList& arguments)
{
    // The first argument is the program's own name, so fewer than two means that nothing was asked
    // for.
    if (arguments.size() < 2) {
        return std::nullopt;
    }
    // Qt passes its own options (-platform, -style, ...) to the window; leave those to it.
    const QString first = arguments.at(1);
    // -style returns nothing and leaves the start to the window. --json passes on to the parser
    // and ends as "no command given", because two dashes are read as meant for the command line.
    if (first.startsWith(u'-') && !first.startsWith(u"--") && first != u"-h") {
        return std::nullopt;
    }

    QCommandLineParser parser;
    // Reads -trash as --trash; by default Qt would take it as the separate short options t, r, a,
    // s and h.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption trash(QStringLiteral("trash"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption yes(QStringLiteral("yes"));
    const QCommandLineOption repair(QStringLiteral("repair"));
    // The last argument names the value, and that is what makes this option expect one; the others
    // are plain switches.
    const QCommandLineOption language(QStringLiteral("language"), QString(), QStringLiteral("language"));
    parser.addOptions({help, version, trash, json, yes, repair, language});
    // parse() only reports whether it succeeded. process() would print its own message and end the
    // program, bypassing the exit codes used here.
    const bool parsed = parser.parse(arguments);
    const QStringList positional = parser.positionalArguments();
    // value(0) gives an empty string when there is no positional argument, which is told apart
    // from an unknown command further down.
    const QString commandName = positional.value(0);

    // Answered before parse errors are looked at and before the data root is touched, so help
    // appears even beside a mistyped option or while the data cannot be opened.
    if (parser.isSet(help) || commandName == u"help") {
        printOut(QString::fromUtf8(usageText));
        return 0;
    }
    if (parser.isSet(version)) {
        printOut(QStringLiteral("quenlow %1\n").arg(QStringLiteral(QUENLOW_VERSION)));
        return 0;
    }
    // Worked out before the parse errors, whose wording depends on it: "list --foo" gives "unknown
    // option for list: --foo", and "foo --bar" gives "unknown option: --bar".
    const bool known = commandOptions().contains(commandName);
    if (!parsed) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString name = QStringLiteral("--") + unknown.first();
            return usageError(known ? QStringLiteral("unknown option for %1: %2").arg(commandName, name)
                                    : QStringLiteral("unknown option: ") + name);
        }
        // The only option with a value is --language.
        return usageError(QStringLiteral("--language needs english or chinese"));
    }
    if (commandName.isEmpty()) {
        return usageError(QStringLiteral("no command given"));
    }
    if (!known) {
        return usageError(QStringLiteral("unknown command: ") + commandName);
    }
    // The parser accepts every option for every command, so this is where "list --yes" is refused.
    // Ignoring it would hide a misunderstanding about what the command does.
    for (const QString& name : parser.optionNames()) {
        if (!commandOptions().value(commandName).contains(name)) {
            return usageError(QStringLiteral("unknown option for %1: --%2").arg(commandName, name));
        }
    }

    ParsedCommand command;
    command.name = commandName;
    command.positional = positional.mid(1);
    command.trash = parser.isSet(trash);
    command.json = parser.isSet(json);
    command.yes = parser.isSet(yes);
    command.repair = parser.isSet(repair);
    // Set only when given, so that exportEntry can tell a missing option from an empty value,
    // which it refuses.
    if (parser.isSet(language)) {
        command.language = parser.value(language);
    }

    // Taking the lock, the recovery and the command itself all lie inside the try, so a failure in
    // any of them ends as a message and an exit code.
    try {
        const QString root = dataRoot::rootPath(SystemDocumentsFolder());
        // One quenlow at a time writes the data: the window, or a command. Commands that only
        // read may run beside it, and then leave the data root as it is.
        DataRootLock lock(root);
        // The lock object is a local of this block and the commands are called from within it, so
        // it lives until the command's function has returned.
        const DataRootLock::Result locked = lock.tryLock();
        if (locked == DataRootLock::Result::heldElsewhere) {
            // A reading command goes on without the lock and skips the recovery and the tightening
            // below, since the process holding the lock may be writing these files.
            if (!readsOnly(command.name)) {
                throw AppException(QStringLiteral("quenlow is running (its window or another command). Close quenlow "
                                                  "first, then run %1 again.")
                                       .arg(command.name));
            }
        } else {
            // Also when the lock file cannot be made: the folder then refuses every new name,
            // and the recovery says what it could not do.
            DiaryMigrationService::recoverInterruptedImport(root);
            // A data root from before its files were private is tightened at its next use.
            privateFiles::tighten(root);
        }
        // A diary without its database, or with a damaged one, is never read as an empty or
        // partial diary.
        if (readsEntries(command.name)) {
            // Asked after the recovery, so that it judges the data root as the command will find
            // it. The text returned is the first part of the message; the ways out are added to
            // it.
            if (const std::optional<QString> problem = DiarySnapshotStore::diaryProblem(root)) {
                throw AppException(*problem +
                                   QStringLiteral(" Nothing was read. Restore a snapshot ('quenlow snapshots', "
                                                  "then 'quenlow restore-snapshot NAME --yes') or import "
                                                  "a migration package."));
            }
        }
        if (command.name == u"list") {
            return listEntries(command);
        }
        if (command.name == u"search") {
            return searchEntries(command);
        }
        if (command.name == u"export-package") {
            return exportPackage(command);
        }
        if (command.name == u"import-package") {
            return importPackage(command);
        }
        if (command.name == u"check") {
            return checkData(command);
        }
        if (command.name == u"snapshot") {
            return takeSnapshot(command);
        }
        if (command.name == u"snapshots") {
            return listSnapshots(command);
        }
        if (command.name == u"restore-snapshot") {
            return restoreSnapshot(command);
        }
        // Only export-entry is left here, since unknown names were refused above. A command added
        // to commandOptions() without a branch of its own would end up in this call.
        return exportEntry(command);
    } catch (const AppException& error) {
        // The message may carry a path or an id from the command line, hence plain(). The line
        // break is added afterwards, or it would become a space.
        printError(plain(error.toString()) + u'\n');
        return exitFailure;
    } catch (const std::exception& error) {
        // Anything else a job raised (a library's error, memory running out): still a message
        // and the failure code, never an abort.
        printError(plain(QStringLiteral("Exception: ") + QString::fromLocal8Bit(error.what())) + u'\n');
        return exitFailure;
    } catch (...) {
        printError(QStringLiteral("Exception: an unknown error stopped the command\n"));
        return exitFailure;
    }
}

} // namespace

std::optional<int> runCommandLine(const QStringList& arguments)
{
    const std::optional<int> exitCode = runCommand(arguments);
    // Nothing is logged when the window is to start, because no command has run then.
    if (exitCode) {
        // Only the command's name: its other arguments may name an entry or a folder.
        qCDebug(lcCli).noquote() << "Command" << arguments.value(1) << "ended with exit code" << *exitCode;
    }
    // Passed on unchanged: 0 is a command that succeeded, while an empty value means that no
    // command was given, so callers must test for presence and not for zero.
    return exitCode;
}
