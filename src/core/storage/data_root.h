#pragma once

#include <QString>

class DocumentsFolder;

/// Paths of the data root: the folder "quenlow" in the user's Documents folder. Nothing here
/// touches the disk.
namespace dataRoot {

QString rootPath(const DocumentsFolder& documents);
QString databaseDirectory(const DocumentsFolder& documents);
QString databaseFilePath(const DocumentsFolder& documents);
QString settingsDirectory(const DocumentsFolder& documents);
QString settingsFilePath(const DocumentsFolder& documents, const QString& fileName);
QString mediaBaseDirectory(const DocumentsFolder& documents);

} // namespace dataRoot
