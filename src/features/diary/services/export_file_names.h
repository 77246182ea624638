#pragma once

#include <QSet>
#include <QString>

/// Names of exported files and folders (entry export and migration package).
namespace exportNames {

/// Replaces < > : " / \ | ? * and control characters with spaces, collapses runs of white
/// space of any script (the ideographic space, the no-break space, ...) into one space, trims,
/// and drops dots and spaces at the end (Windows drops them from names silently).
QString sanitizeFileName(const QString& text);

/// The first maxUnits UTF-16 units of text, one fewer when the cut would split a surrogate pair.
QString truncateWhole(const QString& text, qsizetype maxUnits);

/// A free name for a copy of fileName inside folder (a relative folder such as "media/images"):
/// the sanitized stem ("file" when empty) and the unchanged extension, then "_2", "_3", ...
/// before the extension, until folder + "/" + name is not among usedRelativePaths.
QString uniqueFileName(const QString& fileName, const QSet<QString>& usedRelativePaths, const QString& folder);

/// Creates parent/name, or parent/"name (2)", "name (3)", ... when taken; returns the new path.
/// Each folder is made with an exclusive create, so two exports at once never share a folder.
QString createUniqueDirectory(const QString& parent, const QString& name);

} // namespace exportNames
