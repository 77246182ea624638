#include "core/storage/data_root.h"

#include "core/platform/documents_folder.h"

#include <QDir>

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

} // namespace dataRoot
