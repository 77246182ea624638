#pragma once

#include <QString>

/// A diary is private to its user: on Linux and macOS the data root's folders are 0700 and its
/// files 0600. Elsewhere (Windows) the user's profile folder already keeps others out, and these
/// do nothing.
namespace privateFiles {

/// Makes every folder and file this process creates from now on private to the user (the
/// process's file mode creation mask), whoever creates it: SQLite, a save file, a copy.
void restrictNewFiles();

/// Tightens an existing data root: the folder itself and every folder below it to 0700, every
/// file to 0600. Links are left alone. Returns the paths it could not change.
QStringList tighten(const QString& root);

} // namespace privateFiles
