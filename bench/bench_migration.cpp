// Exports a migration package of a generated diary (2,000 entries, about 500 MB of media) and
// imports it into a second data root; times `cp -r` of the same media in the same run.
// Prints "name: value" lines.

#include "core/platform/clock.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "core/storage/local_storage_service.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/services/migration_service.h"
#include "support/diary_generator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void print(const char* name, double value)
{
    std::printf("%s: %.2f\n", name, value);
    std::fflush(stdout);
}

void dropCaches()
{
    // Each timed step reads what the previous one wrote; keep the page cache as it is so all
    // three runs see the same conditions, but make sure earlier writes are on disk.
    QProcess::execute(QStringLiteral("sync"), {});
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const qint64 totalBytes = argc > 2 ? QString::fromLocal8Bit(argv[2]).toLongLong() * 1000000 : 500000000;

    QTemporaryDir work(QDir::current().filePath(QStringLiteral("bench-migration-XXXXXX")));
    const QString sourceDocuments = QDir(work.path()).filePath(QStringLiteral("source"));
    const QString targetDocuments = QDir(work.path()).filePath(QStringLiteral("target"));
    auto source = std::make_shared<FixedDocumentsFolder>(sourceDocuments);
    auto target = std::make_shared<FixedDocumentsFolder>(targetDocuments);
    auto clock = std::make_shared<SystemClock>();

    DiaryDatabase sourceDb(source, clock);
    DiaryGeneratorOptions options;
    options.entries = entries;
    options.mediaPerEntry = 3;
    options.mediaBytes = totalBytes / (qint64(entries) * options.mediaPerEntry);
    options.mediaFolder = QDir(dataRoot::mediaBaseDirectory(*source)).filePath(QStringLiteral("diary"));
    options.trashedEvery = 10;
    QElapsedTimer timer;
    timer.start();
    generateDiary(sourceDb, options);
    print("generate_s", double(timer.elapsed()) / 1000.0);
    print("media_mb", double(options.mediaBytes * entries * options.mediaPerEntry) / 1e6);
    dropCaches();

    timer.restart();
    const int copyExit = QProcess::execute(
        QStringLiteral("cp"), {QStringLiteral("-r"), dataRoot::mediaBaseDirectory(*source),
                               QDir(work.path()).filePath(QStringLiteral("copy"))});
    const double copySeconds = double(timer.elapsed()) / 1000.0;
    if (copyExit != 0) {
        qFatal("cp failed");
    }
    // The import flushes its files to disk before it swaps the data root in; the fair
    // comparison for it is a copy that is flushed too.
    timer.restart();
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), dataRoot::mediaBaseDirectory(*source),
                                            QDir(work.path()).filePath(QStringLiteral("copy2"))});
    QProcess::execute(QStringLiteral("sync"), {});
    const double copySyncSeconds = double(timer.elapsed()) / 1000.0;
    dropCaches();

    DiaryMigrationService exporter(source, clock);
    timer.restart();
    const MigrationExportResult exported =
        exporter.exportPackage(sourceDb.listEntries(), QDir(work.path()).filePath(QStringLiteral("packages")),
                               sourceDb.listMoodLibrary(), sourceDb.listTagLibrary(), sourceDb.listTrashedEntries());
    const double exportSeconds = double(timer.elapsed()) / 1000.0;
    dropCaches();

    DiaryDatabase targetDb(target, clock);
    targetDb.listEntries();
    LocalStorageService storage(target);
    DiaryMigrationService importer(target, clock);
    timer.restart();
    const MigrationImportResult imported = importer.importPackage(targetDb, exported.packagePath, storage);
    const double importSeconds = double(timer.elapsed()) / 1000.0;
    if (imported.entryCount != entries) {
        qFatal("imported %d entries", imported.entryCount);
    }

    print("entries", entries);
    print("cp_r_s", copySeconds);
    print("export_s", exportSeconds);
    print("import_s", importSeconds);
    print("export_to_cp_ratio", exportSeconds / copySeconds);
    print("import_to_cp_ratio", importSeconds / copySeconds);
    print("cp_r_sync_s", copySyncSeconds);
    print("import_to_cp_sync_ratio", importSeconds / copySyncSeconds);
    return 0;
}
