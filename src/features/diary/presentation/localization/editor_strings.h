/*
 * Declares the wording of the diary editor as one const method per text, so a caller asks for a
 * sentence by name instead of holding literals. An object is built from a locale through the
 * constructors inherited from LocalizedStrings, as EntryExportStrings::exportLabels() does with
 * its own locale(). Plain labels take no arguments, while the composed texts take the path, title,
 * time or error detail they speak of. Some field names serve twice: the export reads them for its
 * labels, so rewording one here changes exported entries too.
 */
#pragma once

#include "app/localization/localized_strings.h"

#include <optional>

// A forward declaration is enough because QDateTime is only named as a reference parameter; code
// that builds a value for aiAnalyzedAtLabel() has to include the Qt header itself.
class QDateTime;

/// The editor's texts: its fields, the AI assistant, location, recording, saving, deleting and
/// exporting an entry.
class EditorStrings final : public LocalizedStrings {
public:
    using LocalizedStrings::LocalizedStrings;

    // Editor page
    QString aiAnalysisReady() const;
    QString aiNoTagsSuggested() const;
    QString aiOverviewSectionTitle() const;
    // An export keeps suggested and chosen tags apart: this label fills aiSuggestedTags there,
    // while tagsLabel() fills tags.
    QString aiSuggestedTagsLabel() const;
    QString aiSummaryEmpty() const;
    QString analyzeDiaryWithAi() const;
    QString analyzingDiaryWithAi() const;
    QString audioRecordingSaved() const;
    QString confirmDelete() const;
    QString contentHint() const;
    QString createdAtLabel() const;
    QString deleteEntryConfirmTitle() const;
    QString diaryAiApiKeyMissing() const;
    QString diaryAiConfigInvalid() const;
    QString diaryAiInputRequired() const;
    QString diaryAiInvalidResponse() const;
    QString diaryAiToolsHint() const;
    QString diaryAiToolsTitle() const;
    QString emotionalCompanionSectionTitle() const;
    QString entryDeleted() const;
    QString entrySaved() const;
    QString entryUpdated() const;
    QString exportFolderNotSelected() const;
    QString importImage() const;
    QString leaveWithoutSaving() const;
    QString locationHint() const;
    QString locationLabel() const;
    QString locationPermissionDenied() const;
    QString locationPermissionDeniedForever() const;
    QString locationServiceDisabled() const;
    QString locationUpdated() const;
    QString microphonePermissionDenied() const;
    // The name of the mood field, not of one mood; the names of the default moods come from
    // DiaryRecordStrings::defaultMoodLabel().
    QString mood() const;
    QString noSelectedTags() const;
    QString photoImported() const;
    QString problemSuggestionSectionTitle() const;
    QString reanalyzeDiaryWithAi() const;
    QString saveEntry() const;
    QString saving() const;
    QString selectedTagsLabel() const;
    QString selectExportFolder() const;
    QString startRecording() const;
    QString stayOnPage() const;
    QString stopRecording() const;
    QString tagHint() const;
    QString tagSidebarHint() const;
    QString tagsLabel() const;
    QString titleHint() const;
    QString titleLabel() const;
    QString unsavedChangesMessage() const;
    QString unsavedChangesTitle() const;
    QString updateEntry() const;
    QString videoImported() const;
    QString whatHappenedToday() const;

    // Unsaved draft found at start-up
    QString restoreDraftTitle() const;
    QString restoreDraftMessage() const;
    QString restoreDraft() const;
    QString discardDraft() const;
    /// The second question before a draft is thrown away, and the answer that keeps it.
    QString discardDraftTitle() const;
    QString discardDraftMessage() const;
    QString keepDraft() const;

    // Composed texts
    QString entryExported(const QString& path) const;
    QString deleteEntryConfirmMessage(const QString& title) const;
    QString aiAnalyzedAtLabel(const QDateTime& time) const;
    /// A missing or blank detail gives the short form.
    QString diaryAiRequestFailed(const std::optional<QString>& detail = std::nullopt) const;
    /// A missing or blank detail gives the short form.
    QString locationLookupFailed(const std::optional<QString>& detail = std::nullopt) const;
};
