/*
 * Checks the diary's consistency check by building a small diary on disk, damaging it in one way
 * at a time and comparing the report with the files that are left. buildDiary makes two entries
 * with one file each and closes its database on return; the tests then change files directly or
 * rows through execRaw, and check opens the database anew. With repair on, files that no row names
 * are expected to move to lost_and_found, while all other damage is reported and left as it is.
 */
#include "core/storage/local_storage_service.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/data/local/diary_media_files.h"
#include "features/diary/services/diary_data_check.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

using namespace testing;
using Kind = DataCheckProblem::Kind;

namespace {

/// Runs SQL on the database file behind the database object's back, foreign keys off.
void execRaw(const QString& path, const QString& sql)
{
    // A fresh connection name keeps this from replacing a connection that is already open, since
    // Qt looks connections up by name.
    const QString name = QUuid::createUuid().toString();
    {
        // The inner block ends the lifetime of the database and query objects before
        // removeDatabase, which otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // SQLite sets foreign key checks for each connection and has them off by default, which
        // lets the orphan media row in.
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(sql), qPrintable(sql));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

/// A live entry with a photo and a trashed one with a voice note, both files where they belong.
struct Diary {
    DiaryEntry live;
    DiaryEntry trashed;
};

// Writes the files and inserts the rows that name them, then returns both entries so that tests
// can find the paths again.
Diary buildDiary(TestEnvironment& env)
{
    LocalStorageService storage(env.documents());
    DiaryMediaFiles files(storage);
    DiaryDatabase db(env.documents(), env.clockPtr());
    Diary diary;
    diary.live.id = QStringLiteral("live");
    diary.live.title = QStringLiteral("Live");
    diary.live.mood = DiaryMood::fallback();
    diary.live.createdAt = QDateTime::fromMSecsSinceEpoch(1700000000000);
    // The second argument picks the live or the trash folder. It has to agree with the entry's
    // trashedAt, or the diary would start out with a misplaced file.
    const QString photo = QDir(files.directoryFor(MediaType::image, false)).filePath(QStringLiteral("p.jpg"));
    writeFile(photo, "photo");
    diary.live.media = {DiaryMedia{QStringLiteral("photo"), MediaType::image, photo, std::nullopt, std::nullopt}};
    // The copy shares title, mood and creation time. Its id, trash time and media are replaced
    // below, so that no two rows name the same photo. It is trashed 100000 ms, or 100 seconds,
    // after it was created.
    diary.trashed = diary.live;
    diary.trashed.id = QStringLiteral("trashed");
    diary.trashed.trashedAt = QDateTime::fromMSecsSinceEpoch(1700000100000);
    const QString voice = QDir(files.directoryFor(MediaType::audio, true)).filePath(QStringLiteral("v.m4a"));
    writeFile(voice, "voice");
    diary.trashed.media = {
        DiaryMedia{QStringLiteral("voice"), MediaType::audio, voice, QStringLiteral("00:02"), std::nullopt}};
    db.insertEntry(diary.live);
    db.insertEntry(diary.trashed);
    return diary;
}

// Opens a new database object for each run, so it sees what was done to the file since the last
// one. Without repair it only looks.
DataCheckReport check(TestEnvironment& env, bool repair = false)
{
    DiaryDatabase db(env.documents(), env.clockPtr());
    return DiaryDataCheck(env.dataRoot()).run(db, repair);
}

// Keeps the order and repeats of the problems, so comparing with a list of one kind also proves
// that nothing else was reported.
QList<Kind> kinds(const DataCheckReport& report)
{
    QList<Kind> result;
    for (const DataCheckProblem& problem : report.problems) {
        result.append(problem.kind);
    }
    return result;
}

// Gives paths relative to the folder, hidden files included. They are sorted because QDirIterator
// promises no order, and two listings are compared. Contents are not looked at.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(QDir(folder).relativeFilePath(it.next()));
    }
    files.sort();
    return files;
}

} // namespace

class TestDiaryDataCheck final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSoundDiaryIsClean()
    {
        TestEnvironment env;
        buildDiary(env);
        const DataCheckReport report = check(env);
        QCOMPARE(kinds(report), QList<Kind>());
        // The trashed entry and its voice note count like the live ones, which makes two of each.
        QCOMPARE(report.entryCount, 2);
        QCOMPARE(report.fileCount, 2);
        QVERIFY(report.isClean());
    }

    // The damage text selects a branch in the test below, and text that fits no branch ends up in
    // the last one, the import backup. An empty entry id marks damage that belongs to no entry.
    void findsEachKindOfDamage_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("entryId");
        QTest::newRow("a row names a missing file")
            << QStringLiteral("delete photo") << Kind::missingFile << QStringLiteral("live");
        QTest::newRow("a file no row names") << QStringLiteral("stray file") << Kind::unreferencedFile << QString();
        QTest::newRow("a trashed entry with its file in the live folder")
            << QStringLiteral("trash the row only") << Kind::misplacedFile << QStringLiteral("live");
        QTest::newRow("a media row of no entry") << QStringLiteral("orphan row") << Kind::database << QString();
        QTest::newRow("a backup an import kept") << QStringLiteral("backup") << Kind::importBackup << QString();
        QTest::newRow("a row names a file elsewhere")
            << QStringLiteral("row outside") << Kind::outsideFile << QStringLiteral("live");
        QTest::newRow("the photo is a link to a file elsewhere")
            << QStringLiteral("link outside") << Kind::outsideFile << QStringLiteral("live");
    }

    void findsEachKindOfDamage()
    {
        QFETCH(QString, damage);
        QFETCH(Kind, kind);
        QFETCH(QString, entryId);
        TestEnvironment env;
        const Diary diary = buildDiary(env);
        const QString dbPath = QDir(env.dataRoot()).filePath(QStringLiteral("db/diary.db"));
        // Stays empty for the orphan row, where no path is compared.
        QString path;
        if (damage == u"delete photo") {
            path = diary.live.media[0].path;
            QVERIFY(QFile::remove(path));
        } else if (damage == u"stray file") {
            path = QDir(env.dataRoot()).filePath(QStringLiteral("user_data/trash/video/stray.mp4"));
            writeFile(path, "stray");
        } else if (damage == u"trash the row only") {
            path = diary.live.media[0].path;
            // The row now says trashed while the photo stays in the live folder. The report has to
            // name the trash folder as the place where it belongs.
            execRaw(dbPath, QStringLiteral("UPDATE diary_entries SET trashed_at = 1 WHERE id = 'live'"));
        } else if (damage == u"orphan row") {
            execRaw(dbPath, QStringLiteral("INSERT INTO diary_media (id, diary_id, type, path) "
                                           "VALUES ('m', 'nobody', 'image', '/x.jpg')"));
        } else if (damage == u"row outside" || damage == u"link outside") {
            const QString outside = QDir(env.documentsPath()).filePath(QStringLiteral("elsewhere/secret.jpg"));
            writeFile(outside, "not the diary's");
            // The reported path is the one the row holds: the outside file itself in one case, the
            // link inside the diary in the other. The detail gives the real file in both.
            path = damage == u"row outside" ? outside : diary.live.media[0].path;
            if (damage == u"row outside") {
                execRaw(dbPath, QStringLiteral("UPDATE diary_media SET path = '%1' WHERE id = 'photo'").arg(outside));
                // The row no longer names the photo, so leaving it there would add an unreferenced
                // file as a second problem.
                QVERIFY(QFile::remove(diary.live.media[0].path));
            } else {
                // The link takes the photo's name, and QFile::link does not replace an existing
                // file.
                QVERIFY(QFile::remove(path));
                QVERIFY(QFile::link(outside, path));
            }
        } else {
            path = env.dataRoot() + QStringLiteral("_import_backup_1700000000000");
            QVERIFY(QDir().mkpath(path));
            // Folders of the user's that only look like one.
            QVERIFY(QDir().mkpath(QDir(env.documentsPath()).filePath(QStringLiteral("Quenlow_Import_Backup_2020"))));
            // The text after the digits sets this folder apart from a kept backup, so it must add
            // nothing to the report.
            QVERIFY(QDir().mkpath(env.dataRoot() + QStringLiteral("_import_backup_1700000000000 old")));
        }

        const DataCheckReport report = check(env);
        QCOMPARE(kinds(report), QList<Kind>{kind});
        const DataCheckProblem& problem = report.problems.first();
        QCOMPARE(problem.entryId, entryId);
        if (!path.isEmpty()) {
            QCOMPARE(problem.path, path);
        }
        if (kind == Kind::misplacedFile) {
            QCOMPARE(problem.detail, QDir(env.dataRoot()).filePath(QStringLiteral("user_data/trash/images")));
        }
        if (kind == Kind::outsideFile) {
            // Compared in canonical form because the documents folder may itself be reached
            // through a link.
            QCOMPARE(problem.detail,
                     QFileInfo(QDir(env.documentsPath()).filePath(QStringLiteral("elsewhere/secret.jpg")))
                         .canonicalFilePath());
            QCOMPARE(DiaryDataCheck::kindName(kind), QStringLiteral("outside_file"));
        }
        if (kind == Kind::database) {
            QVERIFY2(problem.detail.contains(QStringLiteral("diary_media")), qPrintable(problem.detail));
        }
        QVERIFY(!report.isClean());
    }

    void repairMovesUnreferencedFilesAndDeletesNothing()
    {
        TestEnvironment env;
        const Diary diary = buildDiary(env);
        const QString stray = QDir(env.dataRoot()).filePath(QStringLiteral("user_data/diary/images/stray.jpg"));
        writeFile(stray, "stray");
        // A file of that name already waits in lost_and_found from an earlier repair.
        const QString earlier =
            QDir(env.dataRoot()).filePath(QStringLiteral("lost_and_found/user_data/diary/images/stray.jpg"));
        writeFile(earlier, "earlier");

        const DataCheckReport report = check(env, true);
        // The stray file is still listed as a problem although it was moved, yet the report counts
        // as clean, since the move has settled it.
        QCOMPARE(kinds(report), QList<Kind>{Kind::unreferencedFile});
        QCOMPARE(report.moved.size(), 1);
        QCOMPARE(report.moved[0].from, stray);
        // The path below the data root is kept under lost_and_found. As stray.jpg is taken there,
        // the new file becomes stray_2.jpg and the earlier one is not overwritten.
        QCOMPARE(report.moved[0].to,
                 QDir(env.dataRoot()).filePath(QStringLiteral("lost_and_found/user_data/diary/images/stray_2.jpg")));
        QVERIFY(report.isClean());
        QVERIFY(!QFileInfo::exists(stray));
        QCOMPARE(readFile(report.moved[0].to), QByteArray("stray"));
        QCOMPARE(readFile(earlier), QByteArray("earlier"));
        QCOMPARE(readFile(diary.live.media[0].path), QByteArray("photo"));
        // A second run finds nothing, so files in lost_and_found are not reported as unreferenced
        // themselves.
        QVERIFY(check(env).isClean());
    }

    // A file whose name is no valid UTF-8 (copied from another system) is invisible to Qt's
    // listings: the check still finds it, and the repair moves it by its own bytes.
    void aFileWhoseNameIsNotUtf8IsFoundAndMoved()
    {
        TestEnvironment env;
        buildDiary(env);
        const QByteArray folder =
            QFile::encodeName(QDir(env.dataRoot()).filePath(QStringLiteral("user_data/trash/video")));
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        // The bytes 0xFF and 0xFE occur in no valid UTF-8 text. The dot after them also ends the
        // hex escape, which would otherwise take in further hex digits.
        const QByteArray raw = folder + "/clip-\xff\xfe.mp4";
        {
            // Created with the POSIX call because QFile takes a QString, which cannot carry these
            // bytes.
            const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "clip", 4), ssize_t(4));
            ::close(fd);
        }
        // Decoding puts a replacement character for the invalid bytes, so this name is good for
        // display and comparison but does not open the file.
        const QString shown = QString::fromUtf8(raw);

        const DataCheckReport found = check(env);
        QCOMPARE(kinds(found), QList<Kind>{Kind::unreferencedFile});
        QCOMPARE(found.problems.first().path, shown);
        // Two files from buildDiary and the clip.
        QCOMPARE(found.fileCount, 3);

        const DataCheckReport repaired = check(env, true);
        QCOMPARE(repaired.moved.size(), 1);
        QVERIFY(repaired.isClean());
        // Asked by the raw bytes, as a lookup by the shown name would find nothing even if the
        // file had not moved.
        QVERIFY(::access(raw.constData(), F_OK) != 0);
        // The new path is opened as a QString, so the moved file must have a name that Qt can
        // handle.
        QCOMPARE(readFile(repaired.moved.first().to), QByteArray("clip"));
        QVERIFY(repaired.moved.first().to.startsWith(QDir(env.dataRoot()).filePath(QStringLiteral("lost_and_found/"))));
        QVERIFY(check(env).isClean());
    }

    void repairLeavesEverythingElseAlone()
    {
        TestEnvironment env;
        const Diary diary = buildDiary(env);
        QVERIFY(QFile::remove(diary.trashed.media[0].path));
        // Listed after the voice note is removed, so any difference later comes from the repair.
        const QStringList before = filesUnder(env.dataRoot());
        const DataCheckReport report = check(env, true);
        QCOMPARE(kinds(report), QList<Kind>{Kind::missingFile});
        QVERIFY(report.moved.isEmpty());
        // A missing file cannot be brought back by a repair, so the report stays unclean.
        QVERIFY(!report.isClean());
        QCOMPARE(filesUnder(env.dataRoot()), before);
    }

    void aDamagedDatabaseFileIsReportedAndNoFileMoves()
    {
        TestEnvironment env;
        buildDiary(env);
        const QString dbPath = QDir(env.dataRoot()).filePath(QStringLiteral("db/diary.db"));
        QFile file(dbPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // SQLite refuses the file because it does not begin with its header.
        file.write(QByteArray(8192, 'x'));
        file.close();
        const QStringList before = filesUnder(env.dataRoot());

        const DataCheckReport report = check(env, true);
        QVERIFY(!report.problems.isEmpty());
        QVERIFY(kinds(report).contains(Kind::database));
        // Without readable rows every file would seem to be named by none, and a repair would move
        // the whole diary away. No file may be called unreferenced in that state.
        QVERIFY(!kinds(report).contains(Kind::unreferencedFile));
        QVERIFY(report.moved.isEmpty());
        QCOMPARE(filesUnder(env.dataRoot()), before);
    }
};

QTEST_GUILESS_MAIN(TestDiaryDataCheck)
#include "tst_diary_data_check.moc"
