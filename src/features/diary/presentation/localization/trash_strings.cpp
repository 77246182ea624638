/*
 * Words the trash list, its selection actions and the preview in English and Chinese. Fixed texts
 * go through pick, English first, while the two composed ones branch on isChinese and join their
 * parts with the string builder's % operator.
 */
#include "features/diary/presentation/localization/trash_strings.h"

#include "app/localization/app_strings.h"

// Trash and trash preview

QString TrashStrings::clearSelection() const
{
    return pick(u"Clear selection", u"取消选择");
}

QString TrashStrings::clearTrash() const
{
    return pick(u"Empty trash", u"永久清空");
}

QString TrashStrings::clearTrashConfirmTitle() const
{
    return pick(u"Permanently empty trash?", u"确认永久清空垃圾桶？");
}

QString TrashStrings::restoreEntry() const
{
    return pick(u"Restore entry", u"恢复日记");
}

QString TrashStrings::restoreSelected() const
{
    return pick(u"Restore selected", u"批量恢复");
}

QString TrashStrings::selectAll() const
{
    return pick(u"Select all", u"全选");
}

QString TrashStrings::trashedEntryHint() const
{
    return pick(u"You can preview trashed entries, but not edit them.", u"可以打开预览，但不可编辑。");
}

QString TrashStrings::trashEmpty() const
{
    return pick(u"Trash is empty.", u"垃圾桶里还没有日记。");
}

QString TrashStrings::searchTrash() const
{
    return pick(u"Search the trash", u"搜索垃圾桶");
}

// Composed texts

QString TrashStrings::trashedAtLabel(const QDateTime& time) const
{
    // A temporary AppStrings with this object's own locale formats the time, so the date follows
    // the same language as the words before it.
    const QString formatted = AppStrings(locale()).formatDateTime(time);
    if (isChinese()) {
        return u"删除时间：" % formatted;
    }
    return u"Moved to trash: " % formatted;
}

// Shows the query exactly as passed, between curly quotes. It is joined on rather than filled in
// with arg, so a typed "%1" stays as it is.
QString TrashStrings::noTrashSearchResults(const QString& query) const
{
    if (isChinese()) {
        return u"垃圾桶里没有与“" % query % u"”匹配的日记。";
    }
    return u"No entries in the trash match “" % query % u"”.";
}
