#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class DocumentsFolder;

/// Paths of the data root: the folder "quenlow" in the user's Documents folder. Nothing here
/// touches the disk, except where it says so.
namespace dataRoot {

QString rootPath(const DocumentsFolder& documents);
QString databaseDirectory(const DocumentsFolder& documents);
QString databaseFilePath(const DocumentsFolder& documents);
QString settingsDirectory(const DocumentsFolder& documents);
QString settingsFilePath(const DocumentsFolder& documents, const QString& fileName);
QString mediaBaseDirectory(const DocumentsFolder& documents);

/// What a replacement of the data root (an import, a restore) puts beside it, followed by the
/// replacement's time in milliseconds: the folder the new root is built in, and the previous
/// root while it is set aside.
inline constexpr QStringView replacementStagingInfix = u"_import_staging_";
inline constexpr QStringView replacementBackupInfix = u"_import_backup_";

/// The folders beside the data root named exactly as a replacement names its own, the root's
/// name, the infix and the time in digits ("quenlow_import_backup_1700000000000"; not
/// "Quenlow_Import_Backup_holiday photos"), links among them included, sorted by name. Looks at
/// the disk.
QStringList replacementLeftovers(const QString& rootPath, QStringView infix);

/// Whether a data root is set aside by a replacement: it is missing and a backup of it lies
/// beside it (a swap under way, or one cut off there that the next start puts right). Nothing may
/// create a new diary at that path meanwhile. Looks at the disk.
bool isSetAsideForReplacement(const QString& rootPath);
/// Throws AppException, saying why, when the data root is set aside for a replacement.
void refuseWhileSetAside(const QString& rootPath);

} // namespace dataRoot
