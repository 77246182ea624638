/*
 * Checks the wording of SnapshotStrings in English and Chinese. Fixed texts use the shared table
 * helpers. Texts that depend on counts, sizes, dates or errors are built while the rows are being
 * made, and the test slot then compares finished strings and checks their language. A wrong text
 * therefore shows up as a failing row with its own tag, not as a failure of the row setup.
 */
#include "features/diary/application/diary_replacement.h"
#include "features/diary/data/local/diary_snapshots.h"
#include "features/diary/presentation/localization/snapshot_strings.h"
#include "support/strings_test_support.h"

#include <QTest>

using namespace testing;

namespace {

// Every fixed text, worded exactly as the product shows it.
const FixedText<SnapshotStrings> allFixedTexts[] = {
    {"snapshotsTitle", &SnapshotStrings::snapshotsTitle, u"Snapshots", u"快照"},
    {"snapshotsHint", &SnapshotStrings::snapshotsHint,
     u"A copy of the diary is kept beside it every day and before each import. Photos, videos and voice notes are "
     u"shared with the diary, so they take no extra space.",
     u"每天以及每次导入前，都会在日记旁保存一份副本。照片、视频和录音与日记共用，不额外占用空间。"},
    {"dailySnapshots", &SnapshotStrings::dailySnapshots, u"Daily snapshots", u"每日快照"},
    {"dailySnapshotsHint", &SnapshotStrings::dailySnapshotsHint, u"Take a snapshot at the first start of each day.",
     u"每天第一次启动时保存一份快照。"},
    {"dailySnapshotsUpdated", &SnapshotStrings::dailySnapshotsUpdated, u"Daily snapshot setting updated.",
     u"每日快照设置已更新。"},
    {"noSnapshots", &SnapshotStrings::noSnapshots, u"No snapshots yet.", u"还没有快照。"},
    {"databaseOnly", &SnapshotStrings::databaseOnly, u"Database only", u"仅数据库"},
    {"damagedSnapshot", &SnapshotStrings::damagedSnapshot, u"Damaged, cannot be restored", u"已损坏，无法恢复"},
    {"takeSnapshot", &SnapshotStrings::takeSnapshot, u"Take a snapshot now", u"立即保存快照"},
    {"snapshotTaken", &SnapshotStrings::snapshotTaken, u"Snapshot saved.", u"快照已保存。"},
    {"restoreSnapshot", &SnapshotStrings::restoreSnapshot, u"Restore", u"恢复"},
    {"restoreSnapshotTitle", &SnapshotStrings::restoreSnapshotTitle, u"Restore this snapshot?", u"恢复这个快照？"},
    {"confirmRestoreSnapshot", &SnapshotStrings::confirmRestoreSnapshot, u"Restore now", u"立即恢复"},
    {"damagedDiaryTitle", &SnapshotStrings::damagedDiaryTitle, u"The diary cannot be opened", u"无法打开日记"},
    {"restoreNewestSnapshot", &SnapshotStrings::restoreNewestSnapshot, u"Restore this snapshot", u"恢复这个快照"},
    {"openAnyway", &SnapshotStrings::openAnyway, u"Open anyway", u"仍然打开"},
    {"anotherQuenlowIsWriting", &SnapshotStrings::anotherQuenlowIsWriting,
     u"Another quenlow is writing the diary (a command that is still running). Wait for it to end, then try again.",
     u"另一个 quenlow 正在写入日记（一个仍在运行的命令）。请等它结束后再试。"},
};

} // namespace

class TestSnapshotStrings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The comparison and the language check both read the table above, while texts that take
    // arguments cannot fit its plain member pointers and are tested in textsWithValues().
    void fixedTexts_data() { addFixedTextRows(allFixedTexts); }
    void fixedTexts() { compareFixedText(allFixedTexts); }
    void fixedTextsAreInTheirLanguage() { verifyFixedTextsAreInTheirLanguage(allFixedTexts); }

    // Calls the methods here and stores the results, so rows with different methods and argument
    // types fit in three simple columns.
    void textsWithValues_data()
    {
        // States the language a row's text should be in; the expected text is given separately.
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const SnapshotStrings en(QLocale(QLocale::English));
        const SnapshotStrings zh(QLocale(QLocale::Chinese));
        // Sizes use megabytes of 1,000,000 bytes with one decimal: 12,345,678 bytes are 12.345678
        // and read as 12.3, where units of 1,048,576 would give 11.8.
        QTest::newRow("space/en") << false << en.snapshotsSpace(3, 12'345'678)
                                  << QStringLiteral("3 snapshots · 12.3 MB of their own");
        // A count of one takes the singular "snapshot", and a size of zero still shows its
        // decimal, "0.0 MB".
        QTest::newRow("space of one/en") << false << en.snapshotsSpace(1, 0)
                                         << QStringLiteral("1 snapshot · 0.0 MB of their own");
        QTest::newRow("space/zh") << true << zh.snapshotsSpace(3, 12'345'678)
                                  << QStringLiteral("3 个快照 · 额外占用 12.3 MB");
        // The count is written without a thousands separator: "3650", not "3,650".
        QTest::newRow("entries/en") << false << en.entryCount(3650) << QStringLiteral("3650 entries");
        QTest::newRow("one entry/en") << false << en.entryCount(1) << QStringLiteral("1 entry");
        QTest::newRow("entries/zh") << true << zh.entryCount(3650) << QStringLiteral("3650 篇日记");
        // The English row takes one reason and the Chinese row another, so two enum values are
        // covered in one language each.
        QTest::newRow("reason/en") << false << en.reasonLabel(SnapshotReason::preImport)
                                   << QStringLiteral("Before import");
        QTest::newRow("reason/zh") << true << zh.reasonLabel(SnapshotReason::preRestore) << QStringLiteral("恢复前");
        QTest::newRow("restored/en") << false << en.snapshotRestored(2)
                                     << QStringLiteral("Snapshot restored: 2 entries.");
        QTest::newRow("restored/zh") << true << zh.snapshotRestored(2) << QStringLiteral("快照已恢复，共 2 篇日记。");
        // A busy writer gets its own explanation in place of the error's text. The expected value
        // is the fixed text itself, whose wording the table already pins.
        QTest::newRow("a replacement refused/zh")
            << true << zh.replacementFailure(DiaryWriterBusyError()) << zh.anotherQuenlowIsWriting();
        // Any other error, here an AppException, is shown through its own description, "Exception:
        // x", with no added wording.
        QTest::newRow("a replacement failed/en")
            << false << en.replacementFailure(AppException(QStringLiteral("x"))) << QStringLiteral("Exception: x");
        QTest::newRow("restore failed/en") << false << en.restoreFailed(QStringLiteral("Exception: x"))
                                           << QStringLiteral("Restore failed: Exception: x");
        // The error detail is inserted untranslated. The row still counts as Chinese because the
        // words before it are.
        QTest::newRow("restore failed/zh")
            << true << zh.restoreFailed(QStringLiteral("Exception: x")) << QStringLiteral("恢复失败：Exception: x");
        QTest::newRow("snapshot failed/zh") << true << zh.snapshotFailed(QStringLiteral("Exception: x"))
                                            << QStringLiteral("保存快照失败：Exception: x");
        QTest::newRow("daily failed/en") << false << en.dailySnapshotsUpdateFailed(QStringLiteral("Exception: x"))
                                         << QStringLiteral("Failed to update daily snapshots: Exception: x");
        // The date arrives as a ready string and is inserted as given; no formatting of dates is
        // tested here.
        QTest::newRow("confirm/en")
            << false << en.restoreSnapshotMessage(QStringLiteral("2026-12-15 09:30"))
            << QStringLiteral("The diary, its trash and its media files will be replaced by the snapshot of "
                              "2026-12-15 09:30. The current diary is kept as a snapshot first, so this can be "
                              "undone.");
        // The arguments are the reason, the date and the entry count, in the order in which they
        // appear in the sentence.
        QTest::newRow("damaged/en")
            << false
            << en.damagedDiaryMessage(QStringLiteral("file is not a database"), QStringLiteral("2026-12-15 09:30"), 3)
            << QStringLiteral("The diary's database file is damaged (file is not a database). The newest good "
                              "snapshot is from 2026-12-15 09:30 and holds 3 entries. The damaged file is kept "
                              "before the snapshot takes its place.");
        // The reason stays in English inside the Chinese sentence, while the brackets around it
        // become full-width.
        QTest::newRow("damaged/zh")
            << true
            << zh.damagedDiaryMessage(QStringLiteral("file is not a database"), QStringLiteral("2026-12-15 09:30"), 3)
            << QStringLiteral(
                   "日记的数据库文件已损坏（file is not a database）。最新的完好快照保存于 2026-12-15 09:30，"
                   "包含 3 篇日记。恢复前会先为损坏的文件保存一份副本。");
    }

    void textsWithValues()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
        // Looks for Chinese characters in either direction: an English row must have none and a
        // Chinese row at least one. As the text already equals the expected one at this point,
        // this also catches a row whose flag does not fit its own literal.
        QCOMPARE(hasChineseCharacters(text), chinese);
    }
};

// The .moc include below must follow the class, because the generated code refers to its full
// definition.
QTEST_GUILESS_MAIN(TestSnapshotStrings)
#include "tst_snapshot_strings.moc"
