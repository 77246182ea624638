#include "app/command_line.h"

#include "app/localization/app_strings.h"
#include "core/errors/app_exception.h"
#include "core/json/json.h"
#include "core/platform/clock.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "core/storage/local_storage_service.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/services/export_service.h"
#include "features/diary/services/migration_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

const char* const usageText =
    "Usage: quenlow [COMMAND] [OPTIONS]\n"
    "\n"
    "Without a command, quenlow opens its window.\n"
    "\n"
    "Commands:\n"
    "  list [--trash] [--json]          List live (or trashed) entries, newest first.\n"
    "  export-package FOLDER            Write a migration package into FOLDER and print its path.\n"
    "  import-package FOLDER --yes      Replace all local data with the package in FOLDER.\n"
    "  export-entry ENTRY_ID FOLDER [--language english|chinese]\n"
    "                                   Export one entry as Markdown and text into FOLDER.\n"
    "\n"
    "Options:\n"
    "  --help                           Show this help.\n"
    "  --version                        Show the version.\n"
    "\n"
    "The data lives in the folder \"quenlow\" of your Documents folder.\n";

void printOut(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void printError(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

int usageError(const QString& message)
{
    printError(QStringLiteral("quenlow: ") + message + QStringLiteral("\nTry 'quenlow --help'.\n"));
    return exitUsage;
}

bool stderrIsTerminal()
{
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

/// A progress line on the terminal, redrawn in place; silent when stderr is not a terminal.
MigrationProgressCallback terminalProgress(const QString& verb)
{
    if (!stderrIsTerminal()) {
        return {};
    }
    auto lastPercent = std::make_shared<int>(-1);
    return [verb, lastPercent](const MigrationProgress& progress) {
        const int percent = progress.bytesTotal > 0 ? int(progress.bytesDone * 100 / progress.bytesTotal) : 100;
        if (percent == *lastPercent && progress.stage == MigrationProgress::Stage::copyingMedia) {
            return;
        }
        *lastPercent = percent;
        printError(QStringLiteral("\r%1: %2/%3 files, %4/%5 MB (%6%)")
                       .arg(verb)
                       .arg(progress.filesDone)
                       .arg(progress.filesTotal)
                       .arg(double(progress.bytesDone) / 1e6, 0, 'f', 1)
                       .arg(double(progress.bytesTotal) / 1e6, 0, 'f', 1)
                       .arg(percent));
        if (progress.stage == MigrationProgress::Stage::finished) {
            printError(QStringLiteral("\n"));
        }
    };
}

/// The services the commands use, over the current user's data root.
struct Services {
    std::shared_ptr<const DocumentsFolder> documents = std::make_shared<SystemDocumentsFolder>();
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    std::unique_ptr<DiaryDatabase> database = std::make_unique<DiaryDatabase>(documents, clock);
};

int listEntries(const QStringList& options)
{
    bool trash = false;
    bool asJson = false;
    for (const QString& option : options) {
        if (option == u"--trash") {
            trash = true;
        } else if (option == u"--json") {
            asJson = true;
        } else {
            return usageError(QStringLiteral("unknown option for list: ") + option);
        }
    }
    Services services;
    const QList<DiaryEntry> entries = trash ? services.database->listTrashedEntries() : services.database->listEntries();
    if (asJson) {
        Json array = Json::array();
        for (const DiaryEntry& entry : entries) {
            QList<QPair<DiaryMedia, QString>> media;
            for (const DiaryMedia& item : entry.media) {
                media.append({item, item.path});
            }
            array.push_back(migrationEntryJson(entry, media, "path"));
        }
        printOut(QString::fromUtf8(json::dumpPretty(array)) + u'\n');
        return 0;
    }
    const AppStrings strings(QLocale::system());
    for (const DiaryEntry& entry : entries) {
        printOut(QStringLiteral("%1  %2  %3  %4\n")
                     .arg(strings.formatDateTime(entry.createdAt), entry.id, entry.mood.emoji, entry.title));
    }
    return 0;
}

int exportPackage(const QStringList& options)
{
    if (options.size() != 1) {
        return usageError(QStringLiteral("export-package needs exactly one FOLDER"));
    }
    Services services;
    DiaryMigrationService migration(services.documents, services.clock);
    const MigrationExportResult result = migration.exportPackage(
        services.database->listEntries(), QDir(options.first()).absolutePath(), services.database->listMoodLibrary(),
        services.database->listTagLibrary(), services.database->listTrashedEntries(),
        terminalProgress(QStringLiteral("Exporting")));
    printOut(result.packagePath + u'\n');
    return 0;
}

int importPackage(const QStringList& options)
{
    QStringList folders;
    bool confirmed = false;
    for (const QString& option : options) {
        if (option == u"--yes") {
            confirmed = true;
        } else if (option.startsWith(u"--")) {
            return usageError(QStringLiteral("unknown option for import-package: ") + option);
        } else {
            folders.append(option);
        }
    }
    if (folders.size() != 1) {
        return usageError(QStringLiteral("import-package needs exactly one FOLDER"));
    }
    if (!confirmed) {
        return usageError(QStringLiteral("import-package replaces all local diary data, trash and settings; "
                                         "add --yes to confirm"));
    }
    Services services;
    DiaryMigrationService migration(services.documents, services.clock);
    LocalStorageService storage(services.documents);
    const MigrationImportResult result = migration.importPackage(
        *services.database, QDir(folders.first()).absolutePath(), storage, terminalProgress(QStringLiteral("Importing")));
    printOut(QStringLiteral("Imported %1 entries.\n").arg(result.entryCount));
    return 0;
}

int exportEntry(const QStringList& options)
{
    QStringList positional;
    QString language = QStringLiteral("english");
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (options[i] == u"--language") {
            if (i + 1 >= options.size()) {
                return usageError(QStringLiteral("--language needs english or chinese"));
            }
            language = options[++i];
            if (language != u"english" && language != u"chinese") {
                return usageError(QStringLiteral("--language needs english or chinese"));
            }
        } else if (options[i].startsWith(u"--")) {
            return usageError(QStringLiteral("unknown option for export-entry: ") + options[i]);
        } else {
            positional.append(options[i]);
        }
    }
    if (positional.size() != 2) {
        return usageError(QStringLiteral("export-entry needs an ENTRY_ID and a FOLDER"));
    }
    Services services;
    QList<DiaryEntry> entries = services.database->listEntries();
    entries.append(services.database->listTrashedEntries());
    const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                    [&](const DiaryEntry& entry) { return entry.id == positional[0]; });
    if (found == entries.cend()) {
        throw AppException(QStringLiteral("No entry with the id ") + positional[0]);
    }
    const AppStrings strings(QLocale(language == u"chinese" ? QStringLiteral("zh") : QStringLiteral("en")));
    const DiaryExportResult result =
        DiaryExportService().exportEntry(QDir(positional[1]).absolutePath(), *found, strings);
    printOut(result.directoryPath + u'\n');
    return 0;
}

} // namespace

bool wantsCommandLine(int argc, char* argv[])
{
    if (argc < 2 || argv[1] == nullptr || argv[1][0] == '\0') {
        return false;
    }
    // Qt's own options (-platform, -style, ...) belong to the window.
    return argv[1][0] != '-' || argv[1][1] == '-' || argv[1][1] == 'h';
}

std::optional<int> runCommandLine(const QStringList& arguments)
{
    if (arguments.size() < 2) {
        return std::nullopt;
    }
    const QString command = arguments.at(1);
    const QStringList options = arguments.mid(2);
    if (command == u"--help" || command == u"-h" || command == u"help") {
        printOut(QString::fromUtf8(usageText));
        return 0;
    }
    if (command == u"--version") {
        printOut(QStringLiteral("quenlow %1\n").arg(QStringLiteral(QUENLOW_VERSION)));
        return 0;
    }
    // Qt passes its own options (-platform, -style, ...) to the window; leave those to it.
    if (command.startsWith(u'-') && !command.startsWith(u"--")) {
        return std::nullopt;
    }
    try {
        const QString root = dataRoot::rootPath(SystemDocumentsFolder());
        DiaryMigrationService::recoverInterruptedImport(root);
        if (command == u"list") {
            return listEntries(options);
        }
        if (command == u"export-package") {
            return exportPackage(options);
        }
        if (command == u"import-package") {
            return importPackage(options);
        }
        if (command == u"export-entry") {
            return exportEntry(options);
        }
    } catch (const AppException& error) {
        printError(error.toString() + u'\n');
        return exitFailure;
    }
    return usageError(QStringLiteral("unknown command: ") + command);
}
