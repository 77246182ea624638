/*
 * Checks the trash texts in English and Chinese. One table pairs each fixed text with its two
 * expected wordings and feeds the row builder, the comparison and the language check, so a further
 * fixed text needs just one more row. Texts built from a value can't sit in that table, so they
 * are called through lambdas with a sample argument.
 */
#include "features/diary/presentation/localization/trash_strings.h"
#include "support/strings_test_support.h"

#include <QTest>

using namespace testing;

namespace {

// Every fixed text, worded exactly as the product shows it.
const FixedText<TrashStrings> allFixedTexts[] = {
    {"clearSelection", &TrashStrings::clearSelection, u"Clear selection", u"取消选择"},
    {"clearTrash", &TrashStrings::clearTrash, u"Empty trash", u"永久清空"},
    {"clearTrashConfirmTitle", &TrashStrings::clearTrashConfirmTitle, u"Permanently empty trash?",
     u"确认永久清空垃圾桶？"},
    {"restoreEntry", &TrashStrings::restoreEntry, u"Restore entry", u"恢复日记"},
    {"restoreSelected", &TrashStrings::restoreSelected, u"Restore selected", u"批量恢复"},
    {"selectAll", &TrashStrings::selectAll, u"Select all", u"全选"},
    {"trashedEntryHint", &TrashStrings::trashedEntryHint, u"You can preview trashed entries, but not edit them.",
     u"可以打开预览，但不可编辑。"},
    {"trashEmpty", &TrashStrings::trashEmpty, u"Trash is empty.", u"垃圾桶里还没有日记。"},
    {"searchTrash", &TrashStrings::searchTrash, u"Search the trash", u"搜索垃圾桶"},
};

} // namespace

class TestTrashStrings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixedTexts_data() { addFixedTextRows(allFixedTexts); }
    // Qt Test runs this once for each row added by fixedTexts_data. The _data suffix ties the two
    // slots together, so they must be renamed as a pair.
    void fixedTexts() { compareFixedText(allFixedTexts); }
    void fixedTextsAreInTheirLanguage() { verifyFixedTextsAreInTheirLanguage(allFixedTexts); }

    void composedTextsAreInTheirLanguage()
    {
        verifyComposedTextsAreInTheirLanguage(
            ComposedSamples<TrashStrings>{{QStringLiteral("trashedAtLabel"),
                                           [](const TrashStrings& s) {
                                               return s.trashedAtLabel(at(2024, 3, 5, 9, 0));
                                           }},
                                          {QStringLiteral("noTrashSearchResults"), [](const TrashStrings& s) {
                                               return s.noTrashSearchResults(QStringLiteral("rain"));
                                           }}});
    }

    void trashedAtLabelShowsTheTime_data() { addTimeRows(); }

    void trashedAtLabelShowsTheTime()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, dateTime);
        // The flag picks the language: false gives the English text, true the Chinese one. The row
        // supplies the formatted time, so only the prefix is spelled out here.
        QCOMPARE(stringsIn<TrashStrings>(false).trashedAtLabel(time), QStringLiteral("Moved to trash: ") + dateTime);
        QCOMPARE(stringsIn<TrashStrings>(true).trashedAtLabel(time), QStringLiteral("删除时间：") + dateTime);
    }
};

QTEST_GUILESS_MAIN(TestTrashStrings)
#include "tst_trash_strings.moc"
