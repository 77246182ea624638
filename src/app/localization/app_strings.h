#pragma once

#include "app/localization/localized_strings.h"

class QDate;
class QDateTime;

/// The app-wide texts in English or Simplified Chinese: dates, counts, failures, the navigation
/// shell with the page titles, and the actions every screen shares. The texts of one screen
/// live beside the diary's screens (features/diary/presentation/localization), resolved from
/// the locale the same way. A small value made afresh for each use from the locale in effect
/// there (views: `AppStrings(widget->locale())`); never cached, so a language switch reaches
/// every text made afterwards.
///
/// Failure texts (`...Failed(errorText)`) take the error's text form, which for the app's own
/// errors is `AppException::toString()` ("Exception: " + message); callers pass that, not the
/// bare message.
class AppStrings final : public LocalizedStrings {
public:
    using LocalizedStrings::LocalizedStrings;

    /// The patterns of formatDateTime and formatDay, for the same dates written elsewhere (an
    /// exported entry).
    static QString dateTimePattern();
    static QString dayPattern();

    // Dates and times, formatted as given (no time-zone conversion), digits only.
    /// "yyyy-MM-dd HH:mm" (24-hour clock).
    QString formatDateTime(const QDateTime& time) const;
    /// "yyyy-MM-dd".
    QString formatDay(const QDateTime& time) const;
    /// One day when both fall on the same calendar day, else "{start day} - {end day}".
    QString dateRangeLabel(const QDateTime& start, const QDateTime& end) const;
    /// A chosen calendar day as the date filter and the range picker show it: "MM-dd" when it
    /// lies in the year of today, "yyyy-MM-dd" otherwise.
    QString formatCalendarSelectionDate(const QDate& day, const QDate& today) const;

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

    // Failures: the prefix, ": " (English) or "：" (Chinese), then errorText
    QString failedToLoadEntries(const QString& errorText) const;
    QString failedToLoadTrash(const QString& errorText) const;
    QString failedToLoadMoods(const QString& errorText) const;
    QString entrySaveFailed(const QString& errorText) const;
    /// The editor's recovery copy of an unsaved entry could not be written (a full disk).
    QString recoveryCopyFailed(const QString& errorText) const;
    QString deleteEntryFailed(const QString& errorText) const;
    QString restoreFailed(const QString& errorText) const;
    QString clearTrashFailed(const QString& errorText) const;
    /// Files that stayed behind after their entries were deleted: "1 file could not be removed: …".
    QString filesNotRemoved(const QStringList& paths) const;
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

    // Page titles, shown in the shell's title bar
    QString editEntry() const;
    QString previewEntry() const;
    QString imagePreviewPageTitle() const;
    QString videoPreviewPageTitle() const;
    QString migrationTitle() const;

    // Common actions
    QString cancelAction() const;
    QString saveAction() const;

    // Date pickers: the two ends of a range, and each wheel's name and items
    QString rangeStartLabel() const;
    QString rangeEndLabel() const;
    QString datePickerYear() const;
    QString datePickerMonth() const;
    QString datePickerDay() const;
    /// "2025" / "2025年".
    QString datePickerYearItem(int year) const;
    /// The short month name ("May") / "5月".
    QString datePickerMonthItem(int month) const;
    /// "3" / "3日".
    QString datePickerDayItem(int day) const;

private:
    QString failure(QStringView englishPrefix, QStringView chinesePrefix, const QString& errorText) const;
};
