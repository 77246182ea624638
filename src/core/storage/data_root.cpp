/*
 * Builds the diary's paths by joining names onto the Documents folder, and detects a root that a
 * replacement has moved away. Each path function builds on the one for its parent folder, so a
 * change to rootPath moves them all. refuseWhileSetAside turns the answer of
 * isSetAsideForReplacement, which searches through replacementLeftovers, into an exception.
 */
#include "core/storage/data_root.h"

#include "core/errors/app_exception.h"
#include "core/platform/documents_folder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace dataRoot {

QString rootPath(const DocumentsFolder& documents)
{
    return QDir(documents.path()).filePath(QStringLiteral("quenlow"));
}

QString databaseDirectory(const DocumentsFolder& documents)
{
    return QDir(rootPath(documents)).filePath(QStringLiteral("db"));
}

QString databaseFilePath(const DocumentsFolder& documents)
{
    return QDir(databaseDirectory(documents)).filePath(QStringLiteral("diary.db"));
}

QString settingsDirectory(const DocumentsFolder& documents)
{
    return QDir(rootPath(documents)).filePath(QStringLiteral("settings"));
}

QString settingsFilePath(const DocumentsFolder& documents, const QString& fileName)
{
    // Expects a relative fileName: QDir::filePath returns an absolute one unchanged.
    return QDir(settingsDirectory(documents)).filePath(fileName);
}

QString mediaBaseDirectory(const DocumentsFolder& documents)
{
    return QDir(rootPath(documents)).filePath(QStringLiteral("user_data"));
}

QStringList replacementLeftovers(const QString& rootPath, QStringView infix)
{
    // Without cleanPath a trailing slash would leave fileName() empty, and the prefix would lose
    // the root's name.
    const QFileInfo root(QDir::cleanPath(rootPath));
    // Compared by hand rather than with a name filter: this runs at every start, and a name
    // filter compiles a regular expression (the whole regex engine paged in for it).
    const QString start = root.fileName() + infix;
    QStringList paths;
    for (const QString& name :
         root.dir().entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        const QStringView stamp = QStringView(name).mid(start.size());
        // The empty check matters because all_of accepts an empty range: a bare
        // "quenlow_import_backup_" would otherwise count.
        if (name.startsWith(start) && !stamp.isEmpty() &&
            std::all_of(stamp.cbegin(), stamp.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
            paths.append(root.dir().filePath(name));
        }
    }
    return paths;
}

bool isSetAsideForReplacement(const QString& rootPath)
{
    // Existence is tested first, so the parent folder is listed only when the root is missing.
    return !QFileInfo::exists(QDir::cleanPath(rootPath)) &&
           !replacementLeftovers(rootPath, replacementBackupInfix).isEmpty();
}

void refuseWhileSetAside(const QString& rootPath)
{
    // A missing root without a backup passes, so a first start can still create its diary.
    if (isSetAsideForReplacement(rootPath)) {
        throw AppException(QStringLiteral("The diary at '%1' is being replaced (an import or a snapshot restore is "
                                          "under way); try again when it has finished.")
                               .arg(rootPath));
    }
}

} // namespace dataRoot
