/*
 * Keeps files private on Unix in two ways: a creation mask for what comes later, and a walk that
 * tightens what is already there. Elsewhere both functions do nothing.
 */
#include "core/storage/private_files.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace privateFiles {

namespace {

#ifdef Q_OS_UNIX
/// Takes away what others could reach: folders keep at most 0700, files at most 0600 (an
/// owner's own missing bits stay missing).
bool makePrivate(const QString& path, bool isFolder)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    // lstat describes a link itself, not its target.
    if (::lstat(name.constData(), &info) != 0) {
        return false;
    }
    const mode_t current = info.st_mode & 07777;
    // Bits are only taken away: a folder goes from 0755 to 0700, a file from 0644 to 0600, and a
    // folder at 0500 stays as it is.
    const mode_t wanted = current & (isFolder ? S_IRWXU : (S_IRUSR | S_IWUSR));
    return wanted == current || ::chmod(name.constData(), wanted) == 0;
}
#endif

} // namespace

void restrictNewFiles()
{
#ifdef Q_OS_UNIX
    ::umask(S_IRWXG | S_IRWXO);
#endif
}

QStringList tighten(const QString& root)
{
    QStringList failed;
#ifdef Q_OS_UNIX
    const QFileInfo rootInfo(root);
    // A missing or linked root is left alone and reports no failure.
    if (!rootInfo.isDir() || rootInfo.isSymLink()) {
        return failed;
    }
    if (!makePrivate(root, true)) {
        failed.append(root);
    }
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo item = it.fileInfo();
        // chmod follows links, so a link handled here would change a file that may lie outside the
        // root.
        if (item.isSymLink() || (!item.isDir() && !item.isFile())) {
            continue;
        }
        if (!makePrivate(item.absoluteFilePath(), item.isDir())) {
            failed.append(item.absoluteFilePath());
        }
    }
#else
    Q_UNUSED(root);
#endif
    return failed;
}

} // namespace privateFiles
