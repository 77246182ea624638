#pragma once

#include "app/localization/localized_strings.h"

class QDateTime;

/// The trash screen's texts, its list and the preview of a trashed entry.
class TrashStrings final : public LocalizedStrings {
public:
    using LocalizedStrings::LocalizedStrings;

    // Trash and trash preview
    QString clearSelection() const;
    QString clearTrash() const;
    QString clearTrashConfirmTitle() const;
    QString restoreEntry() const;
    QString restoreSelected() const;
    QString selectAll() const;
    QString trashedEntryHint() const;
    QString trashEmpty() const;
    QString searchTrash() const;

    // Composed texts
    QString trashedAtLabel(const QDateTime& time) const;
    QString noTrashSearchResults(const QString& query) const;
};
