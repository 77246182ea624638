#pragma once

#include "features/diary/services/diary_ai_settings.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <memory>

class KitActionButton;
class KitPill;
class PasscodeErrorLabel;
class PasswordDialogField;
class ProviderContainer;
class QLabel;
class QLineEdit;

/// The settings page's form for the diary AI: the provider pills, the base URL, model and API key
/// fields, and the buttons that save the configuration or put the default one back.
///
/// The form is filled from the stored configuration once, when it has finished loading (from the
/// default configuration when loading failed); later changes of the stored value never overwrite
/// what the user is typing. Choosing a provider other than "custom" puts its base URL and model
/// into the fields; nothing is saved until Save (or Enter in the key field). While the base URL
/// names plain http to another computer, a warning under the field says that the key and the
/// entry would travel unencrypted.
class DiaryAiSettingsForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiaryAiSettingsForm)

public:
    explicit DiaryAiSettingsForm(ProviderContainer& container, QWidget* parent = nullptr);

    DiaryAiProviderPreset selectedPreset() const { return m_preset; }
    /// "settings-diary-ai-base-url", "settings-diary-ai-model", "settings-diary-ai-api-key".
    QLineEdit* baseUrlField() const { return m_baseUrl; }
    QLineEdit* modelField() const { return m_model; }
    PasswordDialogField* apiKeyField() const { return m_apiKey; }
    /// "settings-diary-ai-base-url-warning"; hidden while the base URL is safe.
    QLabel* clearTextWarning() const;
    KitPill* presetPill(DiaryAiProviderPreset preset) const;
    KitActionButton* saveButton() const { return m_save; }
    KitActionButton* resetButton() const { return m_reset; }
    bool isFilled() const { return m_filled; }
    bool isSaving() const { return m_saving; }

    void selectPreset(DiaryAiProviderPreset preset);
    void save();
    void reset();

protected:
    void changeEvent(QEvent* event) override;

private:
    void fillOnceLoaded();
    void fill(const DiaryAiProviderConfig& config);
    void showPreset(DiaryAiProviderPreset preset);
    void updateWarning();
    /// The button whose action runs, or nullptr when none does.
    void setSaving(KitActionButton* running);
    void finish(QFuture<void> done, bool wasReset, std::function<DiaryAiProviderConfig()> shownAfterwards);
    void updateTexts();

    ProviderContainer& m_container;
    std::shared_ptr<DiaryAiConfigController> m_config;
    DiaryAiProviderPreset m_preset = DiaryAiProviderPreset::dashScope;
    bool m_filled = false;
    bool m_saving = false;

    QLabel* m_compatibility = nullptr;
    QLabel* m_providerLabel = nullptr;
    QList<KitPill*> m_pills;
    QLineEdit* m_baseUrl = nullptr;
    PasscodeErrorLabel* m_warning = nullptr;
    QLineEdit* m_model = nullptr;
    PasswordDialogField* m_apiKey = nullptr;
    QLabel* m_environmentHint = nullptr;
    KitActionButton* m_reset = nullptr;
    KitActionButton* m_save = nullptr;
};
