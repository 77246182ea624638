/*
 * Deletes a path depth first: files and links go at once, while a folder is emptied by recursion
 * before its own removal.
 */
#include "core/storage/tree_removal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

bool removeTree(const QString& path)
{
    if (path.isEmpty()) {
        return true;
    }
    const QFileInfo info(path);
    // QDir::removeRecursively() would list and empty the folder a link at the top points to.
    if (info.isSymLink() || info.isJunction()) {
        return QFile::remove(path);
    }
    if (!info.exists()) {
        return true;
    }
    if (!info.isDir()) {
        return QFile::remove(path);
    }
    bool removed = true;
    QDirIterator items(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (items.hasNext()) {
        // The recursive call stands left of &&, so an earlier failure does not keep the remaining
        // items from being tried.
        removed = removeTree(items.next()) && removed;
    }
    return QDir().rmdir(path) && removed;
}
