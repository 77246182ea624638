#pragma once

#include <QSet>
#include <QString>

/// Names of exported files and folders (entry export and migration package).
namespace exportNames {

/// Replaces < > : " / \ | ? * with spaces, collapses white space runs into one space, trims.
QString sanitizeFileName(const QString& text);

/// A free name for a copy of fileName inside folder (a relative folder such as "media/images"):
/// the sanitized stem ("file" when empty) and the unchanged extension, then "_2", "_3", ...
/// before the extension, until folder + "/" + name is not among usedRelativePaths.
QString uniqueFileName(const QString& fileName, const QSet<QString>& usedRelativePaths, const QString& folder);

/// Creates parent/name, or parent/"name (2)", "name (3)", ... when taken; returns the new path.
QString createUniqueDirectory(const QString& parent, const QString& name);

} // namespace exportNames
