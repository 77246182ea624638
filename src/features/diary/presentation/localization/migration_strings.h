#pragma once

#include "app/localization/localized_strings.h"

/// The migration page's texts: exporting and importing a whole-diary package.
class MigrationStrings final : public LocalizedStrings {
public:
    using LocalizedStrings::LocalizedStrings;

    QString cancelExport() const;
    QString confirmImportMigration() const;
    QString exportCancelled() const;
    QString exportingMigrationPackage() const;
    QString exportMigrationHint() const;
    QString exportMigrationPackage() const;
    QString importingMigrationPackage() const;
    QString importMigrationConfirmMessage() const;
    QString importMigrationConfirmTitle() const;
    QString importMigrationHint() const;
    QString importMigrationPackage() const;
    QString migrationFolderNotSelected() const;
    /// "{done} of {total} files · {done MB} of {total MB} MB" (megabytes with one decimal).
    QString migrationProgress(qint64 filesDone, qint64 filesTotal, qint64 bytesDone, qint64 bytesTotal) const;
    /// The last step after the files: the manifest (export) or the new database (import).
    QString migrationWritingData() const;
    QString selectMigrationExportFolder() const;
    QString selectMigrationImportFolder() const;
};
