/*
 * Drives the built quenlow executable from outside, as a user at a terminal would, and judges it
 * by exit code, standard output, standard error and what is left on the disk. Each test works in
 * temporary home folders of its own; most first fill one in process through the database class,
 * which has to be closed again before a command opens the same diary. Exit code 0 means success, 1
 * a command that failed or a check that found problems, and 2 a wrong command line or a missing
 * --yes. Some tests also hold the data root lock themselves or keep a window process running, so
 * that a command meets another user of the same diary.
 */
#include "core/json/json.h"
#include "core/platform/clock.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root_lock.h"
#include "core/storage/local_storage_service.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/data/local/diary_media_files.h"
#include "support/file_size_limit.h"
#include "support/read_only_folder.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace testing;

namespace {

using Run = ProgramRun;

/// Runs the real quenlow executable with HOME (and so the Documents folder) in a given folder.
Run quenlow(const QString& home, const QStringList& arguments)
{
    // QStringLiteral builds its data at compile time, so QUENLOW_EXECUTABLE has to be a macro that
    // expands to a string literal.
    return runProgram(QStringLiteral(QUENLOW_EXECUTABLE), home, arguments);
}

/// The environment runProgram gives a program of the build, for one that runs beside the test.
QProcessEnvironment programEnvironment(const QString& home)
{
    // Starts from the test's own environment, so that PATH and library settings stay, and then
    // overrides what would lead the program to the real user's files or screen.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    // An inherited XDG_CONFIG_HOME would win over HOME for the settings folder, so changing HOME
    // alone is not enough.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral(".config")));
    // Without DISPLAY and with the offscreen platform a window can run on a machine that has no
    // screen, and it never shows up on one that has.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

/// Copies a folder tree file by file.
void copyTree(const QString& from, const QString& to)
{
    // Hidden is needed for names that begin with a dot. The walk yields files and not folders, so
    // an empty folder does not reach the copy.
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The path below the source is kept: with from = /a/quenlow, the file
        // /a/quenlow/db/diary.db lands at db/diary.db below the target. The target folders need
        // not exist yet; writeFile is relied on to make them.
        writeFile(QDir(to).filePath(QDir(from).relativeFilePath(file)), readFile(file));
    }
}

/// The listing without the absolute paths, which differ between data roots.
Json withoutPaths(Json entries)
{
    // The listing was passed by value, so these edits change a copy and the caller can go on
    // reading the real paths. The file name stays in, so a photo that is lost or renamed still
    // makes two listings differ.
    for (Json& entry : entries) {
        for (Json& media : entry["media"]) {
            const QString path = json::toString(media["path"]);
            media["path"] = json::fromString(QFileInfo(path).fileName());
        }
    }
    return entries;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills a table, and the slot of the same name without the ending runs once per row. The class
// has no fields, so tests share nothing but seedDiary, and their order does not matter.
class TestCommandLine final : public QObject {
    Q_OBJECT

private:
    // Writes three entries with one photo each: entry-0 and entry-1 live, entry-2 in the trash.
    // Many expected numbers below rest on this: 2 listed lines, 3 imported entries, 3 media files.
    // The database is a local object, so it is closed on return, before the caller starts a
    // command on the same home.
    void seedDiary(const QString& home, int contentBytes = 0)
    {
        // This has to be the Documents folder the executable finds when HOME is the same path, or
        // the commands would look at another diary.
        auto documents = std::make_shared<FixedDocumentsFolder>(QDir(home).filePath(QStringLiteral("Documents")));
        auto clock = std::make_shared<FakeClock>();
        LocalStorageService storage(documents);
        DiaryDatabase db(documents, clock);
        for (int i = 0; i < 3; ++i) {
            DiaryEntry entry;
            entry.id = QStringLiteral("entry-%1").arg(i);
            entry.title = QStringLiteral("Title %1 标题").arg(i);
            // The letter w takes one byte in UTF-8, so the text fills exactly contentBytes bytes
            // wherever it is written. With 0 the entry gets a short body.
            entry.content = contentBytes > 0 ? QString(contentBytes, u'w') : QStringLiteral("Body");
            entry.mood = DiaryMood::defaults().at(i);
            // The entries are one second apart, 1700000000000, 1700000001000 and 1700000002000, so
            // "newest first" has one right answer: entry-1 before entry-0 among the live ones.
            entry.createdAt = QDateTime::fromMSecsSinceEpoch(1700000000000 + i * 1000);
            entry.tags = {QStringLiteral("#t%1").arg(i)};
            if (i == 2) {
                entry.trashedAt = QDateTime::fromMSecsSinceEpoch(1700000100000);
            }
            // The second argument picks the trash folder for entry-2. A trashed entry whose photo
            // lay among the live ones would not be the consistent diary that the check tests start
            // from.
            const QString file = QDir(DiaryMediaFiles(storage).directoryFor(MediaType::image, i == 2))
                                     .filePath(QStringLiteral("p%1.jpg").arg(i));
            writeFile(file, QByteArray("photo ") + QByteArray::number(i));
            // The stored path is absolute and names this home. The test that copies a diary to
            // another home depends on that.
            entry.media = {DiaryMedia{QStringLiteral("m%1").arg(i), MediaType::image, file, std::nullopt,
                                      QDateTime::fromMSecsSinceEpoch(1700000000500)}};
            db.insertEntry(entry);
        }
    }

private Q_SLOTS:
    // Exports from one home and imports into a second, empty one, then compares both listings,
    // live and trash. The listings are compared as printed JSON, so a field lost on the way shows
    // up in the failure text.
    void packagesRoundTripBetweenDataRoots()
    {
        QTemporaryDir homeA;
        QTemporaryDir homeB;
        QTemporaryDir out;
        seedDiary(homeA.path());

        const Run listA = quenlow(homeA.path(), {QStringLiteral("list"), QStringLiteral("--json")});
        QCOMPARE(listA.exitCode, 0);
        const Json live = Json::parse(listA.out.toStdString());
        // entry-2 is in the trash and so stays out of the plain listing; it is the single entry
        // that --trash gives below.
        QCOMPARE(live.size(), size_t(2));
        QCOMPARE(json::toString(live[0]["id"]), QStringLiteral("entry-1"));
        QVERIFY(json::toString(live[0]["media"][0]["path"]).startsWith(homeA.path()));
        QVERIFY(!live[0]["media"][0].contains("relative_path"));
        const Run trashA =
            quenlow(homeA.path(), {QStringLiteral("list"), QStringLiteral("--trash"), QStringLiteral("--json")});
        QCOMPARE(Json::parse(trashA.out.toStdString()).size(), size_t(1));

        const Run exported = quenlow(homeA.path(), {QStringLiteral("export-package"), out.path()});
        QCOMPARE(exported.exitCode, 0);
        // The command prints the path of the package it made, followed by a newline that must go
        // before the path can be used.
        const QString package = exported.out.trimmed();
        QVERIFY(QFileInfo(QDir(package).filePath(QStringLiteral("manifest.json"))).isFile());

        // Without --yes the import must refuse with the usage code and leave the second home
        // without a database, not merely print a warning.
        const Run refused = quenlow(homeB.path(), {QStringLiteral("import-package"), package});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY(!QFileInfo::exists(QDir(homeB.path()).filePath(QStringLiteral("Documents/quenlow/db"))));

        const Run imported =
            quenlow(homeB.path(), {QStringLiteral("import-package"), package, QStringLiteral("--yes")});
        QCOMPARE(imported.exitCode, 0);
        // The count takes in the trash: two live entries and one trashed.
        QCOMPARE(imported.out, QStringLiteral("Imported 3 entries.\n"));

        const Run listB = quenlow(homeB.path(), {QStringLiteral("list"), QStringLiteral("--json")});
        // The homes differ, so the photo paths cannot be equal. Everything else, the order of the
        // entries included, has to be.
        QCOMPARE(json::dumpPretty(withoutPaths(Json::parse(listB.out.toStdString()))),
                 json::dumpPretty(withoutPaths(live)));
        const Run trashB =
            quenlow(homeB.path(), {QStringLiteral("list"), QStringLiteral("--trash"), QStringLiteral("--json")});
        QCOMPARE(json::dumpPretty(withoutPaths(Json::parse(trashB.out.toStdString()))),
                 json::dumpPretty(withoutPaths(Json::parse(trashA.out.toStdString()))));
    }

    // Each row gives the words typed after "search" and the ids expected, in order. Rows without
    // --trash must never bring up entry-2, although its title matches "title" too.
    void searchFindsEntries_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("ids");
        // Capital letters against the stored "Title" show that the search ignores case.
        QTest::newRow("a word, newest first") << QStringList{QStringLiteral("TITLE")}
                                              << QStringList{QStringLiteral("entry-1"), QStringLiteral("entry-0")};
        QTest::newRow("chinese, two characters")
            << QStringList{QStringLiteral("标题")} << QStringList{QStringLiteral("entry-1"), QStringLiteral("entry-0")};
        QTest::newRow("a tag") << QStringList{QStringLiteral("#t0")} << QStringList{QStringLiteral("entry-0")};
        // Separate words must all match: "title" fits both live entries, but only "Title 1 标题"
        // also has a 1, so entry-0 drops out.
        QTest::newRow("words as separate arguments")
            << QStringList{QStringLiteral("title"), QStringLiteral("1")} << QStringList{QStringLiteral("entry-1")};
        QTest::newRow("the trash apart") << QStringList{QStringLiteral("title"), QStringLiteral("--trash")}
                                         << QStringList{QStringLiteral("entry-2")};
        // Finding nothing is not a failure: the test still expects exit code 0, an empty JSON
        // array and no plain lines.
        QTest::newRow("nothing found") << QStringList{QStringLiteral("volcano")} << QStringList{};
    }

    void searchFindsEntries()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, ids);
        QTemporaryDir home;
        seedDiary(home.path());

        const Run found =
            quenlow(home.path(), QStringList{QStringLiteral("search"), QStringLiteral("--json")} + arguments);
        QCOMPARE(found.exitCode, 0);
        QStringList foundIds;
        for (const Json& entry : Json::parse(found.out.toStdString())) {
            foundIds.append(json::toString(entry["id"]));
        }
        // Comparing the lists, not sets of ids, checks the order of the results as well.
        QCOMPARE(foundIds, ids);

        // Without --json: one line per entry, with its id.
        const Run plain = quenlow(home.path(), QStringList{QStringLiteral("search")} + arguments);
        QCOMPARE(plain.exitCode, 0);
        // The output ends with a newline, which would give one empty piece too many; skipping
        // empty parts also makes no output count as zero lines.
        const QStringList lines = plain.out.split(u'\n', Qt::SkipEmptyParts);
        // This has to come before the loop: QCOMPARE leaves the test when the sizes differ, so
        // lines.at(index) cannot run past the end.
        QCOMPARE(lines.size(), ids.size());
        for (qsizetype index = 0; index < ids.size(); ++index) {
            QVERIFY2(lines.at(index).contains(ids.at(index)), qPrintable(lines.at(index)));
        }
    }

    void exportsOneEntryInChinese()
    {
        QTemporaryDir home;
        QTemporaryDir out;
        seedDiary(home.path());
        const Run run = quenlow(home.path(), {QStringLiteral("export-entry"), QStringLiteral("entry-0"), out.path(),
                                              QStringLiteral("--language"), QStringLiteral("chinese")});
        QCOMPARE(run.exitCode, 0);
        const QString folder = run.out.trimmed();
        // The folder name ends with the entry's title, its spaces turned into underscores: "Title
        // 0 标题" becomes "Title_0_标题". What stands before it is left open here.
        QVERIFY(QFileInfo(folder).fileName().endsWith(QStringLiteral("_Title_0_标题")));
        // entry-0 has the first default mood. Both the label and the mood's name must be Chinese,
        // which shows that --language reaches the text file and not just the program's messages.
        QVERIFY(QString::fromUtf8(readFile(QDir(folder).filePath(QStringLiteral("entry.txt"))))
                    .contains(QStringLiteral("心情: 😄 开心")));
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("media/images/p0.jpg"))), QByteArray("photo 0"));
    }

    // A disk that fills up while an export writes: the command fails with the system's reason,
    // and nothing it leaves behind is an empty or cut file.
    void exportsOnAFullDiskFail_data()
    {
        // The rows leave out the target folder, because it is a temporary one that exists only
        // while the test runs; the test appends it as the last argument.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("export-entry") << QStringList{QStringLiteral("export-entry"), QStringLiteral("entry-0")};
        QTest::newRow("export-package") << QStringList{QStringLiteral("export-package")};
    }

    void exportsOnAFullDiskFail()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir home;
        QTemporaryDir out;
        // Entries whose text does not fit in what is left of the disk.
        seedDiary(home.path(), 100000);
        // Declared outside the block so that the result outlives the limit. The checks below then
        // run with the limit lifted.
        Run run;
        {
            // Enough for the lock file and the database's journal, too little for the Markdown
            // file or the manifest that hold an entry's text.
            FileSizeLimit nearlyFull(64 * 1024);
            if (!nearlyFull.isActive()) {
                QSKIP("This machine does not allow a file size limit.");
            }
            // The diary was seeded before the limit began, since its three bodies of 100000 bytes
            // could not be written under it. The limit is 65536 bytes, so already one entry's text
            // is too long for it.
            run = quenlow(home.path(), arguments << out.path());
        }
        QCOMPARE(run.exitCode, 1);
        // The newline in front says that the message begins a line but is not the first thing on
        // standard error.
        QVERIFY2(run.err.contains(QStringLiteral("\nException: Cannot write file, path = '")), qPrintable(run.err));
        // This is the system's own text for a write past a file size limit, so the reason must be
        // passed on and not replaced by a general message.
        QVERIFY2(run.err.contains(QStringLiteral("File too large")), qPrintable(run.err));
        // On success the exports print the path they made. A failed one must not name a path a
        // script could pick up.
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
        // Hidden names are listed too, so a leftover temporary file that starts with a dot would
        // be found as well.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // Titles, ids and command names can hold terminal control sequences. This test puts them into
    // the listing and into two error messages and expects replacement characters, while the JSON
    // output must keep the title unchanged.
    void controlCharactersArePrintedAsPlainText()
    {
        QTemporaryDir home;
        {
            // The block closes the database before the first command opens it. seedDiary is not
            // used, because the title has to be this one.
            auto documents =
                std::make_shared<FixedDocumentsFolder>(QDir(home.path()).filePath(QStringLiteral("Documents")));
            DiaryDatabase db(documents, std::make_shared<FakeClock>());
            DiaryEntry entry;
            entry.id = QStringLiteral("evil");
            // Sets the terminal's title, clears the screen and forges a second line.
            entry.title = QStringLiteral("\x1b]0;owned\x07\x1b[2Jfine\n2026-01-01  forged  \u0085x\ty");
            entry.mood = DiaryMood::defaults().at(0);
            entry.createdAt = QDateTime::fromMSecsSinceEpoch(1700000000000);
            db.insertEntry(entry);
        }
        const Run list = quenlow(home.path(), {QStringLiteral("list")});
        QCOMPARE(list.exitCode, 0);
        // The line feed inside the title must not start a second line, or one entry could pass for
        // two.
        QCOMPARE(list.out.count(u'\n'), 1);
        // Each escape, the bell and U+0085 turn into one replacement character, and the line feed
        // and the tab into a space. "\x07\x1b[2J" therefore shows as two replacement characters
        // followed by "[2J".
        QVERIFY2(list.out.trimmed().endsWith(QStringLiteral("�]0;owned��[2Jfine 2026-01-01  forged  �x y")),
                 qPrintable(list.out));
        // JSON keeps the title exactly, escaped by the JSON writer.
        const Run json = quenlow(home.path(), {QStringLiteral("list"), QStringLiteral("--json")});
        QCOMPARE(json::toString(Json::parse(json.out.toStdString())[0]["title"]),
                 QStringLiteral("\x1b]0;owned\x07\x1b[2Jfine\n2026-01-01  forged  \u0085x\ty"));

        // An id that is not found is repeated in the error message, so it needs the same treatment
        // as a title. The home folder merely fills the place of the target folder.
        const Run missing =
            quenlow(home.path(), {QStringLiteral("export-entry"), QStringLiteral("\x1b[31mred"), home.path()});
        QCOMPARE(missing.exitCode, 1);
        QCOMPARE(missing.err, QStringLiteral("Exception: No entry with the id �[31mred\n"));
        const Run unknown = quenlow(home.path(), {QStringLiteral("frob\x1b[2J")});
        QCOMPARE(unknown.exitCode, 2);
        QVERIFY2(unknown.err.startsWith(QStringLiteral("quenlow: unknown command: frob�[2J\n")),
                 qPrintable(unknown.err));
    }

    // A manifest with 200000 nested arrays must end in an ordinary parse error, with exit code 1,
    // and leave the existing diary as it was.
    void aDeeplyNestedManifestFailsWithAMessage()
    {
        // This manifest used to end the import with a segmentation fault.
        QTemporaryDir home;
        seedDiary(home.path());
        const QString package = QDir(home.path()).filePath(QStringLiteral("pkg"));
        // The text before the brackets is 19 bytes long, so the first [ is byte 20 and byte 83 is
        // the 64th. With the object around them that is level 65, where the parser is expected to
        // give up, long before the nesting ends.
        writeFile(QDir(package).filePath(QStringLiteral("manifest.json")),
                  R"({"format_version": )" + QByteArray(200000, '[') + QByteArray(200000, ']') + R"(, "entries": []})");
        const Run run = quenlow(home.path(), {QStringLiteral("import-package"), package, QStringLiteral("--yes")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(
            run.err.startsWith(QStringLiteral("Exception: [json.exception.parse_error.101] parse error at byte 83: ")),
            qPrintable(run.err));
        // The two live entries are still listed, so the failed import has not replaced the diary.
        QCOMPARE(quenlow(home.path(), {QStringLiteral("list")}).out.count(u'\n'), 2);
    }

    // Sets up an import that stopped after moving the old diary aside, and then keeps the program
    // from moving it back. Both the command line and the window must stop with the same message
    // and not start a new diary. Once the folder can be written again, the next command puts the
    // diary back by itself.
    void anInterruptedImportThatCannotBePutBackStopsEveryCommand()
    {
        QTemporaryDir home;
        seedDiary(home.path());
        const QString documents = QDir(home.path()).filePath(QStringLiteral("Documents"));
        const QString root = QDir(documents).filePath(QStringLiteral("quenlow"));
        // The program knows a set-aside diary by its name: the data root's own path, this ending
        // and a number. It lies beside the root, not in it.
        const QString backup = root + QStringLiteral("_import_backup_1700000000000");
        QVERIFY(QDir().rename(root, backup));
        {
            // Renaming a folder needs write permission on the folder that holds it, so a read-only
            // Documents folder blocks the way back. The permission returns at the end of the
            // block.
            ReadOnlyFolder readOnly(documents);
            if (!readOnly.isActive()) {
                QSKIP("This machine cannot make a folder read-only.");
            }
            const Run run = quenlow(home.path(), {QStringLiteral("list")});
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.startsWith(QStringLiteral("Exception: An interrupted import could not put the previous "
                                                       "diary back")),
                     qPrintable(run.err));
            // The message has to name the backup, since that is where the user's diary now is.
            QVERIFY2(run.err.contains(backup), qPrintable(run.err));
            QVERIFY(run.out.isEmpty());
            QVERIFY(QFileInfo::exists(QDir(backup).filePath(QStringLiteral("db/diary.db"))));

            // The window stops at its error screen with the same text.
            QProcess window;
            window.setProcessEnvironment(programEnvironment(home.path()));
            // Started without arguments the program opens its window. It keeps running, so it is
            // started beside the test and not through the helper, which waits for an exit code.
            window.start(QStringLiteral(QUENLOW_EXECUTABLE), {});
            QVERIFY(window.waitForStarted());
            QByteArray said;
            // The condition is evaluated again and again for up to 20 seconds, and each read hands
            // over only the new bytes. Collecting them in said lets a message that arrives in
            // pieces still match.
            QTRY_VERIFY2_WITH_TIMEOUT((said += window.readAllStandardError()).contains(run.err.toUtf8()),
                                      said.constData(), 20000);
            window.kill();
            // Waiting makes sure the process is gone before its effect on the disk is checked and
            // before the next command runs.
            window.waitForFinished();
            QVERIFY(QFileInfo::exists(QDir(backup).filePath(QStringLiteral("db/diary.db"))));
            // An empty data root made by the window would stand in the way of the diary that has
            // to come back under that name.
            QVERIFY(!QFileInfo::exists(root));
        }
        const Run run = quenlow(home.path(), {QStringLiteral("list")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.count(u'\n'), 2);
        // The backup is gone because it was renamed back, not copied: the diary exists once.
        QVERIFY(!QFileInfo::exists(backup));
    }

    // Takes one diary through a check without findings, a check with one stray file, a repair and
    // a last check. The stray file must be moved and not deleted.
    void checkReportsAndRepairs()
    {
        QTemporaryDir home;
        seedDiary(home.path());
        const QString root = QDir(home.path()).filePath(QStringLiteral("Documents/quenlow"));
        Run run = quenlow(home.path(), {QStringLiteral("check")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.endsWith(QStringLiteral("No problems found.\n")), qPrintable(run.out));

        const QString stray = QDir(root).filePath(QStringLiteral("user_data/trash/images/stray.jpg"));
        writeFile(stray, "stray");
        run = quenlow(home.path(), {QStringLiteral("check"), QStringLiteral("--json")});
        // A check that finds something ends with 1 although the command itself worked, so scripts
        // can tell from the exit code alone.
        QCOMPARE(run.exitCode, 1);
        // This parse returns an empty optional for bad input, where Json::parse would throw. A bad
        // report then fails the next line and shows the output.
        const std::optional<Json> report = json::parse(run.out);
        QVERIFY2(report && report->is_object(), qPrintable(run.out));
        QCOMPARE((*report)["clean"].get<bool>(), false);
        // The check counts the trashed entry too; the snapshot list further down counts only live
        // ones.
        QCOMPARE((*report)["entry_count"].get<int>(), 3);
        QCOMPARE((*report)["problems"].size(), size_t(1));
        QCOMPARE(json::toString((*report)["problems"][0]["kind"]), QStringLiteral("unreferenced_file"));
        QCOMPARE(json::toString((*report)["problems"][0]["path"]), stray);

        run = quenlow(home.path(), {QStringLiteral("check"), QStringLiteral("--repair")});
        QCOMPARE(run.exitCode, 0);
        // The file keeps its path relative to the data root below lost_and_found, which shows
        // where it came from.
        const QString kept = QDir(root).filePath(QStringLiteral("lost_and_found/user_data/trash/images/stray.jpg"));
        QVERIFY2(run.out.contains(QStringLiteral("moved: %1 -> %2").arg(stray, kept)), qPrintable(run.out));
        QCOMPARE(readFile(kept), QByteArray("stray"));
        // The moved file still lies inside the data root, so this also shows that the check does
        // not report what is in lost_and_found.
        QCOMPARE(quenlow(home.path(), {QStringLiteral("check")}).exitCode, 0);
        QVERIFY(
            quenlow(home.path(), {QStringLiteral("--help")}).out.contains(QStringLiteral("check [--json] [--repair]")));
    }

    void aSnapshotBringsBackADamagedDiary()
    {
        QTemporaryDir home;
        seedDiary(home.path());
        const QString root = QDir(home.path()).filePath(QStringLiteral("Documents/quenlow"));
        const Run taken = quenlow(home.path(), {QStringLiteral("snapshot")});
        QCOMPARE(taken.exitCode, 0);
        // The first word of the output is the snapshot's name, which the later commands take as
        // their argument.
        const QString name = taken.out.section(u' ', 0, 0);
        // Entries in the trash are counted apart, but their photos are included: two live and one
        // trashed make 3 media files.
        QVERIFY2(taken.out.contains(QStringLiteral("manual  2 entries, 1 in the trash, 3 media files (hard links)")),
                 qPrintable(taken.out));
        const std::optional<Json> listed =
            json::parse(quenlow(home.path(), {QStringLiteral("snapshots"), QStringLiteral("--json")}).out);
        QVERIFY(listed && listed->is_object());
        QCOMPARE((*listed)["snapshots"].size(), size_t(1));
        QCOMPARE(json::toString((*listed)["snapshots"][0]["name"]), name);
        QCOMPARE((*listed)["snapshots"][0]["entry_count"].get<int>(), 2);
        QCOMPARE((*listed)["snapshots"][0]["restorable"].get<bool>(), true);
        QCOMPARE(json::toString((*listed)["snapshots"][0]["media"]), QStringLiteral("hard_links"));

        // Damaged bytes where the database was: every command that reads the diary fails.
        QFile database(QDir(root).filePath(QStringLiteral("db/diary.db")));
        // ReadWrite opens the file without cutting it, so the write replaces the first 100 bytes
        // and leaves the rest. SQLite then no longer takes it for a database.
        QVERIFY(database.open(QIODevice::ReadWrite));
        database.write(QByteArray(100, '\xff'));
        database.close();
        const Run broken = quenlow(home.path(), {QStringLiteral("list")});
        QCOMPARE(broken.exitCode, 1);
        QVERIFY2(broken.err.contains(QStringLiteral("file is not a database")), qPrintable(broken.err));

        // Restoring replaces the diary and so needs --yes; without it the damaged diary must stay
        // and the usage code comes back.
        QCOMPARE(quenlow(home.path(), {QStringLiteral("restore-snapshot"), name}).exitCode, 2);
        const Run restored = quenlow(home.path(), {QStringLiteral("restore-snapshot"), name, QStringLiteral("--yes")});
        QCOMPARE(restored.exitCode, 0);
        QVERIFY2(restored.out.startsWith(QStringLiteral("Restored %1 (2 entries).\n").arg(name)),
                 qPrintable(restored.out));
        const Json live =
            Json::parse(quenlow(home.path(), {QStringLiteral("list"), QStringLiteral("--json")}).out.toStdString());
        QCOMPARE(live.size(), size_t(2));
        // live[0] is entry-1, the newest, so its photo holds "photo 1". Reading it through the
        // listed path shows that the restored entry points to a file that is there.
        QCOMPARE(readFile(json::toString(live[0]["media"][0]["path"])), QByteArray("photo 1"));
        const Run checked = quenlow(home.path(), {QStringLiteral("check")});
        QVERIFY2(checked.exitCode == 0, qPrintable(checked.out));

        // The damaged diary was kept too, but is never offered back.
        const Run after = quenlow(home.path(), {QStringLiteral("snapshots")});
        QVERIFY2(after.out.contains(QStringLiteral("pre_restore")) &&
                     after.out.contains(QStringLiteral("damaged, cannot be restored")),
                 qPrintable(after.out));
    }

    // Covers both ways a private data root comes about: one that already exists with looser
    // permissions, and one the command makes itself.
    void theDataRootIsPrivate_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("an existing root is tightened") << true;
        QTest::newRow("a new root is made private") << false;
    }

    void theDataRootIsPrivate()
    {
        QFETCH(bool, existing);
        QTemporaryDir home;
        const QString root = QDir(home.path()).filePath(QStringLiteral("Documents/quenlow"));
        if (existing) {
            // Written by this test with the usual mask: folders 0755, files 0644.
            seedDiary(home.path());
            // Makes sure the diary can be read by others beforehand; otherwise the checks below
            // could pass without the program having changed anything.
            QVERIFY(QFileInfo(QDir(root).filePath(QStringLiteral("db/diary.db"))).permissions() & QFile::ReadOther);
        }
        // Even a reading command tightens an existing root, and it creates a new one where there
        // is none.
        QCOMPARE(quenlow(home.path(), {QStringLiteral("list")}).exitCode, 0);
        QVERIFY(QFileInfo::exists(QDir(root).filePath(QStringLiteral("db/diary.db"))));

        // Together these are the bits 077. A folder with 0755 leaves 055 and fails, one with 0700
        // leaves nothing.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther;
        // The walk below starts with what is inside the root, so the root needs a check of its
        // own.
        QVERIFY(!(QFileInfo(root).permissions() & others));
        int checked = 0;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo item(it.next());
            QVERIFY2(!(item.permissions() & others), qPrintable(item.filePath()));
            // Files must not be executable even for the owner. Giving everything the mode a folder
            // needs would pass the check above and fail here.
            QVERIFY2(item.isDir() || !(item.permissions() & QFile::ExeOwner), qPrintable(item.filePath()));
            ++checked;
        }
        // A lower bound, so that the loop cannot pass by finding nothing. A new root has at least
        // the db folder and the database in it.
        QVERIFY(checked >= (existing ? 8 : 2));
    }

    // Follows the lock through its life: let go by a command that ends, held by a running window,
    // denied to writers and to a second window, and taken over once its holder has been killed.
    void oneQuenlowWritesAtATime()
    {
        QTemporaryDir home;
        seedDiary(home.path());
        const QString documents = QDir(home.path()).filePath(QStringLiteral("Documents"));
        // The lock lies beside the data root, not in it, so it stays in place while an import
        // swaps the root for another folder.
        const QString lockFile = QDir(documents).filePath(QStringLiteral("quenlow.lock"));
        const QString package = QDir(home.path()).filePath(QStringLiteral("pkg"));
        const Run exported = quenlow(home.path(), {QStringLiteral("export-package"), package});
        QCOMPARE(exported.exitCode, 0);
        QVERIFY(!QFileInfo::exists(lockFile)); // a command lets go of it when it ends

        // The window runs (offscreen) and holds the lock.
        QProcess window;
        window.setProcessEnvironment(programEnvironment(home.path()));
        window.start(QStringLiteral(QUENLOW_EXECUTABLE), {});
        QVERIFY(window.waitForStarted());
        // The window takes a moment to start. Running a command before the lock file appears would
        // find the lock free.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lockFile), 20000);

        // Writing commands are refused; reading ones run beside it.
        Run run =
            quenlow(home.path(), {QStringLiteral("import-package"), exported.out.trimmed(), QStringLiteral("--yes")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Close quenlow first")), qPrintable(run.err));
        // A plain check is refused too, even without --repair. The seeded diary has no problems,
        // so the 1 does not come from a finding.
        QCOMPARE(quenlow(home.path(), {QStringLiteral("check")}).exitCode, 1);
        run = quenlow(home.path(), {QStringLiteral("list")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.count(u'\n'), 2);

        // A second window says the app is running and opens no diary.
        QProcess second;
        second.setProcessEnvironment(programEnvironment(home.path()));
        second.start(QStringLiteral(QUENLOW_EXECUTABLE), {});
        QVERIFY(second.waitForStarted());
        QByteArray said;
        // As with the first window, the output is gathered over repeated reads. The second window
        // stays open with its message, so it has to be killed.
        QTRY_VERIFY2_WITH_TIMEOUT((said += second.readAllStandardError()).contains("quenlow is already running"),
                                  said.constData(), 20000);
        second.kill();
        second.waitForFinished();

        // The window dies without letting go: its lock is taken over.
        window.kill();
        // The dead process has to be collected first: while it still counts as running, its lock
        // would be respected and the import refused.
        QVERIFY(window.waitForFinished());
        // A killed process cannot remove its lock file, so the file alone does not prove a holder;
        // the import below must succeed in spite of it.
        QVERIFY(QFileInfo::exists(lockFile));
        run = quenlow(home.path(), {QStringLiteral("import-package"), exported.out.trimmed(), QStringLiteral("--yes")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("Imported 3 entries.\n"));
    }

    // A leftover staging folder may be removed only when no import is running, and the lock is
    // what tells the two cases apart. The same command meets the same folder first with the lock
    // held and then with it free.
    void aCommandDuringAnImportLeavesItsStagingAlone()
    {
        QTemporaryDir home;
        seedDiary(home.path());
        const QString root = QDir(home.path()).filePath(QStringLiteral("Documents/quenlow"));
        const QString staging = root + QStringLiteral("_import_staging_1700000000000");
        writeFile(QDir(staging).filePath(QStringLiteral("user_data/diary/images/copied.jpg")), "being written");

        // An import runs in another process (this test, here): it holds the lock while it fills
        // its staging folder.
        auto importer = std::make_unique<DataRootLock>(root);
        QCOMPARE(importer->tryLock(), DataRootLock::Result::acquired);

        const Run run = quenlow(home.path(), {QStringLiteral("list")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(readFile(QDir(staging).filePath(QStringLiteral("user_data/diary/images/copied.jpg"))),
                 QByteArray("being written"));
        importer.reset();

        // With nobody importing any more, the next command clears the leftover away.
        QCOMPARE(quenlow(home.path(), {QStringLiteral("list")}).exitCode, 0);
        QVERIFY(!QFileInfo::exists(staging));
    }

    // A diary copied to another home (the paths stored in it name the old one) opens with every
    // file in place: listed below the new root, and the check finds nothing to repair.
    void aDiaryCopiedToAnotherHomeKeepsItsFiles()
    {
        QTemporaryDir oldHome;
        QTemporaryDir newHome;
        seedDiary(oldHome.path());
        const QString oldRoot = QDir(oldHome.path()).filePath(QStringLiteral("Documents/quenlow"));
        const QString newRoot = QDir(newHome.path()).filePath(QStringLiteral("Documents/quenlow"));
        copyTree(oldRoot, newRoot);
        // With the old home's files gone, a path that still led there would fail the check instead
        // of quietly finding the old photo.
        QVERIFY(QDir(oldRoot).removeRecursively());

        Run run = quenlow(newHome.path(), {QStringLiteral("check")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.endsWith(QStringLiteral("No problems found.\n")), qPrintable(run.out));
        run = quenlow(newHome.path(), {QStringLiteral("list"), QStringLiteral("--json")});
        QCOMPARE(run.exitCode, 0);
        const std::optional<Json> listed = json::parse(run.out);
        QVERIFY(listed && listed->is_array() && listed->size() == 2);
        for (const Json& entry : *listed) {
            for (const Json& media : entry["media"]) {
                const QString path = json::toString(media["path"]);
                // The slash keeps out neighbours whose names merely begin alike, such as
                // quenlow_import_backup_1700000000000.
                QVERIFY2(path.startsWith(newRoot + u'/'), qPrintable(path));
                QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
            }
        }
        run = quenlow(newHome.path(), {QStringLiteral("check"), QStringLiteral("--repair")});
        QCOMPARE(run.exitCode, 0);
        // Repair moves files it cannot place into lost_and_found, so the missing folder shows that
        // no photo was taken for a stray.
        QVERIFY(!QFileInfo::exists(QDir(newRoot).filePath(QStringLiteral("lost_and_found"))));
    }

    // The swap of an import set the data root aside: a command that runs beside it (reading,
    // while the importer holds the lock) must not make a new, empty diary in its place.
    void aCommandNeverCreatesADiaryWhereOneIsBeingReplaced()
    {
        QTemporaryDir home;
        seedDiary(home.path());
        const QString root = QDir(home.path()).filePath(QStringLiteral("Documents/quenlow"));
        auto importer = std::make_unique<DataRootLock>(root);
        // The lock has to be held before the rename. With it free, the command would take the
        // backup for an interrupted import and put it back, which is another test's case.
        QCOMPARE(importer->tryLock(), DataRootLock::Result::acquired);
        const QString backup = root + QStringLiteral("_import_backup_1700000000000");
        QVERIFY(QDir().rename(root, backup));

        // One command that only reads and one that takes a snapshot: neither may create the root,
        // and the root is looked for after each.
        for (const QString& command : {QStringLiteral("list"), QStringLiteral("snapshot")}) {
            const Run run = quenlow(home.path(), {command});
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(QStringLiteral("is being replaced")), qPrintable(run.err));
            QVERIFY2(!QFileInfo::exists(root), qPrintable(command));
        }
        // The swap goes on and ends as it would.
        QVERIFY(QDir().rename(backup, root));
        importer.reset();
        const Run run = quenlow(home.path(), {QStringLiteral("list")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.count(u'\n'), 2);
    }

    // A diary whose database went missing or was emptied still has its photos: it is neither
    // listed as empty nor "repaired" by moving every photo away, and no empty database is made.
    void aDiaryWithoutItsDatabaseIsNeverReadAsEmpty_data()
    {
        // With emptied false the database is deleted, with true it is cut to zero bytes. The
        // message must tell the two apart, "is missing" or "is empty".
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("emptied");
        QTest::addColumn<QString>("said");
        QTest::newRow("list, deleted") << QStringList{QStringLiteral("list")} << false
                                       << QStringLiteral("is missing, but the diary's media files are there");
        QTest::newRow("list, emptied") << QStringList{QStringLiteral("list")} << true
                                       << QStringLiteral("is empty, but the diary's media files are there");
        QTest::newRow("search") << QStringList{QStringLiteral("search"), QStringLiteral("Title")} << false
                                << QStringLiteral("is missing");
        QTest::newRow("export-package") << QStringList{QStringLiteral("export-package"), QStringLiteral("/tmp")} << true
                                        << QStringLiteral("is empty");
        QTest::newRow("check") << QStringList{QStringLiteral("check")} << false << QStringLiteral("is missing");
        QTest::newRow("check --repair") << QStringList{QStringLiteral("check"), QStringLiteral("--repair")} << true
                                        << QStringLiteral("is empty");
    }

    void aDiaryWithoutItsDatabaseIsNeverReadAsEmpty()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, emptied);
        QFETCH(QString, said);
        QTemporaryDir home;
        seedDiary(home.path());
        const QDir root(QDir(home.path()).filePath(QStringLiteral("Documents/quenlow")));
        const QString database = root.filePath(QStringLiteral("db/diary.db"));
        if (emptied) {
            QFile file(database);
            QVERIFY(file.resize(0));
        } else {
            QVERIFY(QFile::remove(database));
        }
        const Run run = quenlow(home.path(), arguments);
        QCOMPARE(run.exitCode, 1);
        // The rows do not say which stream carries the message, so both are searched.
        QVERIFY2(QString(run.err + run.out).contains(said), qPrintable(run.err + run.out));
        // The state must be as the test left it: a deleted database is still absent and an emptied
        // one still there.
        QCOMPARE(QFileInfo::exists(database), emptied);
        // QFileInfo gives 0 for a file that does not exist as well, so this one line covers both
        // kinds of row.
        QCOMPARE(QFileInfo(database).size(), 0);
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("lost_and_found"))));
        QCOMPARE(readFile(root.filePath(QStringLiteral("user_data/diary/images/p0.jpg"))), QByteArray("photo 0"));
    }

    // Runs an import under strace and collects the path of each successful flush, then walks the
    // new data root and demands that each file and folder of its media is among them. This way a
    // copy added without a flush is noticed, which the result on the disk alone could not show.
    void anImportFlushesEveryCopyAndFolderToTheDisk()
    {
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty()) {
            QSKIP("strace is not installed.");
        }
        QTemporaryDir source;
        seedDiary(source.path());
        const Run exported = quenlow(
            source.path(), {QStringLiteral("export-package"), QDir(source.path()).filePath(QStringLiteral("out"))});
        QCOMPARE(exported.exitCode, 0);

        // Every flush the import asks of the system, with the path of what it flushed.
        QTemporaryDir home;
        const QString log = QDir(home.path()).filePath(QStringLiteral("flushes.log"));
        // In a sanitizer build the leak check at exit attaches to the process with ptrace, which
        // a process traced by strace refuses, and so fails the run; the other tests check the
        // import for leaks.
        const QString noLeakCheck = QStringLiteral("ASAN_OPTIONS=") + QString::fromLocal8Bit(qgetenv("ASAN_OPTIONS")) +
                                    QStringLiteral(":detect_leaks=0");
        // With -f threads and child processes are followed, -y prints the path behind each
        // descriptor, and -E sets the variable for the traced program alone. strace passes on that
        // program's exit code, so the check below is about the import.
        const Run run = runProgram(strace, home.path(),
                                   {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-y"),
                                    QStringLiteral("-e"), QStringLiteral("trace=fsync,fdatasync"), QStringLiteral("-o"),
                                    log, QStringLiteral("-E"), noLeakCheck, QStringLiteral(QUENLOW_EXECUTABLE),
                                    QStringLiteral("import-package"), exported.out.trimmed(), QStringLiteral("--yes")});
        QCOMPARE(run.exitCode, 0);
        QSet<QString> flushed;
        // A line such as fsync(12</x/quenlow_import_staging_17/db>) = 0 gives the path between the
        // angle brackets. Calls that return anything but 0 do not match and so do not count as
        // flushed.
        static const QRegularExpression call(QStringLiteral(R"(f(?:data)?sync\(\d+<([^>]*)>\) = 0)"));
        for (const QString& line : QString::fromUtf8(readFile(log)).split(u'\n')) {
            const QRegularExpressionMatch match = call.match(line);
            if (match.hasMatch()) {
                // The new root was built under a staging name.
                flushed.insert(match.captured(1).replace(
                    QRegularExpression(QStringLiteral("quenlow_import_staging_\\d+")), QStringLiteral("quenlow")));
            }
        }

        const QString documents = QDir(home.path()).filePath(QStringLiteral("Documents"));
        const QString root = QDir(documents).filePath(QStringLiteral("quenlow"));
        // Documents is in the list because the rename that puts the new root in place is recorded
        // there; without that flush the swap itself could be lost. The two folders below user_data
        // turn up again in the walk and are then simply looked for twice.
        QStringList expected{documents,
                             root,
                             QDir(root).filePath(QStringLiteral("db")),
                             QDir(root).filePath(QStringLiteral("user_data")),
                             QDir(root).filePath(QStringLiteral("user_data/diary")),
                             QDir(root).filePath(QStringLiteral("user_data/trash"))};
        int files = 0;
        QDirIterator it(QDir(root).filePath(QStringLiteral("user_data")),
                        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            expected.append(path);
            files += QFileInfo(path).isFile() ? 1 : 0;
        }
        // Three photos were imported. Without this count an empty user_data would leave nothing to
        // look for and pass.
        QCOMPARE(files, 3);
        for (const QString& path : std::as_const(expected)) {
            QVERIFY2(flushed.contains(path), qPrintable(path));
        }
    }

    // The rows keep two kinds of failure apart: 1 with a message that begins "Exception:" when a
    // valid command could not do its work, and 2 with one that begins "quenlow:" when the command
    // line itself is wrong.
    void failuresAndUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stderrStart");
        QTest::newRow("missing package") << QStringList{QStringLiteral("import-package"),
                                                        QStringLiteral("/no/such/pkg"), QStringLiteral("--yes")}
                                         << 1
                                         << QStringLiteral("Exception: Migration package does not exist: /no/such/pkg");
        QTest::newRow("unknown entry") << QStringList{QStringLiteral("export-entry"), QStringLiteral("nope"),
                                                      QStringLiteral("/tmp")}
                                       << 1 << QStringLiteral("Exception: No entry with the id nope");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")} << 2
                                         << QStringLiteral("quenlow: unknown command");
        QTest::newRow("bad option") << QStringList{QStringLiteral("list"), QStringLiteral("--everything")} << 2
                                    << QStringLiteral("quenlow: unknown option");
        // The language is judged before the entry is looked up: there is no entry "a" here, yet
        // the code is 2 and not 1.
        QTest::newRow("bad language") << QStringList{QStringLiteral("export-entry"), QStringLiteral("a"),
                                                     QStringLiteral("b"), QStringLiteral("--language"),
                                                     QStringLiteral("klingon")}
                                      << 2 << QStringLiteral("quenlow: --language");
        QTest::newRow("check with an argument") << QStringList{QStringLiteral("check"), QStringLiteral("x")} << 2
                                                << QStringLiteral("quenlow: check takes no arguments");
        // --repair is a real option, but of another command, so the message has to name the
        // command it does not fit.
        QTest::newRow("repair for list") << QStringList{QStringLiteral("list"), QStringLiteral("--repair")} << 2
                                         << QStringLiteral("quenlow: unknown option for list: --repair");
        QTest::newRow("restore without a name")
            << QStringList{QStringLiteral("restore-snapshot"), QStringLiteral("--yes")} << 2
            << QStringLiteral("quenlow: restore-snapshot needs exactly one NAME");
        QTest::newRow("unknown snapshot")
            << QStringList{QStringLiteral("restore-snapshot"), QStringLiteral("2020-01-01T00-00-00"),
                           QStringLiteral("--yes")}
            << 1 << QStringLiteral("Exception: There is no snapshot named '2020-01-01T00-00-00'.");
        // Unlike list, which makes a new diary where there is none, snapshot must fail when there
        // is nothing to take.
        QTest::newRow("snapshot of no diary")
            << QStringList{QStringLiteral("snapshot")} << 1 << QStringLiteral("Exception: There is no diary database");
        QTest::newRow("search without a query")
            << QStringList{QStringLiteral("search")} << 2 << QStringLiteral("quenlow: search needs a QUERY");
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0 << QString();
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QString();
    }

    void failuresAndUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, stderrStart);
        QTemporaryDir home;
        // The home is left empty on purpose: none of these rows needs a diary.
        const Run run = quenlow(home.path(), arguments);
        QCOMPARE(run.exitCode, exitCode);
        // Only the beginning is compared, so the rows stay valid when a message goes on with
        // details or a usage text.
        QVERIFY2(run.err.startsWith(stderrStart), qPrintable(run.err));
        if (exitCode == 0) {
            QVERIFY(!run.out.isEmpty());
        }
    }
};

// Runs the slots with a QCoreApplication only. The test itself opens no window and so needs no
// display; windows exist just in the processes it starts.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
