// Kills a process that works on the diary at many instants and checks what the next start finds.
//
// A child process (forked from this test) runs the app's own code for a save, an edit, a trash,
// a restore, emptying the trash and an import, one after the other, and dies by SIGKILL: at each
// step boundary that the code announces, and at random instants. After every kill the real
// executable opens the diary as the app would (taking over the dead child's lock, recovering an
// interrupted import) and checks it; then the diary must be exactly the state before or after
// the operation that was cut short: no entry lost, none split or doubled, every file there.

#include "core/json/json.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root_lock.h"
#include "core/storage/local_storage_service.h"
#include "features/diary/data/diary_repository.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/data/local/diary_snapshots.h"
#include "features/diary/services/migration_service.h"
#include "support/kill_points.h"
#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace testing;

namespace {

/// What an entry is, as far as losing or splitting it goes: its texts, its side of the trash and
/// the bytes of its files.
struct EntryShape {
    QString title;
    QString content;
    bool trashed = false;
    QList<QByteArray> files;

    bool operator==(const EntryShape&) const = default;
    bool operator<(const EntryShape& other) const { return title < other.title; }
};
using DiaryShape = QList<EntryShape>;

QString describe(const DiaryShape& shape)
{
    QStringList parts;
    for (const EntryShape& entry : shape) {
        QStringList files;
        for (const QByteArray& bytes : entry.files) {
            files.append(QString::fromUtf8(bytes));
        }
        parts.append(QStringLiteral("%1%2[%3]{%4}")
                         .arg(entry.title, entry.trashed ? QStringLiteral("(trash)") : QString(), entry.content,
                              files.join(u',')));
    }
    return parts.join(QStringLiteral("; "));
}

/// The operations the child runs, in order; the diary's shape after each is known beforehand.
enum Operation { save, edit, trash, restore, emptyTrash, import, operationCount };

const char* const operationNames[] = {"save", "edit", "trash", "restore", "empty trash", "import"};

/// One home folder (Documents/quenlow inside) for one run of the child.
class Diary {
public:
    explicit Diary(const QString& home)
        : m_home(home)
        , m_documents(std::make_shared<FixedDocumentsFolder>(QDir(home).filePath(QStringLiteral("Documents"))))
        , m_clock(std::make_shared<FakeClock>())
    {
    }

    QString home() const { return m_home; }
    QString documentsPath() const { return m_documents->path(); }
    QString root() const { return QDir(documentsPath()).filePath(QStringLiteral("quenlow")); }

    /// Live "a" (a photo and a voice note), trashed "b" and "c".
    void seed()
    {
        LocalStorageService storage(m_documents);
        auto database = std::make_shared<DiaryDatabase>(m_documents, m_clock);
        SqlDiaryRepository repository(database, std::make_shared<LocalStorageService>(m_documents), m_clock);
        for (const char* title : {"a", "b", "c"}) {
            DiaryEntryInput input;
            input.title = QString::fromLatin1(title);
            input.content = QStringLiteral("first");
            input.mood = DiaryMood::fallback();
            for (const char* kind : {"photo", "voice"}) {
                const QString picked = QDir(m_home).filePath(
                    QStringLiteral("picked/%1-%2").arg(QLatin1StringView(title), QLatin1StringView(kind)));
                writeFile(picked, QByteArray(title) + '-' + kind);
                const bool photo = QByteArrayView(kind) == "photo";
                const QString path = photo ? storage.copyImageToAppStorage(picked)
                                           : QDir(storage.audioDirectory())
                                                 .filePath(QStringLiteral("%1.m4a").arg(QLatin1StringView(title)));
                if (!photo) {
                    writeFile(path, QByteArray(title) + '-' + kind);
                }
                input.media.append(DiaryMedia{LocalStorageService::newUuid(),
                                              photo ? MediaType::image : MediaType::audio, path, std::nullopt,
                                              std::nullopt});
            }
            m_clock->advance(1000);
            const DiaryEntry entry = repository.createEntry(input);
            if (input.title != u"a") {
                m_clock->advance(1000);
                repository.trashEntry(entry);
            }
        }
        writeFile(QDir(m_home).filePath(QStringLiteral("picked/n-photo")), "n-photo");
    }

    /// Runs the operations in order, writing each one's number to journal once it returned;
    /// progress and killAt let the caller stop the process inside the import.
    void runOperations(int journal, const MigrationProgressCallback& progress,
                       const std::function<void(const char*)>& step) const
    {
        DataRootLock lock(root());
        if (lock.tryLock() != DataRootLock::Result::acquired) {
            throw AppException(QStringLiteral("the lock is held"));
        }
        auto storage = std::make_shared<LocalStorageService>(m_documents);
        auto database = std::make_shared<DiaryDatabase>(m_documents, m_clock);
        SqlDiaryRepository repository(database, storage, m_clock);
        const auto find = [&](const QString& title) {
            for (const DiaryEntry& entry : repository.listEntries() + repository.listTrashedEntries()) {
                if (entry.title == title) {
                    return entry;
                }
            }
            throw AppException(QStringLiteral("no entry ") + title);
        };
        for (int operation = 0; operation < operationCount; ++operation) {
            switch (Operation(operation)) {
            case save: {
                DiaryEntryInput input;
                input.title = QStringLiteral("n");
                input.content = QStringLiteral("first");
                input.mood = DiaryMood::fallback();
                const QString path =
                    storage->copyImageToAppStorage(QDir(m_home).filePath(QStringLiteral("picked/n-photo")));
                step("save: photo copied");
                input.media = {DiaryMedia{QStringLiteral("n1"), MediaType::image, path, std::nullopt, std::nullopt}};
                repository.createEntry(input);
                break;
            }
            case edit: {
                const DiaryEntry a = find(QStringLiteral("a"));
                DiaryEntryInput input{a.title,     QStringLiteral("edited"), a.mood, QString(), a.tags, a.media,
                                      a.aiAnalysis};
                repository.updateEntry(a, input);
                break;
            }
            case trash:
                repository.trashEntry(find(QStringLiteral("a")));
                break;
            case restore:
                repository.restoreEntry(find(QStringLiteral("b")));
                break;
            case emptyTrash:
                repository.deleteEntriesForGood(repository.listTrashedEntries());
                break;
            case import:
                DiaryMigrationService(m_documents, m_clock).importPackage(*database, m_package, *storage, progress);
                break;
            case operationCount:
                break;
            }
            const char done = char(operation);
            (void)!::write(journal, &done, 1);
        }
    }

    void setPackage(const QString& package) { m_package = package; }

    /// Snapshots taken on earlier days, one a day, for thinning to work on.
    void takeEarlierSnapshots(int days) const
    {
        auto clock = std::make_shared<FakeClock>(m_clock->now().addDays(-days));
        const DiarySnapshotStore store(root(), clock);
        for (int day = 0; day < days; ++day) {
            store.take(SnapshotReason::daily);
            clock->advance(24 * 60 * 60 * 1000);
        }
    }

    /// The import alone, as the window or import-package runs it (under the lock).
    void importPackage() const
    {
        DataRootLock lock(root());
        if (lock.tryLock() != DataRootLock::Result::acquired) {
            throw AppException(QStringLiteral("the lock is held"));
        }
        auto storage = std::make_shared<LocalStorageService>(m_documents);
        DiaryDatabase database(m_documents, m_clock);
        DiaryMigrationService(m_documents, m_clock).importPackage(database, m_package, *storage);
    }

    /// Snapshots and thinning as the snapshot command runs them beside a window (without the
    /// lock); a snapshot refused while the diary is set aside is tried again.
    void takeSnapshots(int count) const
    {
        const DiarySnapshotStore store(root(), m_clock);
        for (int i = 0; i < count; ++i) {
            try {
                store.take(SnapshotReason::manual);
            } catch (const AppException&) {
            }
            store.thin();
        }
    }

    /// The diary's shape as the database and the files have it now.
    DiaryShape shape() const
    {
        DiaryDatabase database(m_documents, m_clock);
        DiaryShape result;
        for (const DiaryEntry& entry : database.listEntries() + database.listTrashedEntries()) {
            EntryShape item{entry.title, entry.content, entry.trashedAt.has_value(), {}};
            for (const DiaryMedia& media : entry.media) {
                item.files.append(QFileInfo(media.path).isFile() ? readFile(media.path) : QByteArray("<missing>"));
            }
            std::sort(item.files.begin(), item.files.end());
            result.append(item);
        }
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    QString m_home;
    std::shared_ptr<DocumentsFolder> m_documents;
    std::shared_ptr<FakeClock> m_clock;
    QString m_package;
};

/// The shapes before the first operation and after each.
QList<DiaryShape> expectedShapes(const DiaryShape& imported)
{
    const auto entry = [](const char* title, const char* content, bool trashed, QList<QByteArray> files) {
        return EntryShape{QString::fromLatin1(title), QString::fromLatin1(content), trashed, std::move(files)};
    };
    const EntryShape a = entry("a", "first", false, {"a-photo", "a-voice"});
    const EntryShape b = entry("b", "first", true, {"b-photo", "b-voice"});
    const EntryShape c = entry("c", "first", true, {"c-photo", "c-voice"});
    const EntryShape n = entry("n", "first", false, {"n-photo"});
    EntryShape edited = a;
    edited.content = QStringLiteral("edited");
    EntryShape trashedA = edited;
    trashedA.trashed = true;
    EntryShape restoredB = b;
    restoredB.trashed = false;
    return {
        {a, b, c},      {a, b, c, n}, {edited, b, c, n}, {trashedA, b, c, n}, {trashedA, restoredB, c, n},
        {restoredB, n}, imported,
    };
}

/// The kill points at step boundaries: a log message of the repository, a step of the child
/// itself, or a stage of the import.
struct StepKill {
    const char* name;
    QByteArray message;
    int importStage = -1;
};

/// A child that runs work and exits 0, or 1 when it throws.
pid_t startWork(const std::function<void()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            work();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    return child;
}

/// Why a snapshot cannot be brought back: its manifest, its database or a media file it holds
/// is not whole. Nothing for a sound one.
QString snapshotProblem(const QString& root, const DiarySnapshot& snapshot)
{
    if (!snapshot.isRestorable()) {
        return {};
    }
    if (const std::optional<QString> problem = DiarySnapshotStore::databaseProblem(snapshot.databaseFile())) {
        return snapshot.name + QStringLiteral(": ") + *problem;
    }
    if (snapshot.media == SnapshotMedia::databaseOnly) {
        return {};
    }
    for (const QString& path : DiarySnapshotStore::mediaPathsOf(snapshot.databaseFile())) {
        const QString kept = QDir(snapshot.path).filePath(QDir(root).relativeFilePath(path));
        if (!QFileInfo(kept).isFile()) {
            return snapshot.name + QStringLiteral(": no file ") + kept;
        }
    }
    return {};
}

/// A child that runs every operation without a planned kill.
pid_t startChild(const Diary& diary, int journal)
{
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            diary.runOperations(journal, {}, [](const char*) {});
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    return child;
}

} // namespace

class TestKillHarness final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_packageHome;
    QString m_package;
    DiaryShape m_imported;
    int m_kills = 0;
    QMap<QString, int> m_killsByOperation;

    /// The next start, as the app makes it: the dead child's lock is taken over, an interrupted
    /// import is recovered, and the data is checked; only files that no row names may be found
    /// (the harmless leftover of a step cut short).
    static void checkAtTheNextStart(const QString& label, const QString& home)
    {
        const ProgramRun checked =
            runProgram(QStringLiteral(QUENLOW_EXECUTABLE), home, {QStringLiteral("check"), QStringLiteral("--json")});
        const std::optional<Json> report = json::parse(checked.out);
        QVERIFY2(report && report->is_object(), qPrintable(label + u' ' + checked.out + checked.err));
        for (const Json& problem : (*report)["problems"]) {
            QVERIFY2(json::toString(problem["kind"]) == u"unreferenced_file",
                     qPrintable(label + u' ' + QString::fromUtf8(json::dumpPretty(problem))));
        }
    }

    /// A fresh diary, the child run with the given kill, and the checks of the next start.
    /// runChild starts the child with the journal's write end; it may read the journal's first
    /// bytes itself (to kill within a given operation) and says how many it read.
    void runAndCheck(const QString& label,
                     const std::function<ChildEnd(Diary&, int journal, int journalReader, int& alreadyRead)>& runChild)
    {
        QTemporaryDir home;
        Diary diary(home.path());
        diary.seed();
        diary.setPackage(m_package);

        int journal[2];
        QVERIFY(::pipe(journal) == 0);
        int alreadyRead = 0;
        const ChildEnd end = runChild(diary, journal[1], journal[0], alreadyRead);
        ::close(journal[1]);
        char done[operationCount] = {};
        const ssize_t rest = ::read(journal[0], done, sizeof done);
        ::close(journal[0]);
        QVERIFY2(rest >= 0, qPrintable(label));
        const ssize_t completed = alreadyRead + rest;
        QVERIFY2(end.killed || (end.exitCode == 0 && completed == operationCount),
                 qPrintable(label + QStringLiteral(": the child failed (exit %1)").arg(end.exitCode)));
        if (end.killed) {
            ++m_kills;
            ++m_killsByOperation[QString::fromLatin1(
                operationNames[std::min<int>(int(completed), operationCount - 1)])];
        }

        checkAtTheNextStart(label, home.path());
        if (QTest::currentTestFailed()) {
            return;
        }
        const ProgramRun repaired = runProgram(QStringLiteral(QUENLOW_EXECUTABLE), home.path(),
                                               {QStringLiteral("check"), QStringLiteral("--repair")});
        QVERIFY2(repaired.exitCode == 0, qPrintable(label + u' ' + repaired.out + repaired.err));
        // Nothing of an import is left beside the data root. The snapshots folder is no leftover:
        // the import keeps the diary it replaces there.
        QStringList beside =
            QDir(diary.documentsPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        beside.removeAll(QStringLiteral("quenlow_snapshots"));
        QCOMPARE(beside, QStringList{QStringLiteral("quenlow")});

        // The diary is as it was before the operation that was cut short, or as after it.
        const DiaryShape shape = diary.shape();
        const QList<DiaryShape> expected = expectedShapes(m_imported);
        const int before = int(completed);
        const bool matches =
            shape == expected[before] || (before + 1 < expected.size() && shape == expected[before + 1]);
        QVERIFY2(matches, qPrintable(label + QStringLiteral(" after %1 operations: ").arg(before) + describe(shape)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The package the import brings in: "x" live with a photo, "y" trashed with a voice note.
        QVERIFY(m_packageHome.isValid());
        Diary source(m_packageHome.path());
        source.seed();
        {
            auto documents = std::make_shared<FixedDocumentsFolder>(
                QDir(m_packageHome.path()).filePath(QStringLiteral("Documents")));
            auto clock = std::make_shared<FakeClock>();
            auto database = std::make_shared<DiaryDatabase>(documents, clock);
            SqlDiaryRepository repository(database, std::make_shared<LocalStorageService>(documents), clock);
            QList<DiaryEntry> entries = repository.listEntries() + repository.listTrashedEntries();
            for (DiaryEntry entry : entries) {
                const QString title =
                    entry.title == u"a" ? QStringLiteral("x") : QStringLiteral("y%1").arg(entry.title);
                repository.updateEntry(entry, DiaryEntryInput{title, QStringLiteral("imported"), entry.mood, QString(),
                                                              entry.tags, entry.media, entry.aiAnalysis});
            }
            m_package =
                DiaryMigrationService(documents, clock)
                    .exportPackage(repository.listEntries(), QDir(m_packageHome.path()).filePath(QStringLiteral("out")),
                                   repository.listMoodLibrary(), repository.listTagLibrary(),
                                   repository.listTrashedEntries())
                    .packagePath;
        }
        m_imported = source.shape();
        QCOMPARE(m_imported.size(), 3);
    }

    void everyStepRunsThroughWithoutAKill()
    {
        runAndCheck(QStringLiteral("no kill"), [](Diary& diary, int journal, int, int&) {
            return runKilledAt({}, QString(), [&] { diary.runOperations(journal, {}, [](const char*) {}); });
        });
    }

    void aKillAtEachStepBoundary_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("importStage");
        QTest::addColumn<int>("filesCopied");
        QTest::newRow("save: photo copied") << QByteArray("save: photo copied") << -1 << 1;
        for (const char* action : {"trash", "restore"}) {
            for (const char* step : {"files placed", "row written", "old names dropped"}) {
                const QByteArray message = QByteArray(action) + ": " + step;
                QTest::newRow(message.constData()) << message << -1 << 1;
            }
        }
        for (const char* step : {"empty trash: rows deleted", "empty trash: files deleted"}) {
            QTest::newRow(step) << QByteArray(step) << -1 << 1;
        }
        using Stage = MigrationProgress::Stage;
        QTest::newRow("import: first file copied") << QByteArray() << int(Stage::copyingMedia) << 1;
        QTest::newRow("import: all but one file copied") << QByteArray() << int(Stage::copyingMedia) << 5;
        QTest::newRow("import: writing the database") << QByteArray() << int(Stage::writingData) << 1;
        QTest::newRow("import: previous root set aside") << QByteArray() << int(Stage::rootSetAside) << 1;
        QTest::newRow("import: new root in place") << QByteArray() << int(Stage::rootReplaced) << 1;
        QTest::newRow("import: finished") << QByteArray() << int(Stage::finished) << 1;
    }

    void aKillAtEachStepBoundary()
    {
        QFETCH(QByteArray, message);
        QFETCH(int, importStage);
        QFETCH(int, filesCopied);
        runAndCheck(QString::fromLatin1(QTest::currentDataTag()), [&](Diary& diary, int journal, int, int&) {
            return runKilledAt(message, QStringLiteral("quenlow.repository.debug=true"), [&] {
                const MigrationProgressCallback progress = [&](const MigrationProgress& state) {
                    if (int(state.stage) == importStage &&
                        (state.stage != MigrationProgress::Stage::copyingMedia || state.filesDone == filesCopied)) {
                        ::kill(::getpid(), SIGKILL);
                    }
                };
                diary.runOperations(journal, progress, [&](const char* step) {
                    // The child's own steps are announced the way the repository announces its.
                    if (message == step) {
                        ::kill(::getpid(), SIGKILL);
                    }
                });
            });
        });
        QVERIFY(m_kills > 0);
    }

    void aKillAtRandomInstants()
    {
        // How long each operation takes here, so that the kills spread over all of them.
        QList<qint64> durations(operationCount, 0);
        runAndCheck(QStringLiteral("timing run"), [&](Diary& diary, int journal, int reader, int& alreadyRead) {
            QElapsedTimer timer;
            timer.start();
            const pid_t child = startChild(diary, journal);
            qint64 last = 0;
            char done = 0;
            while (alreadyRead < operationCount && ::read(reader, &done, 1) == 1) {
                const qint64 now = timer.nsecsElapsed() / 1000;
                durations[alreadyRead++] = now - last;
                last = now;
            }
            return waitForChild(child);
        });

        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("random kills with seed %u; operations took %s us", seed,
              qPrintable(QStringList({QString::number(durations[0]), QString::number(durations[1]),
                                      QString::number(durations[2]), QString::number(durations[3]),
                                      QString::number(durations[4]), QString::number(durations[5])})
                             .join(u',')));
        QRandomGenerator random(seed);
        constexpr int killsPerOperation = 7;
        for (int operation = 0; operation < operationCount; ++operation) {
            for (int i = 0; i < killsPerOperation; ++i) {
                const qint64 delay = random.bounded(std::max<qint64>(durations[operation], 1));
                const QString label = QStringLiteral("random kill %1 us into %2 (seed %3)")
                                          .arg(delay)
                                          .arg(QLatin1StringView(operationNames[operation]))
                                          .arg(seed);
                runAndCheck(label, [&](Diary& diary, int journal, int reader, int& alreadyRead) {
                    const pid_t child = startChild(diary, journal);
                    // The operations before this one are done when their numbers arrive.
                    char done = 0;
                    while (alreadyRead < operation && ::read(reader, &done, 1) == 1) {
                        ++alreadyRead;
                    }
                    // Not a wait for something to happen: the instant the child dies.
                    std::this_thread::sleep_for(std::chrono::microseconds(delay));
                    ::kill(child, SIGKILL);
                    return waitForChild(child);
                });
                if (QTest::currentTestFailed()) {
                    return;
                }
            }
        }
    }

    // An import (with the snapshot it takes first and its thinning) and a snapshot command
    // beside it (snapshots and thinning in a loop), killed together at random instants: every
    // snapshot left is whole, and the next start finds the diary whole too.
    void snapshotsThinningAndAnImportKilledTogether()
    {
        const auto runBoth = [&](Diary& diary) {
            return std::pair{startWork([&] { diary.importPackage(); }), startWork([&] { diary.takeSnapshots(6); })};
        };
        qint64 duration = 0;
        {
            QTemporaryDir home;
            Diary diary(home.path());
            diary.seed();
            diary.setPackage(m_package);
            diary.takeEarlierSnapshots(10);
            QElapsedTimer timer;
            timer.start();
            const auto [importer, snapshotter] = runBoth(diary);
            QCOMPARE(waitForChild(importer).exitCode, 0);
            QCOMPARE(waitForChild(snapshotter).exitCode, 0);
            duration = timer.nsecsElapsed() / 1000;
        }

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        constexpr int kills = 30;
        for (int i = 0; i < kills; ++i) {
            QTemporaryDir home;
            Diary diary(home.path());
            diary.seed();
            diary.setPackage(m_package);
            diary.takeEarlierSnapshots(10);
            const qint64 delay = random.bounded(std::max<qint64>(duration, 1));
            const QString label = QStringLiteral("kill %1 us in (seed %2)").arg(delay).arg(seed);
            const auto [importer, snapshotter] = runBoth(diary);
            // Not a wait for something to happen: the instant both die.
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
            ::kill(importer, SIGKILL);
            ::kill(snapshotter, SIGKILL);
            waitForChild(importer);
            waitForChild(snapshotter);
            ++m_kills;
            ++m_killsByOperation[QStringLiteral("snapshots beside an import")];

            // The next start puts an interrupted import right; then every snapshot is whole.
            checkAtTheNextStart(label, home.path());
            if (QTest::currentTestFailed()) {
                return;
            }
            const DiaryShape shape = diary.shape();
            QVERIFY2(shape == expectedShapes(m_imported).first() || shape == m_imported,
                     qPrintable(label + u' ' + describe(shape)));
            const QList<DiarySnapshot> snapshots =
                DiarySnapshotStore(diary.root(), std::make_shared<FakeClock>()).list();
            QVERIFY2(!snapshots.isEmpty(), qPrintable(label));
            for (const DiarySnapshot& snapshot : snapshots) {
                const QString problem = snapshotProblem(diary.root(), snapshot);
                QVERIFY2(problem.isEmpty(), qPrintable(label + u' ' + problem));
            }
            // What a cut-off snapshot left is cleared by the next snapshot command.
            const ProgramRun taken =
                runProgram(QStringLiteral(QUENLOW_EXECUTABLE), home.path(), {QStringLiteral("snapshot")});
            QVERIFY2(taken.exitCode == 0, qPrintable(label + u' ' + taken.err));
            const QStringList hidden =
                QDir(DiarySnapshotStore::folderFor(diary.root()))
                    .entryList({QStringLiteral(".partial-*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            QVERIFY2(
                hidden.isEmpty(),
                qPrintable(label + u' ' + hidden.join(u',') + u' ' +
                           QString::fromUtf8(
                               readFile(QDir(DiarySnapshotStore::folderFor(diary.root())).filePath(hidden.value(0))))
                               .replace(u'\n', u'|')));
        }
    }

    void cleanupTestCase()
    {
        QStringList counts;
        for (auto it = m_killsByOperation.cbegin(); it != m_killsByOperation.cend(); ++it) {
            counts.append(QStringLiteral("%1: %2").arg(it.key()).arg(it.value()));
        }
        qInfo("%d kills; during %s", m_kills, qPrintable(counts.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(TestKillHarness)
#include "tst_kill_harness.moc"
