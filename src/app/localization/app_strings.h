#pragma once

#include "app/localization/app_language.h"
#include "app/localization/localized_strings.h"
#include "app/theme/theme_preset.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

struct DiaryMedia;
struct DiaryMood;
// Declared opaquely so this header does not pull in the icon module; members in declaration
// order: orbital, sunrise, neonPulse, terminalCore, navigator.
enum class AppIconPreset;

/// Every text the app shows, writes into exported files or puts into messages, in English or
/// Simplified Chinese. A small value made afresh for each use from the locale in effect there
/// (views: `AppStrings(widget->locale())`); never cached, so a language switch reaches every
/// text made afterwards.
///
/// Failure texts (`...Failed(errorText)`) take the error's text form, which for the app's own
/// errors is `AppException::toString()` ("Exception: " + message); callers pass that, not the
/// bare message.
class AppStrings final : public LocalizedStrings {
public:
    using LocalizedStrings::LocalizedStrings;

    // Dates and times, formatted as given (no time-zone conversion), digits only.
    /// "yyyy-MM-dd HH:mm" (24-hour clock).
    QString formatDateTime(const QDateTime& time) const;
    /// "yyyy-MM-dd".
    QString formatDay(const QDateTime& time) const;
    /// One day when both fall on the same calendar day, else "{start day} - {end day}".
    QString dateRangeLabel(const QDateTime& start, const QDateTime& end) const;

    // Counts (decimal, no grouping; English "entry" only for exactly 1)
    QString entryCountLabel(int count) const;
    QString matchedEntryCountLabel(int count) const;
    QString selectedEntries(int count) const;
    QString restoredEntries(int count) const;
    QString trashCleared(int count) const;
    QString clearTrashConfirmMessage(int count) const;
    QString importedImages(int count) const;
    QString migrationImported(int count) const;
    QString migrationExported(const QString& path, int count) const;

    // Other composed texts
    QString entryExported(const QString& path) const;
    QString deleteEntryConfirmMessage(const QString& title) const;
    QString entriesForDate(const QDateTime& day) const;
    /// The single-day form when both fall on the same calendar day.
    QString entriesForRange(const QDateTime& start, const QDateTime& end) const;
    QString noEntriesForDate(const QDateTime& day) const;
    /// The single-day form when both fall on the same calendar day.
    QString noEntriesForRange(const QDateTime& start, const QDateTime& end) const;
    QString trashedAtLabel(const QDateTime& time) const;
    QString aiAnalyzedAtLabel(const QDateTime& time) const;
    /// A missing or blank detail gives the short form.
    QString diaryAiRequestFailed(const std::optional<QString>& detail = std::nullopt) const;
    /// A missing or blank detail gives the short form.
    QString locationLookupFailed(const std::optional<QString>& detail = std::nullopt) const;

    // Names of moods, media and choices
    /// The localized name of a built-in mood id; any other id unchanged.
    QString defaultMoodLabel(const QString& id) const;
    /// The mood's own label, trimmed, or defaultMoodLabel of its id when that is empty.
    QString moodLabel(const DiaryMood& mood) const;
    /// "Mood: {moodLabel}" / "情绪: {moodLabel}".
    QString moodStatusLabel(const DiaryMood& mood) const;
    /// "Image: clip.jpg", "Video 00:12: clip.mp4", "录音：a.m4a" ...; fileName is the last
    /// component of the media file's path. A blank duration label counts as none.
    QString mediaLabel(const DiaryMedia& media, const QString& fileName) const;
    /// systemLanguage for system; "English" and "中文" in both languages.
    QString titleForLanguage(AppLanguage language) const;
    QString titleForTheme(DiaryThemePreset preset) const;
    QString titleForAppIcon(AppIconPreset preset) const;
    /// "Password：On" / "密码：开启" (a full-width colon in both languages).
    QString passwordStatus(bool enabled) const;

    // Failures: the prefix, ": " (English) or "：" (Chinese), then errorText
    QString failedToLoadEntries(const QString& errorText) const;
    QString failedToLoadTrash(const QString& errorText) const;
    QString failedToLoadMoods(const QString& errorText) const;
    QString entrySaveFailed(const QString& errorText) const;
    QString deleteEntryFailed(const QString& errorText) const;
    QString restoreFailed(const QString& errorText) const;
    QString clearTrashFailed(const QString& errorText) const;
    QString entryExportFailed(const QString& errorText) const;
    QString migrationExportFailed(const QString& errorText) const;
    QString migrationImportFailed(const QString& errorText) const;
    QString cameraInitializationFailed(const QString& errorText) const;
    QString cameraCaptureFailed(const QString& errorText) const;
    QString videoRecordingFailed(const QString& errorText) const;
    QString playbackFailed(const QString& errorText) const;
    QString moodSaveFailed(const QString& errorText) const;
    QString moodResetFailed(const QString& errorText) const;
    QString themeUpdateFailed(const QString& errorText) const;
    QString languageUpdateFailed(const QString& errorText) const;
    QString appNameUpdateFailed(const QString& errorText) const;
    QString appIconUpdateFailed(const QString& errorText) const;
    QString buildWindowIconFailed(const QString& errorText) const;
    QString diaryListShowVisualMediaUpdateFailed(const QString& errorText) const;
    QString diaryAiConfigUpdateFailed(const QString& errorText) const;
    QString diaryAiVisibilityUpdateFailed(const QString& errorText) const;
    QString emotionalCompanionUpdateFailed(const QString& errorText) const;
    QString problemSuggestionUpdateFailed(const QString& errorText) const;
    QString passcodeSaveFailed(const QString& errorText) const;
    QString passwordInitializationFailed(const QString& errorText) const;

    // Navigation shell
    QString homeNav() const;
    QString newEntry() const;
    QString settingsTitle() const;
    QString trashNav() const;
    QString writeNav() const;

    // Home list and calendar filter
    QString allDatesLabel() const;
    QString calendarFilterEmptyHint() const;
    QString clearDateFilter() const;
    QString firstEntryPrompt() const;
    QString pickDate() const;
    QString pickDateRange() const;
    QString viewAll() const;

    // Trash and trash preview
    QString cancelAction() const;
    QString clearSelection() const;
    QString clearTrash() const;
    QString clearTrashConfirmTitle() const;
    QString noEntriesYet() const;
    QString previewEntry() const;
    QString restoreEntry() const;
    QString restoreSelected() const;
    QString selectAll() const;
    QString trashedEntryHint() const;
    QString trashEmpty() const;

    // Editor page
    QString aiAnalysisReady() const;
    QString aiNoTagsSuggested() const;
    QString aiOverviewSectionTitle() const;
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
    QString editEntry() const;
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
    QString mood() const;
    QString noSelectedTags() const;
    QString photoImported() const;
    QString problemSuggestionSectionTitle() const;
    QString reanalyzeDiaryWithAi() const;
    QString recordVideo() const;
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
    QString takePhoto() const;
    QString titleHint() const;
    QString titleLabel() const;
    QString unsavedChangesMessage() const;
    QString unsavedChangesTitle() const;
    QString updateEntry() const;
    QString videoImported() const;
    QString whatHappenedToday() const;

    // Camera capture page
    QString applyCrop() const;
    QString cameraCapture() const;
    QString cameraLoading() const;
    QString cameraPermissionDenied() const;
    QString cameraUnavailable() const;
    QString cancelCrop() const;
    QString cropPhoto() const;
    QString croppingPhoto() const;
    QString photoCropped() const;
    QString photoMode() const;
    QString recordingVideo() const;
    QString retakePhoto() const;
    QString retakeVideo() const;
    QString startVideoRecording() const;
    QString stopVideoRecording() const;
    QString usePhoto() const;
    QString useVideo() const;
    QString videoMode() const;
    QString videoRecordingSaved() const;

    // Media tiles, players and previews
    QString audioPaused() const;
    QString audioPlaying() const;
    QString audioReady() const;
    QString imagePreviewPageTitle() const;
    QString noImageSelected() const;
    QString noVideoSelected() const;
    QString previewPhoto() const;
    QString previewVideo() const;
    QString videoPreviewPageTitle() const;

    // Entry export
    QString aiSummaryLabel() const;
    QString audioSectionTitle() const;
    QString contentSectionTitle() const;
    QString emptyContentValue() const;
    QString imagesSectionTitle() const;
    QString noTagsValue() const;
    QString notProvided() const;
    QString untitledEntry() const;
    QString videoSectionTitle() const;

    // Migration page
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

    // Passcode dialog and startup lock
    QString confirmPasscodeLabel() const;
    QString currentPasscodeIncorrect() const;
    QString currentPasscodeLabel() const;
    QString newPasscodeLabel() const;
    QString passcodeCannotBeEmpty() const;
    QString passcodeHint() const;
    QString passcodeMismatch() const;
    QString unlockAction() const;
    QString unlockAppHint() const;
    QString unlockAppTitle() const;
    QString unlockFailed() const;

    // Settings page
    QString addMood() const;
    QString appIconHint() const;
    QString appIconReset() const;
    QString appIconTitle() const;
    QString appIconUpdated() const;
    QString appIdentityHint() const;
    QString appIdentityTitle() const;
    QString appNameDesktopHint() const;
    QString appNameHint() const;
    QString appNameLabel() const;
    QString appNameReset() const;
    QString appNameUpdated() const;
    QString buildWindowIconApplied() const;
    QString buildWindowIconHint() const;
    QString buildWindowIconReset() const;
    QString changePasscodeAction() const;
    QString currentDataLocation() const;
    QString customMoodBadge() const;
    QString defaultMoodBadge() const;
    QString diaryAiApiKeyEnvironmentHint() const;
    QString diaryAiApiKeyHint() const;
    QString diaryAiApiKeyLabel() const;
    QString diaryAiBaseUrlHint() const;
    QString diaryAiBaseUrlLabel() const;
    QString diaryAiCompatibilityHint() const;
    QString diaryAiConfigReset() const;
    QString diaryAiConfigUpdated() const;
    QString diaryAiModelHint() const;
    QString diaryAiModelLabel() const;
    QString diaryAiProviderLabel() const;
    QString diaryAiSettingsHint() const;
    QString diaryAiSettingsTitle() const;
    QString diaryAiVisibilityHint() const;
    QString diaryAiVisibilityLabel() const;
    QString diaryAiVisibilityUpdated() const;
    QString diaryListSettingsHint() const;
    QString diaryListSettingsTitle() const;
    QString diaryListShowVisualMediaHint() const;
    QString diaryListShowVisualMediaLabel() const;
    QString diaryListShowVisualMediaUpdated() const;
    QString disabledLabel() const;
    QString disablePasscode() const;
    QString disablePasscodeMessage() const;
    QString disablePasscodeTitle() const;
    QString editMood() const;
    QString emotionalCompanionHint() const;
    QString emotionalCompanionLabel() const;
    QString emotionalCompanionUpdated() const;
    QString enabledLabel() const;
    QString language() const;
    QString languageSettingsHint() const;
    QString languageUpdated() const;
    QString migrationHint() const;
    QString migrationTitle() const;
    QString moodCreated() const;
    QString moodEmojiHint() const;
    QString moodEmojiLabel() const;
    QString moodLibraryEmpty() const;
    QString moodLibraryHint() const;
    QString moodLibraryTitle() const;
    QString moodNameHint() const;
    QString moodNameLabel() const;
    QString moodSaved() const;
    QString moodsReset() const;
    QString openMigrationPage() const;
    QString passcodeDisabled() const;
    QString passcodeSaved() const;
    QString passcodeUpdated() const;
    QString passwordSettingsHint() const;
    QString passwordSettingsTitle() const;
    QString pickWindowIcon() const;
    QString problemSuggestionHint() const;
    QString problemSuggestionLabel() const;
    QString problemSuggestionUpdated() const;
    QString resetAppIcon() const;
    QString resetAppName() const;
    QString resetBuildWindowIcon() const;
    QString resetDiaryAiConfig() const;
    QString restoreDefaultMoods() const;
    QString restoreDefaultMoodsMessage() const;
    QString restoreDefaultMoodsTitle() const;
    QString saveAction() const;
    QString setPasscodeAction() const;
    QString syncBuildWindowIcon() const;
    QString theme() const;
    QString themeSettingsHint() const;
    QString themeUpdated() const;

    // Language names
    QString systemLanguage() const;

private:
    QString failure(QStringView englishPrefix, QStringView chinesePrefix, const QString& errorText) const;
};
