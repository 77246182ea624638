/*
 * Runs diary export, package import and the recovery of cut-off imports on real folders, and
 * compares the bytes on disk before and after. The usual path is to build a sample diary, export
 * it to a package folder with a manifest, and import that into a second environment whose data
 * root is replaced as a whole. Failures are forced by bad manifests, absent files, exceptions
 * thrown from the progress callback, a killed process, read-only folders and a nearly full volume.
 * After a failure the tests expect the previous diary unchanged, either in its place or in a
 * backup folder beside it. An interrupted import needs recovery to run before the diary is opened
 * again.
 */
#include "core/json/json.h"
#include "core/storage/local_storage_service.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/data/local/diary_snapshots.h"
#include "features/diary/services/migration_service.h"
#include "support/file_size_limit.h"
#include "support/read_only_folder.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing;

namespace {

/// A small diary on disk: two live entries (one photo each, same file name), one trashed entry
/// with a voice note, a custom mood, tags and a settings file.
struct SampleDiary {
    // Filled by reading the database back, so the order is the database's own, newest first:
    // active[0] is Evening and active[1] is Morning, the reverse of the order in which they are
    // inserted.
    QList<DiaryEntry> active;
    // Holds the single trashed entry, the voice note without a title.
    QList<DiaryEntry> trashed;
    QList<DiaryMood> moods;
    QStringList tags;
};

// Returns the path so that a media row can be built and its file written in one expression. The
// folder need not exist yet, as writeFile creates what is missing: nothing else here makes the "a"
// and "b" folders.
QString makeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(folder).filePath(name);
    writeFile(path, bytes);
    return path;
}

// Leaves the diary on disk with the database object gone, so that a test can snapshot, rename or
// import over the data root afterwards. Ids, times and contents are constants, which makes two
// environments built here alike apart from their paths; tests that import one into the other must
// look at the paths to tell them apart.
SampleDiary buildDiary(TestEnvironment& env)
{
    LocalStorageService storage(env.documents());
    DiaryDatabase db(env.documents(), env.clockPtr());
    const DiaryMood custom{QStringLiteral("custom_rain"), QStringLiteral("🌧"), QStringLiteral("Rainy"), false, 5};
    // Saved before the entry that uses it, so that the mood is already in the library when that
    // entry is inserted.
    db.saveMood(custom);

    DiaryEntry first;
    first.id = QStringLiteral("11111111-1111-4111-8111-111111111111");
    first.title = QStringLiteral("Morning");
    first.content = QStringLiteral("Walk");
    first.mood = custom;
    // Earlier than the second entry's 1714600000000, which puts this entry behind it in every
    // newest-first list and in the exported manifest.
    first.createdAt = QDateTime::fromMSecsSinceEpoch(1714550000000);
    first.location = QStringLiteral("Park");
    first.tags = {QStringLiteral("#walk")};
    // The other two entries have no analysis, so a round trip covers both a filled and an empty
    // value.
    DiaryEntryAiAnalysis analysis;
    analysis.overviewText = QStringLiteral("A walk");
    analysis.analyzedAt = QDateTime::fromMSecsSinceEpoch(1714550001000);
    first.aiAnalysis = analysis;
    // The same file name in two folders: the package must tell them apart.
    first.media = {DiaryMedia{QStringLiteral("m1"), MediaType::image,
                              makeFile(QDir(storage.imagesDirectory()).filePath(QStringLiteral("a")),
                                       QStringLiteral("photo.jpg"), "first photo"),
                              std::nullopt, QDateTime::fromMSecsSinceEpoch(1714550000500)}};
    DiaryEntry second;
    second.id = QStringLiteral("22222222-2222-4222-8222-222222222222");
    second.title = QStringLiteral("Evening");
    second.mood = *DiaryMood::byId(QStringLiteral("happy"));
    second.createdAt = QDateTime::fromMSecsSinceEpoch(1714600000000);
    // The second row names a file that does not exist. The database keeps the row, but the export
    // has to drop it, which is why four media rows in the diary become a media count of 3 in the
    // manifest.
    second.media = {DiaryMedia{QStringLiteral("m2"), MediaType::image,
                               makeFile(QDir(storage.imagesDirectory()).filePath(QStringLiteral("b")),
                                        QStringLiteral("photo.jpg"), "second photo"),
                               std::nullopt, std::nullopt},
                    DiaryMedia{QStringLiteral("gone"), MediaType::video, QStringLiteral("/nowhere/clip.mp4"),
                               QStringLiteral("00:03"), std::nullopt}};
    DiaryEntry third;
    third.id = QStringLiteral("33333333-3333-4333-8333-333333333333");
    // Left without a title on purpose: the import must not put a made-up one in its place.
    third.title = QString();
    third.mood = *DiaryMood::byId(QStringLiteral("sad"));
    third.createdAt = QDateTime::fromMSecsSinceEpoch(1714500000000);
    // The trash time is what makes this a trashed entry; the entry is inserted in the same way as
    // the live ones.
    third.trashedAt = QDateTime::fromMSecsSinceEpoch(1714700000000);
    // The file lies in the trash's audio folder, not the live one, so the package has to keep the
    // two areas apart too.
    third.media = {DiaryMedia{QStringLiteral("m3"), MediaType::audio,
                              makeFile(storage.trashAudioDirectory(), QStringLiteral("voice.m4a"), "voice"),
                              QStringLiteral("00:12"), std::nullopt}};
    for (const DiaryEntry& entry : {first, second, third}) {
        db.insertEntry(entry);
    }
    db.upsertTagLibrary({QStringLiteral("#walk"), QStringLiteral("#evening")});
    // Settings lie in the data root but outside the database. They show whether a step kept,
    // replaced or put back the whole root and not just the diary's own files.
    writeFile(QDir(env.dataRoot()).filePath(QStringLiteral("settings/theme_settings.json")), R"({"theme": "night"})");

    SampleDiary diary;
    // Read back instead of collected from the variables above, so that later comparisons use the
    // values and order the database really gives.
    diary.active = db.listEntries();
    diary.trashed = db.listTrashedEntries();
    diary.moods = db.listMoodLibrary();
    diary.tags = db.listTagLibrary();
    return diary;
}

/// Every file under a folder with its bytes, for "nothing changed" checks.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    // Keyed by the path relative to the folder, so the snapshot of a data root equals that of the
    // same folder after a rename to a backup name. Empty folders leave no trace in it; tests that
    // care about stray folders list the Documents folder separately.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

// Takes the diary as an argument so that callers can keep it for comparison after the import. The
// clock decides the package folder's name, so callers use the returned path instead of composing
// it.
QString exportSample(TestEnvironment& env, const SampleDiary& diary, const QString& target)
{
    DiaryMigrationService service(env.documents(), env.clockPtr());
    return service.exportPackage(diary.active, target, diary.moods, diary.tags, diary.trashed).packagePath;
}

/// What the Documents folder holds after an import that replaced a diary, or put it back: the
/// data root and the snapshots beside it (one was taken of the diary before the import), and
/// no staging or backup folder.
const QStringList rootAndSnapshots{QStringLiteral("quenlow"), QStringLiteral("quenlow_snapshots")};

} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the test of the
// same name, which then runs once per row. Every test creates its own environment, so the tests
// share no files and do not depend on their order. A failed QCOMPARE or QVERIFY returns from the
// test function at once, skipping the checks below it.
class TestMigrationService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exportWritesTheManifestAndMedia()
    {
        TestEnvironment env;
        // Fixes both the folder name, which uses whole seconds (20240501_083015), and the
        // exported_at text in the manifest, which keeps the milliseconds (.123).
        env.clock().set(QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15, 123)));
        const SampleDiary diary = buildDiary(env);
        const QString target = QDir(env.documentsPath()).filePath(QStringLiteral("out"));
        DiaryMigrationService service(env.documents(), env.clockPtr());
        const MigrationExportResult result =
            service.exportPackage(diary.active, target, diary.moods, diary.tags, diary.trashed);
        // Two live entries and one trashed: the trash counts as part of the export.
        QCOMPARE(result.entryCount, 3);
        QCOMPARE(result.packagePath, QDir(target).filePath(QStringLiteral("diary_migration_20240501_083015")));
        // Exported again with the clock unmoved, so the name is already taken. The second package
        // must get the suffix " (2)" and not be written into the first one.
        const QString second =
            service.exportPackage(diary.active, target, diary.moods, diary.tags, diary.trashed).packagePath;
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("diary_migration_20240501_083015 (2)"));

        const QByteArray manifest = readFile(QDir(result.packagePath).filePath(QStringLiteral("manifest.json")));
        // Compared as raw text, so the indentation, the order of the leading members and the time
        // format all count. The three media are two photos and the voice note.
        QVERIFY(manifest.startsWith("{\n  \"app\": \"quenlow\",\n  \"format_version\": 1,\n"
                                    "  \"exported_at\": \"2024-05-01T08:30:15.123\",\n  \"entry_count\": 3,\n"
                                    "  \"media_count\": 3,\n  \"tag_library\": [\n"));
        const Json parsed = Json::parse(manifest.toStdString());
        const Json& entries = parsed["entries"];
        QCOMPARE(entries.size(), size_t(3));
        QCOMPARE(QString::fromStdString(entries[0]["id"]), diary.active[0].id); // live first, newest first
        QCOMPARE(QString::fromStdString(entries[2]["id"]), diary.trashed[0].id);
        // Members in their fixed order.
        QStringList keys;
        // The keys are collected in the order the parsed object holds them, so the comparison
        // below notices a member that moved as well as one that was added or lost.
        for (const auto& item : entries[0].items()) {
            keys.append(QString::fromStdString(item.key()));
        }
        QCOMPARE(keys, (QStringList{QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("content"),
                                    QStringLiteral("mood"), QStringLiteral("created_at"), QStringLiteral("location"),
                                    QStringLiteral("trashed_at"), QStringLiteral("tags"), QStringLiteral("ai_analysis"),
                                    QStringLiteral("media")}));
        // The path starts with the area (active or trash), then the kind of media. Evening is
        // exported first and therefore keeps the plain name photo.jpg.
        QCOMPARE(QString::fromStdString(entries[0]["media"][0]["relative_path"]),
                 QStringLiteral("media/active/images/photo.jpg"));
        // Morning comes second, finds photo.jpg taken and gets photo_2.jpg.
        QCOMPARE(QString::fromStdString(entries[1]["media"][0]["relative_path"]),
                 QStringLiteral("media/active/images/photo_2.jpg"));
        QCOMPARE(entries[0]["media"].size(), size_t(1)); // the evening's missing video is left out
        QCOMPARE(QString::fromStdString(entries[2]["media"][0]["relative_path"]),
                 QStringLiteral("media/trash/audio/voice.m4a"));
        QVERIFY(entries[0]["trashed_at"].is_null());
        // A distinct name alone would not prove that the right file was copied: the renamed file
        // must hold Morning's bytes, and not Evening's a second time.
        QCOMPARE(readFile(QDir(result.packagePath).filePath(QStringLiteral("media/active/images/photo_2.jpg"))),
                 QByteArray("first photo"));
        // The custom mood, with sort order 5, comes after the five moods at indexes 0 to 4.
        QCOMPARE(QString::fromStdString(parsed["mood_library"][5]["id"]), QStringLiteral("custom_rain"));
    }

    void importRoundTripsIntoAnotherDataRoot()
    {
        TestEnvironment source;
        const SampleDiary diary = buildDiary(source);
        const QString package =
            exportSample(source, diary, QDir(source.documentsPath()).filePath(QStringLiteral("out")));

        TestEnvironment target;
        // Gives the target a data root of its own with content the package lacks, so that
        // replacing the root can be told from merging into it.
        writeFile(QDir(target.dataRoot()).filePath(QStringLiteral("settings/language_settings.json")),
                  R"({"language": "chinese"})");
        DiaryDatabase open(target.documents(), target.clockPtr());
        // The query makes sure the database is really in use when the import starts; otherwise the
        // later check that the import closed it would prove little.
        open.listEntries();
        LocalStorageService storage(target.documents());
        QList<MigrationProgress::Stage> stages;
        DiaryMigrationService service(target.documents(), target.clockPtr());
        const MigrationImportResult result =
            service.importPackage(open, package, storage, [&](const MigrationProgress& p) {
                // Progress is reported many times within a stage, so repeats in a row are folded
                // into one and the list shows just the changes of stage.
                if (stages.isEmpty() || stages.last() != p.stage) {
                    stages.append(p.stage);
                }
            });
        QCOMPARE(result.entryCount, 3);
        QCOMPARE(stages.last(), MigrationProgress::Stage::finished);
        // Shows that the existing root was moved away and not written over in place, which is what
        // makes going back possible.
        QVERIFY(stages.contains(MigrationProgress::Stage::rootSetAside));
        // The import closes the database it is handed, because the folder under it is swapped. A
        // caller has to open a new one afterwards, as is done below.
        QVERIFY(!open.isOpen());
        // A package carries no settings, and the old root is replaced completely, so the target's
        // settings folder is gone after a successful import.
        QVERIFY(!QFileInfo::exists(QDir(target.dataRoot()).filePath(QStringLiteral("settings"))));

        DiaryDatabase imported(target.documents(), target.clockPtr());
        const QList<DiaryEntry> active = imported.listEntries();
        const QList<DiaryEntry> trashed = imported.listTrashedEntries();
        QCOMPARE(active.size(), 2);
        QCOMPARE(trashed.size(), 1);
        QCOMPARE(imported.listMoodLibrary(), diary.moods);
        QCOMPARE(imported.listTagLibrary().size(), diary.tags.size());
        // Compared field by field because whole entries cannot be equal: the media paths now point
        // into the target's root, and Evening has lost the row of its missing video.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(active[i].id, diary.active[i].id);
            QCOMPARE(active[i].mood, diary.active[i].mood);
            QCOMPARE(active[i].aiAnalysis, diary.active[i].aiAnalysis);
            QCOMPARE(active[i].createdAt, diary.active[i].createdAt);
        }
        // In the source this photo lay in a subfolder "b"; the import puts it straight into the
        // images folder of the new root, under the name it had in the package.
        QCOMPARE(active[0].media[0].path,
                 QDir(target.dataRoot()).filePath(QStringLiteral("user_data/diary/images/photo.jpg")));
        // Read through the imported path, which proves that the row and the file still belong
        // together after the renaming to photo_2.jpg.
        QCOMPARE(readFile(active[1].media[0].path), QByteArray("first photo"));
        QCOMPARE(trashed[0].trashedAt, diary.trashed[0].trashedAt);
        QCOMPARE(trashed[0].title, QString()); // imported titles stay as they were
        QCOMPARE(trashed[0].media[0].path,
                 QDir(target.dataRoot()).filePath(QStringLiteral("user_data/trash/audio/voice.m4a")));
        QCOMPARE(trashed[0].media[0].durationLabel, std::optional<QString>(QStringLiteral("00:12")));
        // The imported diary can be searched at once: its title, place, tags and AI text.
        const QStringList first{QStringLiteral("11111111-1111-4111-8111-111111111111")};
        // The queries are in lower case while the title and place are stored as "Morning" and
        // "Park", so the match has to ignore case. The last one occurs in the AI overview text
        // alone.
        for (const QString& query :
             {QStringLiteral("morning"), QStringLiteral("park"), QStringLiteral("#walk"), QStringLiteral("a walk")}) {
            QCOMPARE(imported.searchEntryIds(query, false), first);
        }
        QCOMPARE(imported.searchEntryIds(QStringLiteral("evening"), false),
                 QStringList{QStringLiteral("22222222-2222-4222-8222-222222222222")});
        QCOMPARE(imported.searchEntryIds(QString(), true),
                 QStringList{QStringLiteral("33333333-3333-4333-8333-333333333333")});
        // No staging or backup folder is left next to the root.
        QCOMPARE(QDir(target.documentsPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), rootAndSnapshots);
        // The diary it replaced was kept as a snapshot first.
        const QList<DiarySnapshot> kept = DiarySnapshotStore(target.dataRoot(), target.clockPtr()).list();
        // Exactly one snapshot, marked as taken because of an import, so the replaced diary can
        // still be found after the backup folder is gone.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().reason, SnapshotReason::preImport);
    }

    // Each row is a complete manifest and the start of the error it must cause. They cover the
    // version, the overall shape, the types and ranges of fields, and the media paths.
    void badManifestsChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        // Just the start of the error text, so a row can leave out a path or range that follows
        // it. The byte in the nesting row can be worked out: 34 bytes precede the first bracket
        // and the outer object is level 1, so the 64th bracket, at byte 34 + 64 = 98, would open
        // level 65.
        QTest::addColumn<QString>("message");
        QTest::newRow("version 2") << QByteArray(R"({"format_version": 2, "entries": []})")
                                   << QStringLiteral("Unsupported migration format version: 2");
        // The text "1" is not accepted for the number 1. The message prints it without quotes and
        // so shows the supported version, although the manifest is refused.
        QTest::newRow("version as text") << QByteArray(R"({"format_version": "1", "entries": []})")
                                         << QStringLiteral("Unsupported migration format version: 1");
        // A missing version is reported like an explicit null; it is not taken to be version 1.
        QTest::newRow("no version") << QByteArray(R"({"entries": []})")
                                    << QStringLiteral("Unsupported migration format version: null");
        QTest::newRow("not an object") << QByteArray("[1]") << QStringLiteral("manifest.json is invalid.");
        // Used to crash the import: the error text wrote the version out recursively.
        QTest::newRow("version nested 200,000 deep")
            << (R"({"entries": [], "format_version": )" + QByteArray(200000, '[') + QByteArray(200000, ']') + "}")
            << QStringLiteral("[json.exception.parse_error.101] parse error at byte 98: syntax error while "
                              "parsing value - nesting deeper than 64 levels");
        QTest::newRow("no entries") << QByteArray(R"({"format_version": 1})")
                                    << QStringLiteral("entries field is missing or invalid.");
        // The error names the exact place, with the list index and the field, so a person can find
        // it in a long manifest.
        QTest::newRow("id is a number")
            << QByteArray(R"({"format_version": 1, "entries": [{"id": 5, "created_at": 1}]})")
            << QStringLiteral("Invalid value in manifest.json: entries[0].id must be a string.");
        QTest::newRow("time is text")
            << QByteArray(R"({"format_version": 1, "entries": [{"id": "a", "created_at": "yesterday"}]})")
            << QStringLiteral("Invalid value in manifest.json: entries[0].created_at must be an integer.");
        // The value is 2^64 - 1, which does not fit a signed 64-bit integer. It must be reported
        // as out of range with its own digits, not wrap round to -1 and pass as a time just before
        // 1970.
        QTest::newRow("time past 64 bits")
            << QByteArray(R"({"format_version": 1, "entries": [{"id": "a", "created_at": 18446744073709551615}]})")
            << QStringLiteral("Invalid value in manifest.json: entries[0].created_at is out of range "
                              "(18446744073709551615; from -62135596800000 to 253402300799999).");
        // The smallest signed 64-bit value does fit the type, but lies far below the lower limit
        // of -62135596800000. It shows that the range is checked as well as the width, and for
        // trashed_at as well as created_at.
        QTest::newRow("time past the year 9999")
            << QByteArray(R"({"format_version": 1, "entries": [{"id": "a", "created_at": 1, "trashed_at": )"
                          R"(-9223372036854775808}]})")
            << QStringLiteral("Invalid value in manifest.json: entries[0].trashed_at is out of range");
        // Would fit in 64 bits but not in an int, whose largest value is 2147483647, so a plain
        // narrowing would give some other sort order without an error.
        QTest::newRow("sort order past an int")
            << QByteArray(R"({"format_version": 1, "mood_library": [{"id": "x", "sort_order": 9999999999999}], )"
                          R"("entries": []})")
            << QStringLiteral("Invalid value in manifest.json: mood_library[0].sort_order is out of range");
        // The string is raw, so the parser gets the escape as written and turns it into a real NUL
        // inside the path. Many system calls stop at a NUL and would see a shorter name than the
        // one that was checked.
        QTest::newRow("a NUL in a path")
            << QByteArray(R"({"format_version": 1, "entries": [{"id": "a", "created_at": 1, "media": [)"
                          R"({"id": "m", "type": "image", "relative_path": "media/a\u0000.jpg"}]}]})")
            << QStringLiteral("Invalid value in manifest.json: entries[0].media[0].relative_path must be a path "
                              "without control characters.");
        QTest::newRow("media not an array")
            << QByteArray(R"({"format_version": 1, "entries": [{"id": "a", "created_at": 1, "media": {}}]})")
            << QStringLiteral("Invalid value in manifest.json: entries[0].media must be an array or null.");
        QTest::newRow("mood not an object")
            << QByteArray(R"({"format_version": 1, "mood_library": [3], "entries": []})")
            << QStringLiteral("Invalid value in manifest.json: mood_library[0] must be an object.");
        // Starting from the package folder this reaches secret.jpg in Documents, which the test
        // creates. The file exists, so the refusal comes from its location and not from its
        // absence.
        QTest::newRow("escaping path")
            << QByteArray(R"({"format_version": 1, "entries": [{"id": "a", "created_at": 1, "media": [)"
                          R"({"id": "m", "type": "image", "relative_path": "../secret.jpg"}]}]})")
            << QStringLiteral("Missing media file in migration package: ");
        QTest::newRow("absolute path")
            << QByteArray(R"({"format_version": 1, "entries": [{"id": "a", "created_at": 1, "media": [)"
                          R"({"id": "m", "type": "image", "relative_path": "/etc/hostname"}]}]})")
            << QStringLiteral("Missing media file in migration package: ");
        // The path itself is acceptable but nothing is there. It gives the same message as the
        // escaping paths, so callers need to handle just one case.
        QTest::newRow("missing file")
            << QByteArray(R"({"format_version": 1, "entries": [{"id": "a", "created_at": 1, "media": [)"
                          R"({"id": "m", "type": "image", "relative_path": "media/active/images/gone.jpg"}]}]})")
            << QStringLiteral("Missing media file in migration package: ");
    }

    // Imports each manifest over a complete diary and expects the error, with neither the data
    // root nor the list of folders beside it changed.
    void badManifestsChangeNothing()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(QString, message);
        TestEnvironment env;
        buildDiary(env);
        // A file outside the package that an escaping path would reach.
        writeFile(QDir(env.documentsPath()).filePath(QStringLiteral("secret.jpg")), "secret");
        const QString package = QDir(env.documentsPath()).filePath(QStringLiteral("pkg"));
        writeFile(QDir(package).filePath(QStringLiteral("manifest.json")), manifest);
        // Taken before the import's database and services are created, so it would also show
        // changes made by merely setting up the import.
        const auto before = snapshot(env.dataRoot());

        DiaryDatabase open(env.documents(), env.clockPtr());
        LocalStorageService storage(env.documents());
        DiaryMigrationService service(env.documents(), env.clockPtr());
        try {
            service.importPackage(open, package, storage);
            // Reached if nothing was thrown. QFAIL marks the test as failed and returns, so the
            // checks below do not run on an imported root.
            QFAIL("the import should fail");
        } catch (const AppException& error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
        QCOMPARE(snapshot(env.dataRoot()), before);
        // There is no snapshots folder in the list: a manifest is refused before the import takes
        // a snapshot of the current diary. The names come in alphabetical order, which is how QDir
        // sorts by default.
        QCOMPARE(QDir(env.documentsPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("pkg"), QStringLiteral("quenlow")}));
    }

    void aLinkOutOfThePackageCountsAsMissing()
    {
        TestEnvironment env;
        const QString package = QDir(env.documentsPath()).filePath(QStringLiteral("pkg"));
        writeFile(QDir(env.documentsPath()).filePath(QStringLiteral("outside.jpg")), "outside");
        // The folder has to exist first, because QFile::link does not create missing parents.
        QDir().mkpath(QDir(package).filePath(QStringLiteral("media/active/images")));
        QVERIFY(QFile::link(QDir(env.documentsPath()).filePath(QStringLiteral("outside.jpg")),
                            QDir(package).filePath(QStringLiteral("media/active/images/link.jpg"))));
        writeFile(QDir(package).filePath(QStringLiteral("media/active/images/inside.jpg")), "inside");
        // The link's own path lies inside the package, so comparing the text of the path is not
        // enough; the place it leads to has to be checked.
        QVERIFY(!DiaryMigrationService::resolvePackageFile(package, QStringLiteral("media/active/images/link.jpg")));
        // The counterpart: an ordinary file in the same folder is accepted, so the refusals around
        // it are not a general failure to resolve.
        QVERIFY(DiaryMigrationService::resolvePackageFile(package, QStringLiteral("media/active/images/inside.jpg")));
        // Starts with a proper folder name but climbs out: media/.. is the package, the next .. is
        // Documents, and outside.jpg does exist there.
        QVERIFY(!DiaryMigrationService::resolvePackageFile(package, QStringLiteral("media/../../outside.jpg")));
        QVERIFY(!DiaryMigrationService::resolvePackageFile(package, QStringLiteral("C:/outside.jpg")));
    }

    void missingMediaRestoresDiaryTrashAndSettings()
    {
        TestEnvironment source;
        const SampleDiary diary = buildDiary(source);
        const QString package =
            exportSample(source, diary, QDir(source.documentsPath()).filePath(QStringLiteral("out")));
        // Removed after the export, so the manifest still lists the voice note and is valid in
        // itself; only the file behind it is absent.
        QVERIFY(QFile::remove(QDir(package).filePath(QStringLiteral("media/trash/audio/voice.m4a"))));

        TestEnvironment env;
        buildDiary(env);
        const auto before = snapshot(env.dataRoot());
        DiaryDatabase open(env.documents(), env.clockPtr());
        LocalStorageService storage(env.documents());
        DiaryMigrationService service(env.documents(), env.clockPtr());
        // The package lacks a file of the trash while its live entries are complete. The import
        // still has to fail as a whole instead of bringing in the part that is there.
        QVERIFY_THROWS_EXCEPTION(AppException, service.importPackage(open, package, storage));
        QCOMPARE(snapshot(env.dataRoot()), before);
    }

    // Throws from the progress callback at the moment when the data root has been renamed away,
    // the point at which the import has to undo its own work before passing the error on.
    void aFailureAfterTheRootWasSetAsidePutsItBack()
    {
        TestEnvironment source;
        const SampleDiary diary = buildDiary(source);
        const QString package =
            exportSample(source, diary, QDir(source.documentsPath()).filePath(QStringLiteral("out")));
        TestEnvironment env;
        buildDiary(env);
        const auto before = snapshot(env.dataRoot());
        DiaryDatabase open(env.documents(), env.clockPtr());
        LocalStorageService storage(env.documents());
        DiaryMigrationService service(env.documents(), env.clockPtr());
        // The future is already finished, so the continuation runs right here on this thread and
        // the references it captures stay valid. It is a way to turn the exception into a text
        // that can be compared.
        const QString failure = awaitFailure(QtFuture::makeReadyFuture().then([&] {
            service.importPackage(open, package, storage, [](const MigrationProgress& progress) {
                // The exception passes through importPackage itself, so it stands for any failure
                // at this step.
                if (progress.stage == MigrationProgress::Stage::rootSetAside) {
                    throw AppException(QStringLiteral("power cut"));
                }
            });
        }));
        // The rollback worked, so the original message arrives with nothing added to it.
        QCOMPARE(failure, QStringLiteral("power cut"));
        QCOMPARE(snapshot(env.dataRoot()), before);
        // The snapshots folder stays although the import failed, since the snapshot is taken
        // before the root is set aside. The staging and backup folders must be gone.
        QCOMPARE(QDir(env.documentsPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), rootAndSnapshots);
    }

    // The three moments differ in what lies on disk: the old root still in place, no root but a
    // backup, and the new root beside the backup.
    void aProcessKilledHalfWayLeavesTheDiaryForTheNextStart_data()
    {
        QTest::addColumn<int>("stage");
        QTest::newRow("while copying") << int(MigrationProgress::Stage::copyingMedia);
        QTest::newRow("old root set aside") << int(MigrationProgress::Stage::rootSetAside);
        QTest::newRow("new root in place") << int(MigrationProgress::Stage::rootReplaced);
    }

    // A thrown exception would let destructors and rollback code run, so this test ends a real
    // process instead and then starts the recovery on whatever it left behind.
    void aProcessKilledHalfWayLeavesTheDiaryForTheNextStart()
    {
        QFETCH(int, stage);
        TestEnvironment source;
        const SampleDiary imported = buildDiary(source);
        const QString package =
            exportSample(source, imported, QDir(source.documentsPath()).filePath(QStringLiteral("out")));
        TestEnvironment env;
        const SampleDiary previous = buildDiary(env);

        // Both diaries are complete and their databases closed before the fork, so the child opens
        // its own and shares no open database with the parent.
        const pid_t child = fork();
        if (child == 0) {
            // The child imports and dies without any clean-up at the chosen moment.
            DiaryDatabase open(env.documents(), env.clockPtr());
            LocalStorageService storage(env.documents());
            DiaryMigrationService service(env.documents(), env.clockPtr());
            try {
                service.importPackage(open, package, storage, [stage](const MigrationProgress& progress) {
                    // A stage with the value 0 also waits for one finished file, so that the
                    // process dies with a partly filled staging folder. The other stages stop at
                    // their first report.
                    if (int(progress.stage) == stage && (stage != 0 || progress.filesDone == 1)) {
                        // Ends the process without destructors or exit handlers, so neither the
                        // import nor the child's copy of the environments tidies up. The code 42
                        // tells the parent that the chosen moment was reached.
                        _exit(42);
                    }
                });
            } catch (...) {
            }
            // Reached if the import ended or threw before the chosen moment. The child has to stop
            // here in every case; otherwise it would go on running the rest of the tests as a
            // second process.
            _exit(1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // A child ended by a signal, such as a crash, has no exit code and is turned down here
        // before the code is compared.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 42);

        // Next start.
        QVERIFY(DiaryMigrationService::recoverInterruptedImport(env.dataRoot()));
        QCOMPARE(QDir(env.documentsPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), rootAndSnapshots);
        // Opened after the recovery, because until then the data root may be missing, with the
        // diary in a backup folder.
        DiaryDatabase db(env.documents(), env.clockPtr());
        const QList<DiaryEntry> live = db.listEntries();
        // True for either diary, as both come from buildDiary. Which of them is present is decided
        // below.
        QCOMPARE(live.size(), 2);
        if (stage == int(MigrationProgress::Stage::rootReplaced)) {
            // The import had finished apart from removing the backup: the imported diary stays.
            QCOMPARE(live[0].media[0].path,
                     QDir(env.dataRoot()).filePath(QStringLiteral("user_data/diary/images/photo.jpg")));
        } else {
            // Whole entries can be compared here, paths included, because the previous diary must
            // be back unchanged. The settings file is a second sign of it, since an imported root
            // has none.
            QCOMPARE(live, previous.active);
            QVERIFY(QFileInfo::exists(QDir(env.dataRoot()).filePath(QStringLiteral("settings/theme_settings.json"))));
        }
        for (const DiaryEntry& entry : live) {
            // Just the first media row is checked: in the previous diary Evening's second row
            // names a video that never existed.
            QVERIFY(QFileInfo::exists(entry.media[0].path));
        }
        // Nothing is left to recover, so a further start reports false and a caller can tell a
        // repair from an ordinary start.
        QVERIFY(!DiaryMigrationService::recoverInterruptedImport(env.dataRoot()));
    }

    // Folders beside the data root that only look like an import's leftovers are the user's:
    // a name that differs in case or ends in other than the import's time, and a link of that
    // name, whose target is never emptied.
    void theRecoveryTouchesOnlyTheImportsOwnFolders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("asLink");
        QTest::newRow("another case") << QStringLiteral("Quenlow_Import_Staging_holiday photos") << false;
        QTest::newRow("not a time") << QStringLiteral("quenlow_import_staging_holiday") << false;
        QTest::newRow("a link named exactly so") << QStringLiteral("quenlow_import_staging_1700000000000") << true;
        QTest::newRow("a link named like a backup") << QStringLiteral("quenlow_import_backup_1700000000000") << true;
    }

    // Plants one such folder or link beside an intact data root, runs the recovery, and checks the
    // planted item, the photos and the diary.
    void theRecoveryTouchesOnlyTheImportsOwnFolders()
    {
        QFETCH(QString, name);
        QFETCH(bool, asLink);
        TestEnvironment env;
        buildDiary(env);
        const auto before = snapshot(env.dataRoot());
        const QDir documents(env.documentsPath());
        writeFile(documents.filePath(QStringLiteral("Holiday photos/1.jpg")), "one");
        writeFile(documents.filePath(QStringLiteral("Holiday photos/trip/2.jpg")), "two");
        const QString planted = documents.filePath(name);
        if (asLink) {
            // The link leads to a folder with files in it and in a subfolder, so a recursive
            // delete that followed the link would show up in both photos.
            QVERIFY(QFile::link(documents.filePath(QStringLiteral("Holiday photos")), planted));
        } else {
            writeFile(QDir(planted).filePath(QStringLiteral("mine.txt")), "mine");
        }
        // Run twice, as the second start works on what the first one left and could still remove
        // something the first had spared.
        for (int start = 0; start < 2; ++start) {
            DiaryMigrationService::recoverInterruptedImport(env.dataRoot());
        }
        QCOMPARE(readFile(documents.filePath(QStringLiteral("Holiday photos/1.jpg"))), QByteArray("one"));
        QCOMPARE(readFile(documents.filePath(QStringLiteral("Holiday photos/trip/2.jpg"))), QByteArray("two"));
        // Checks that the item is still there in its own form: the link must remain a link, and
        // the folder must not have been replaced by one.
        QVERIFY(QFileInfo(planted).isSymLink() == asLink);
        if (!asLink) {
            QCOMPARE(readFile(QDir(planted).filePath(QStringLiteral("mine.txt"))), QByteArray("mine"));
        }
        QCOMPARE(snapshot(env.dataRoot()), before);
    }

    void recoveryKeepsEveryCopyWhenThePreviousDiaryCannotGoBack()
    {
        TestEnvironment env;
        buildDiary(env);
        const auto before = snapshot(env.dataRoot());
        // An import was cut off with the previous root set aside and the new one half built.
        const QString backup = env.dataRoot() + QStringLiteral("_import_backup_1700000000000");
        const QString staging = env.dataRoot() + QStringLiteral("_import_staging_1700000000000");
        QVERIFY(QDir().rename(env.dataRoot(), backup));
        writeFile(QDir(staging).filePath(QStringLiteral("db/diary.db")), "half");
        // Taken because the half-built root must survive as well: while the previous diary cannot
        // go back, the recovery may not delete any copy.
        const auto stagingBefore = snapshot(staging);

        {
            // The Documents folder refuses the rename back (read-only, or a file held open).
            ReadOnlyFolder documents(env.documentsPath());
            // A process with enough rights can write to a folder whatever its mode. The rename
            // would then succeed and the test would say nothing, so it is skipped.
            if (!documents.isActive()) {
                QSKIP("This machine cannot make a folder read-only.");
            }
            try {
                DiaryMigrationService::recoverInterruptedImport(env.dataRoot());
                QFAIL("the recovery should stop");
            } catch (const AppException& error) {
                // The message must name the backup folder, because the data root is missing at
                // this point and the user needs to know where the diary is.
                QVERIFY2(error.message().contains(backup), qPrintable(error.message()));
                QVERIFY2(error.message().contains(QStringLiteral("nothing was deleted")), qPrintable(error.message()));
            }
            QCOMPARE(snapshot(backup), before);
            QCOMPARE(snapshot(staging), stagingBefore);
            // No empty root may be created in its place; beside a new root the backup would no
            // longer be the obvious diary to put back.
            QVERIFY(!QFileInfo::exists(env.dataRoot()));
        }

        // Once the folder lets it, the next start puts the diary back.
        QVERIFY(DiaryMigrationService::recoverInterruptedImport(env.dataRoot()));
        QCOMPARE(snapshot(env.dataRoot()), before);
        // The staging folder is removed once the diary is back. There is no snapshots folder this
        // time, as no import was run.
        QCOMPARE(QDir(env.documentsPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("quenlow")});
    }

    // Here the import's own rollback meets the obstacle, and a later recovery has to finish the
    // work from the backup it left.
    void theImportsOwnCleanUpKeepsTheBackupWhenItCannotGoBack()
    {
        TestEnvironment source;
        const SampleDiary diary = buildDiary(source);
        const QString package =
            exportSample(source, diary, QDir(source.documentsPath()).filePath(QStringLiteral("out")));
        TestEnvironment env;
        buildDiary(env);
        const auto before = snapshot(env.dataRoot());
        DiaryDatabase open(env.documents(), env.clockPtr());
        LocalStorageService storage(env.documents());
        DiaryMigrationService service(env.documents(), env.clockPtr());
        // Declared outside the callback so that the folder stays read-only after the exception has
        // left it, through the rollback and the first recovery attempt, until reset() is called.
        std::unique_ptr<ReadOnlyFolder> documents;
        const QString failure = awaitFailure(QtFuture::makeReadyFuture().then([&] {
            service.importPackage(open, package, storage, [&](const MigrationProgress& progress) {
                if (progress.stage == MigrationProgress::Stage::rootSetAside) {
                    // Made read-only just now and not earlier: the import has to create its
                    // staging folder and rename the root first, and would otherwise fail before
                    // there is a backup at all.
                    documents = std::make_unique<ReadOnlyFolder>(env.documentsPath());
                    throw AppException(QStringLiteral("power cut"));
                }
            });
        }));
        if (!documents->isActive()) {
            QSKIP("This machine cannot make a folder read-only.");
        }
        // The import puts its clock's time in the name, and the test clock has not been moved, so
        // the same number can be composed here.
        const QString backup =
            env.dataRoot() + QStringLiteral("_import_backup_") + QString::number(env.clock().nowMillis());
        // The first failure stays at the front and the failed rollback is added to it, so neither
        // hides the other.
        QVERIFY2(failure.startsWith(QStringLiteral("power cut The previous diary could not be put back")),
                 qPrintable(failure));
        QVERIFY2(failure.contains(backup), qPrintable(failure));
        QCOMPARE(snapshot(backup), before);

        // A start while the folder still refuses: stopped again, nothing deleted.
        QVERIFY_THROWS_EXCEPTION(AppException, DiaryMigrationService::recoverInterruptedImport(env.dataRoot()));
        QCOMPARE(snapshot(backup), before);
        // Makes the folder writable again, after which the same recovery call that was refused
        // above can put the diary back.
        documents.reset();
        QVERIFY(DiaryMigrationService::recoverInterruptedImport(env.dataRoot()));
        QCOMPARE(snapshot(env.dataRoot()), before);
        QCOMPARE(QDir(env.documentsPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), rootAndSnapshots);
    }

    void aBackupIsDeletedOnlyBesideAFinishedImport_data()
    {
        QTest::addColumn<bool>("rootFinished");
        QTest::newRow("the root is the finished import") << true;
        QTest::newRow("the root is something else") << false;
    }

    // With both a data root and a backup present, the recovery has to decide which one counts. The
    // marker file in the root settles it: with the marker the backup is surplus, without it the
    // backup may be the sole copy of the diary.
    void aBackupIsDeletedOnlyBesideAFinishedImport()
    {
        QFETCH(bool, rootFinished);
        TestEnvironment env;
        buildDiary(env);
        const auto diary = snapshot(env.dataRoot());
        const QString backup = env.dataRoot() + QStringLiteral("_import_backup_1700000000000");
        QVERIFY(QDir().rename(env.dataRoot(), backup));
        // A root made by something else than the import (an empty start, say) must not cost the
        // diary in the backup.
        writeFile(QDir(env.dataRoot()).filePath(QStringLiteral("db/diary.db")), "");
        if (rootFinished) {
            // The marker is the one difference between the two rows; the database file is empty in
            // both, so the decision cannot come from its content.
            writeFile(QDir(env.dataRoot()).filePath(QStringLiteral(".import_finished")), "pkg");
        }

        // Without the marker the recovery reports false and does nothing, instead of throwing or
        // swapping the folders.
        QCOMPARE(DiaryMigrationService::recoverInterruptedImport(env.dataRoot()), rootFinished);
        if (rootFinished) {
            QVERIFY(!QFileInfo::exists(backup));
            // The marker is removed with the backup. If it stayed, it would later vouch for a
            // backup that belongs to another import.
            QVERIFY(!QFileInfo::exists(QDir(env.dataRoot()).filePath(QStringLiteral(".import_finished"))));
        } else {
            QCOMPARE(snapshot(backup), diary);
        }
        QVERIFY(QFileInfo::exists(QDir(env.dataRoot()).filePath(QStringLiteral("db/diary.db"))));
        // False in both rows: the finished import has been dealt with, and the undecided backup is
        // left alone again.
        QVERIFY(!DiaryMigrationService::recoverInterruptedImport(env.dataRoot()));
    }

    // The package's files would fit, but would not leave the reserve free (a twentieth of the
    // volume, at least 256 MB) that the diary and the system need to go on.
    void aPackageThatDoesNotLeaveTheReserveIsRefusedBeforeAnythingChanges()
    {
        TestEnvironment env;
        buildDiary(env);
        const auto before = snapshot(env.dataRoot());
        const QStorageInfo volume(env.documentsPath());
        QVERIFY(volume.isValid() && volume.bytesAvailable() > 0);
        // The twentieth takes over above 5 GB, where it exceeds 256 MB. On a volume of 100 GB the
        // reserve is 5 GB.
        const qint64 reserve = std::max<qint64>(qint64(256) * 1024 * 1024, volume.bytesTotal() / 20);
        if (volume.bytesAvailable() < reserve) {
            QSKIP("This volume is already fuller than the reserve.");
        }
        // Sparse: it takes no room here.
        const QString package = QDir(env.documentsPath()).filePath(QStringLiteral("pkg"));
        const QString big = QDir(package).filePath(QStringLiteral("media/active/images/big.jpg"));
        writeFile(big, "");
        QFile file(big);
        // Leaves half of the reserve. With 40 GB available and a reserve of 5 GB the file has 37.5
        // GB: it would fit, but 2.5 GB would remain where 5 GB must. A check that merely compared
        // the size with the free space would let it pass.
        QVERIFY(file.resize(volume.bytesAvailable() - reserve / 2));
        writeFile(
            QDir(package).filePath(QStringLiteral("manifest.json")),
            R"({"format_version": 1, "entries": [)"
            R"({"id": "a", "created_at": 1, "media": [{"id": "m1", "relative_path": "media/active/images/big.jpg"}]}]})");

        // Should the check let it through, the copy stops at 64 MB instead of filling the disk.
        const FileSizeLimit limit(qint64(64) * 1024 * 1024);
        DiaryDatabase open(env.documents(), env.clockPtr());
        LocalStorageService storage(env.documents());
        DiaryMigrationService service(env.documents(), env.clockPtr());
        try {
            service.importPackage(open, package, storage);
            QFAIL("the import should be refused");
        } catch (const AppException& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Not enough free space to import the package")) &&
                         error.message().contains(QStringLiteral("must stay free")),
                     qPrintable(error.message()));
        }
        QCOMPARE(snapshot(env.dataRoot()), before);
        // Neither a staging nor a snapshots folder appears, so the space is checked before the
        // first of them is made.
        QCOMPARE(QDir(env.documentsPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("pkg"), QStringLiteral("quenlow")}));
    }

    // The new diary is built beside the current one: in a read-only Documents folder the import
    // fails before it takes a snapshot of the current diary for nothing.
    void aReadOnlyDocumentsFolderFailsBeforeTheSnapshot()
    {
        TestEnvironment source;
        const QString package =
            exportSample(source, buildDiary(source), QDir(source.documentsPath()).filePath(QStringLiteral("out")));
        TestEnvironment env;
        buildDiary(env);
        const QString snapshots = QDir(env.documentsPath()).filePath(QStringLiteral("quenlow_snapshots"));
        // Made in advance, because it could not be created once Documents is read-only. A snapshot
        // taken too early would have a place to go and would be seen there.
        QVERIFY(QDir().mkpath(snapshots));
        const auto before = snapshot(env.dataRoot());
        DiaryDatabase open(env.documents(), env.clockPtr());
        LocalStorageService storage(env.documents());
        DiaryMigrationService service(env.documents(), env.clockPtr());
        {
            const ReadOnlyFolder readOnly(env.documentsPath());
            if (!readOnly.isActive()) {
                QSKIP("This machine cannot make a folder read-only.");
            }
            try {
                service.importPackage(open, package, storage);
                QFAIL("the import should fail");
            } catch (const AppException& error) {
                QVERIFY2(error.message().contains(QStringLiteral("read-only")), qPrintable(error.message()));
            }
        }
        // Closed before the comparison, so that the files are read while no database is open on
        // them.
        open.close();
        // Folders and hidden files count as well, so even a half-written snapshot would be
        // noticed.
        QVERIFY(QDir(snapshots).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        QCOMPARE(snapshot(env.dataRoot()), before);
    }

    // One file named by many rows (of many entries, and twice by one) comes in once: every row
    // gets a name of its own for the same bytes, so the package takes the room of one file.
    void aFileNamedByManyRowsIsCopiedOnce()
    {
        TestEnvironment env;
        const QString package = QDir(env.documentsPath()).filePath(QStringLiteral("pkg"));
        writeFile(QDir(package).filePath(QStringLiteral("media/active/images/one.jpg")), QByteArray(1 << 20, 'x'));
        // A relative link inside the package, so its target stays within the package and it is
        // accepted. It is a second name for the same file, which means that comparing the paths'
        // text would not find the duplicate.
        QVERIFY(QFile::link(QStringLiteral("one.jpg"),
                            QDir(package).filePath(QStringLiteral("media/active/images/alias.jpg"))));
        QByteArray entries;
        constexpr int entryCount = 60;
        for (int i = 0; i < entryCount; ++i) {
            // %1 is the comma between entries, empty for the first, and %2 the number in all the
            // other places. The first entry gets the id e1, the time 1 and the media m1 and n1,
            // one through the file and one through the link.
            entries += QStringLiteral(R"(%1{"id": "e%2", "created_at": %2, "media": [)"
                                      R"({"id": "m%2", "relative_path": "media/active/images/one.jpg"},)"
                                      R"({"id": "n%2", "relative_path": "media/active/images/alias.jpg"}]})")
                           .arg(i == 0 ? QString() : QStringLiteral(","))
                           .arg(i + 1)
                           .toUtf8();
        }
        writeFile(QDir(package).filePath(QStringLiteral("manifest.json")),
                  R"({"format_version": 1, "entries": [)" + entries + "]}");

        DiaryDatabase open(env.documents(), env.clockPtr());
        LocalStorageService storage(env.documents());
        DiaryMigrationService service(env.documents(), env.clockPtr());
        QCOMPARE(service.importPackage(open, package, storage).entryCount, entryCount);

        DiaryDatabase imported(env.documents(), env.clockPtr());
        // Paths and inodes are collected separately: the paths count the names, and the inodes
        // count the files that really exist behind them.
        QSet<QString> paths;
        QSet<quint64> inodes;
        for (const DiaryEntry& entry : imported.listEntries()) {
            for (const DiaryMedia& media : entry.media) {
                paths.insert(media.path);
                struct stat info {};
                QCOMPARE(::stat(QFile::encodeName(media.path).constData(), &info), 0);
                inodes.insert(quint64(info.st_ino));
                // Each name must give the full 1 MB, so a row cannot be satisfied by an empty
                // placeholder.
                QCOMPARE(QFileInfo(media.path).size(), qint64(1 << 20));
            }
        }
        // 60 entries with two rows each need 120 different paths, so that no two rows depend on
        // the same name.
        QCOMPARE(paths.size(), 2 * entryCount);
        // One inode for all 120 names means that they are hard links to a single file: 1 MB on
        // disk instead of 120.
        QCOMPARE(inodes.size(), 1);
    }

    // Some fields are read leniently, in contrast to ids, times and media, where a wrong type
    // refuses the manifest. Here a wrong or absent value is replaced by a default or dropped, and
    // the rest of the entry is kept.
    void manifestDefaultsForMoodsAndNulls()
    {
        TestEnvironment env;
        const QString package = QDir(env.documentsPath()).filePath(QStringLiteral("pkg"));
        writeFile(QDir(package).filePath(QStringLiteral("manifest.json")),
                  R"({"format_version": 1, "tag_library": ["#a", 3, null], "entries": [)"
                  R"({"id": "e", "title": null, "content": null, "mood": "custom_gone", "created_at": 1000,)"
                  R"( "tags": ["#x", 1], "ai_analysis": "not an object", "media": null},)"
                  R"({"id": "f", "created_at": 2000, "mood": null}]})");
        // Reads the manifest without importing it, so the defaults can be checked as parsed,
        // before a database has handled them.
        const MigrationManifest manifest = DiaryMigrationService::readManifest(package);
        // The manifest has no mood_library at all, and the built-in moods take its place.
        QCOMPARE(manifest.moodLibrary, DiaryMood::defaults());
        // The number and the null are left out one by one; they do not make the whole list
        // invalid.
        QCOMPARE(manifest.tagLibrary, QStringList{QStringLiteral("#a")});
        // The entry names a custom mood that the library does not contain. It falls back to
        // neutral, so the entry keeps a usable mood.
        QCOMPARE(manifest.entries[0].entry.mood.id, QStringLiteral("neutral"));
        QCOMPARE(manifest.entries[0].entry.tags, QStringList{QStringLiteral("#x")});
        QVERIFY(!manifest.entries[0].entry.aiAnalysis);
        QCOMPARE(manifest.entries[0].entry.title, QString());
        // A null mood ends in the same fallback as an unknown one.
        QCOMPARE(manifest.entries[1].entry.mood.id, QStringLiteral("neutral"));
    }
};

// Supplies a main function with a QCoreApplication and no GUI, so the tests run without a display.
// The generated moc file is included after it because the Q_OBJECT class is declared in a source
// file and not in a header.
QTEST_GUILESS_MAIN(TestMigrationService)
#include "tst_migration_service.moc"
