#pragma once

#include "app/localization/localized_strings.h"

struct DiaryExportLabels;

/// The headings and placeholder values written into an exported entry, and the whole label set
/// the export service takes.
class EntryExportStrings final : public LocalizedStrings {
public:
    using LocalizedStrings::LocalizedStrings;

    QString aiSummaryLabel() const;
    QString audioSectionTitle() const;
    QString contentSectionTitle() const;
    QString emptyContentValue() const;
    QString imagesSectionTitle() const;
    QString noTagsValue() const;
    QString notProvided() const;
    QString videoSectionTitle() const;

    /// Everything the export service writes in this language: these texts with the editor's
    /// field names, the names of the diary's records and the app's date patterns.
    DiaryExportLabels exportLabels() const;
};
