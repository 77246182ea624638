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

// Generates one source diary, then puts it through three rounds of plain copy, export and import,
// each timed with the same restarted timer. The import of a round reads the package that its
// export has just written, so the two cannot be swapped or run alone. Copies, packages and targets
// are deleted within the round, while the source stays in place for the next one. The ratios at
// the end set the medians of export and import against those of the copy.
void print(const char* name, double value)
{
    std::printf("%s: %.2f\n", name, value);
    std::fflush(stdout);
}

// Waits for the system's sync command, so data written earlier is pushed out before the next timer
// starts. The exit code is ignored.
void flush()
{
    QProcess::execute(QStringLiteral("sync"), {});
}

} // namespace

int main(int argc, char* argv[])
{
    pinLocalTimeZone(); // as the app does at start
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    // The second argument counts millions of bytes: 500 gives 500,000,000.
    const qint64 totalBytes = argc > 2 ? QString::fromLocal8Bit(argv[2]).toLongLong() * 1000000 : 500000000;

    // Created under the current folder instead of the system's temporary one, so the disk being
    // measured is the one the benchmark is started on.
    QTemporaryDir work(QDir::current().filePath(QStringLiteral("bench-migration-XXXXXX")));
    const QString sourceDocuments = QDir(work.path()).filePath(QStringLiteral("source"));
    auto source = std::make_shared<FixedDocumentsFolder>(sourceDocuments);
    auto clock = std::make_shared<SystemClock>();

    DiaryDatabase sourceDb(source, clock);
    DiaryGeneratorOptions options;
    options.entries = entries;
    options.mediaPerEntry = 3;
    // The default gives 500,000,000 / (2000 * 3) = 83,333 bytes per file, rounded down. The cast
    // makes the product 64-bit, and the entry count must not be 0 because it is part of the
    // divisor.
    options.mediaBytes = totalBytes / (qint64(entries) * options.mediaPerEntry);
    // Lies inside the media base directory, which is the folder that cp copies below, so the copy
    // covers the generated files.
    options.mediaFolder = QDir(dataRoot::mediaBaseDirectory(*source)).filePath(QStringLiteral("diary"));
    options.trashedEvery = 10;
    QElapsedTimer timer;
    timer.start();
    generateDiary(sourceDb, options);
    print("generate_s", double(timer.elapsed()) / 1000.0);
    print("media_mb", double(options.mediaBytes * entries * options.mediaPerEntry) / 1e6);

    // Each figure is the median of several rounds; everything written by one step is flushed and
    // removed before the next, so that no step pays for another's write-back.
    const int rounds = 3;
    QList<double> copyTimes;
    QList<double> copySyncTimes;
    QList<double> exportTimes;
    QList<double> importTimes;
    DiaryMigrationService exporter(source, clock);
    for (int round = 0; round < rounds; ++round) {
        const QString copy = QDir(work.path()).filePath(QStringLiteral("copy"));
        flush();
        timer.restart();
        // The copy folder must not exist yet: cp -r would then place the source inside it instead
        // of creating it under that name. The removal later in the round keeps this true.
        if (QProcess::execute(QStringLiteral("cp"),
                              {QStringLiteral("-r"), dataRoot::mediaBaseDirectory(*source), copy}) != 0) {
            qFatal("cp failed");
        }
        copyTimes.append(double(timer.elapsed()) / 1000.0);
        QProcess::execute(QStringLiteral("sync"), {});
        // The import flushes its files to disk before it swaps the data root in; the fair
        // comparison for it is a copy that is flushed too.
        copySyncTimes.append(double(timer.elapsed()) / 1000.0);
        QDir(copy).removeRecursively();

        const QString packages = QDir(work.path()).filePath(QStringLiteral("packages"));
        flush();
        timer.restart();
        // The four lists are read from the database as arguments, after the timer has started, so
        // their cost counts towards the export.
        const MigrationExportResult exported =
            exporter.exportPackage(sourceDb.listEntries(), packages, sourceDb.listMoodLibrary(),
                                   sourceDb.listTagLibrary(), sourceDb.listTrashedEntries());
        exportTimes.append(double(timer.elapsed()) / 1000.0);

        const QString targetDocuments = QDir(work.path()).filePath(QStringLiteral("target"));
        auto target = std::make_shared<FixedDocumentsFolder>(targetDocuments);
        DiaryDatabase targetDb(target, clock);
        // Done before the timer restarts, so whatever the first access to the target database
        // costs stays out of the import time.
        targetDb.listEntries();
        LocalStorageService storage(target);
        DiaryMigrationService importer(target, clock);
        flush();
        timer.restart();
        QList<QPair<int, qint64>> stages;
        const MigrationImportResult imported =
            importer.importPackage(targetDb, exported.packagePath, storage, [&](const MigrationProgress& progress) {
                // Progress may be reported many times within a stage. Only a change of stage is
                // recorded, with the milliseconds since the import began.
                if (stages.isEmpty() || stages.last().first != int(progress.stage)) {
                    stages.append({int(progress.stage), timer.elapsed()});
                }
            });
        if (qEnvironmentVariableIsSet("BENCH_STAGES")) {
            for (const auto& [stage, at] : stages) {
                std::printf("  stage %d at %lld ms\n", stage, qlonglong(at));
            }
        }
        importTimes.append(double(timer.elapsed()) / 1000.0);
        // An import that lost or added entries must not yield a time, so a wrong count ends the
        // run.
        if (imported.entryCount != entries) {
            qFatal("imported %d entries", imported.entryCount);
        }
        // Both folders go before the next round, so each export and import starts without
        // leftovers.
        QDir(packages).removeRecursively();
        QDir(targetDocuments).removeRecursively();
    }
    const double copySeconds = median(copyTimes);
    const double copySyncSeconds = median(copySyncTimes);
    const double exportSeconds = median(exportTimes);
    const double importSeconds = median(importTimes);

    print("entries", entries);
    print("cp_r_s", copySeconds);
    print("export_s", exportSeconds);
    print("import_s", importSeconds);
    // Below 1 means faster than the plain copy: 3.0 s of export against 2.0 s of copying prints
    // 1.50.
    print("export_to_cp_ratio", exportSeconds / copySeconds);
    print("import_to_cp_ratio", importSeconds / copySeconds);
    print("cp_r_sync_s", copySyncSeconds);
    print("import_to_cp_sync_ratio", importSeconds / copySyncSeconds);
    return 0;
}
