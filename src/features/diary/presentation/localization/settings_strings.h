#pragma once

#include "app/localization/localized_strings.h"

// Declared opaquely so this header does not pull in the modules of the choices; the icon
// presets' members in declaration order: orbital, sunrise, neonPulse, terminalCore, navigator.
enum class AppIconPreset;
enum class AppLanguage;
enum class DiaryThemePreset;

/// The settings page's texts, with the names of the choices it offers (language, theme, app
/// icon) and the passcode status line.
class SettingsStrings final : public LocalizedStrings {
public:
    using LocalizedStrings::LocalizedStrings;

    // Names of the choices
    /// systemLanguage for system; "English" and "中文" in both languages.
    QString titleForLanguage(AppLanguage language) const;
    QString titleForTheme(DiaryThemePreset preset) const;
    QString titleForAppIcon(AppIconPreset preset) const;
    /// "Password：On" / "密码：开启" (a full-width colon in both languages).
    QString passwordStatus(bool enabled) const;
    /// "AI analysis: On · Qwen / DashScope · qwen-plus": the analysis switch, the provider's
    /// label and the model.
    QString diaryAiSummary(bool analysisEnabled, const QString& providerLabel, const QString& model) const;
    QString systemLanguage() const;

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
    QString buildWindowIconLabel() const;
    QString buildWindowIconReset() const;
    QString currentDataLocation() const;
    QString customMoodBadge() const;
    QString defaultMoodBadge() const;
    QString diaryAiApiKeyEnvironmentHint() const;
    QString diaryAiApiKeyHint() const;
    QString diaryAiApiKeyLabel() const;
    QString diaryAiBaseUrlHint() const;
    QString diaryAiBaseUrlLabel() const;
    /// Shown under the base URL while it names plain http to another computer.
    QString diaryAiClearTextWarning() const;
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
    QString diaryListShowOnThisDayHint() const;
    QString diaryListShowOnThisDayLabel() const;
    QString diaryListShowOnThisDayUpdated() const;
    QString diaryListShowOnThisDayUpdateFailed(const QString& errorText) const;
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
    QString syncBuildWindowIcon() const;
    QString theme() const;
    QString themeSettingsHint() const;
    QString themeUpdated() const;
};
