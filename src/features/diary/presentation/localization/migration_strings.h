#pragma once

#include "app/localization/localized_strings.h"

/// The migration page's texts: exporting and importing a whole-diary package.
class MigrationStrings final : public LocalizedStrings {
public:
    using LocalizedStrings::LocalizedStrings;

    QString confirmImportMigration() const;
    QString exportingMigrationPackage() const;
    QString exportMigrationHint() const;
    QString exportMigrationPackage() const;
    QString importingMigrationPackage() const;
    QString importMigrationConfirmMessage() const;
    QString importMigrationConfirmTitle() const;
    QString importMigrationHint() const;
    QString importMigrationPackage() const;
    QString migrationFolderNotSelected() const;
    QString selectMigrationExportFolder() const;
    QString selectMigrationImportFolder() const;
};
