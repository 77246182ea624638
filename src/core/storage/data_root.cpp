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
    return QDir(settingsDirectory(documents)).filePath(fileName);
}

QString mediaBaseDirectory(const DocumentsFolder& documents)
{
    return QDir(rootPath(documents)).filePath(QStringLiteral("user_data"));
}

bool isSetAsideForReplacement(const QString& rootPath)
{
    const QFileInfo root(QDir::cleanPath(rootPath));
    if (root.exists()) {
        return false;
    }
    const QString start = root.fileName() + replacementBackupInfix;
    const QStringList names = root.dir().entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    return std::any_of(names.cbegin(), names.cend(), [&](const QString& name) {
        if (!name.startsWith(start) || name.size() == start.size()) {
            return false;
        }
        const QStringView stamp = QStringView(name).mid(start.size());
        return std::all_of(stamp.cbegin(), stamp.cend(), [](QChar c) { return c.isDigit(); });
    });
}

void refuseWhileSetAside(const QString& rootPath)
{
    if (isSetAsideForReplacement(rootPath)) {
        throw AppException(QStringLiteral("The diary at '%1' is being replaced (an import or a snapshot restore is "
                                          "under way); try again when it has finished.")
                               .arg(rootPath));
    }
}

} // namespace dataRoot
