#pragma once

#include "core/json/json_fwd.h"
#include "core/state/optional_patch.h"
#include "core/state/provider_container.h"
#include "core/storage/settings_controller.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class DataProtection;
class DocumentsFolder;
class StorageWorker;

/// The AI providers the settings offer, in the order they are offered.
enum class DiaryAiProviderPreset { dashScope, openAi, anthropic, gemini, openRouter, custom };

const QList<DiaryAiProviderPreset>& allDiaryAiProviderPresets();
/// The stored id ("dashscope", "openai", "anthropic", "gemini", "openrouter", "custom").
QString diaryAiPresetId(DiaryAiProviderPreset preset);
/// The label shown for the preset, the same in every language.
QString diaryAiPresetLabel(DiaryAiProviderPreset preset);
/// The provider's OpenAI-compatible endpoint base, ending in "/"; empty for custom.
QString diaryAiPresetDefaultBaseUrl(DiaryAiProviderPreset preset);
/// The model used when none is entered; empty for custom.
QString diaryAiPresetDefaultModel(DiaryAiProviderPreset preset);
/// "DiaryAiProviderPreset." followed by the member's name.
QString diaryAiPresetDisplayString(DiaryAiProviderPreset preset);
/// The preset whose id equals the text trimmed and lower-cased; custom for anything else.
DiaryAiProviderPreset diaryAiPresetFromId(const std::optional<QString>& id);

/// What the user chose for the AI analysis: provider, endpoint, model and key, as entered.
struct DiaryAiProviderConfig {
    QString presetId;
    QString baseUrl;
    QString model;
    std::optional<QString> apiKey;

    DiaryAiProviderPreset preset() const { return diaryAiPresetFromId(presetId); }
    /// The base URL trimmed, or the preset's default when blank.
    QString normalizedBaseUrl() const;
    /// The model trimmed, or the preset's default when blank.
    QString normalizedModel() const;
    /// The key trimmed; nothing when there is no key or it is blank.
    std::optional<QString> normalizedApiKey() const;

    /// The preset's defaults and no key.
    static DiaryAiProviderConfig forPreset(DiaryAiProviderPreset preset);

    /// A copy with the given fields replaced; the preset always stays. The key distinguishes
    /// "not given" (kept) from "given as absent" (cleared).
    DiaryAiProviderConfig copyWith(const OptionalPatch<QString>& apiKey = {},
                                   const std::optional<QString>& baseUrl = std::nullopt,
                                   const std::optional<QString>& model = std::nullopt) const;

    /// The stored members: "ai_provider_preset" (canonical id), "ai_base_url", "ai_model", in this
    /// order. The key is never part of it.
    Json toJson() const;
    /// Reads the stored members. The key comes from the plain keys of older files only
    /// ("ai_api_key", then "dashscope_api_key"); the protected key is the storage's business.
    static DiaryAiProviderConfig fromJson(const Json& object);

    bool operator==(const DiaryAiProviderConfig&) const = default;
};

/// The configuration used when nothing is stored: the DashScope preset without a key.
const DiaryAiProviderConfig& defaultDiaryAiConfig();

/// "diary_ai_settings.json", a map file: the AI provider, endpoint, model, the protected key and
/// three switches. Every change is a read-modify-write that keeps members it does not concern.
///
/// The key is stored only in protected form, under "ai_api_key_protected": the bytes that
/// DataProtection made of the key's UTF-8 bytes, in standard Base64. Plain keys of older files
/// ("ai_api_key", "dashscope_api_key") are read, and removed whenever the configuration is
/// written.
///
/// The plain file operations block and belong on the storage worker; readConfig and writeConfig
/// are asynchronous because the key's protection may have to wait for the keyring.
class DiaryAiSettingsStorage final {
public:
    DiaryAiSettingsStorage(std::shared_ptr<const DocumentsFolder> documents, std::shared_ptr<StorageWorker> worker,
                           std::shared_ptr<DataProtection> protection);

    QString settingsFile() const;

    /// Every member of the file, including ones this version does not know.
    Json readRaw() const;
    /// Writes the whole map; an empty map deletes the file.
    void writeRaw(const Json& map) const;

    bool readVisibility() const;
    bool readEmotionalCompanionVisibility() const;
    bool readProblemSuggestionVisibility() const;
    void writeVisibility(bool enabled) const;
    void writeEmotionalCompanionVisibility(bool enabled) const;
    void writeProblemSuggestionVisibility(bool enabled) const;

    /// The stored configuration with its key: the protected key when it can be unprotected,
    /// else a plain key of an older file, else none.
    QFuture<DiaryAiProviderConfig> readConfig() const;
    /// Replaces the configuration's members and the key (protected first; a failure to protect
    /// writes nothing and fails like a file error).
    QFuture<void> writeConfig(const DiaryAiProviderConfig& config) const;

private:
    bool readSwitch(const char* key) const;
    void writeSwitch(const char* key, bool enabled) const;

    std::shared_ptr<const DocumentsFolder> m_documents;
    /// Not owned: jobs on the worker hold this storage, and the worker must never be the one
    /// to release its own last reference.
    std::weak_ptr<StorageWorker> m_worker;
    std::shared_ptr<DataProtection> m_protection;
};

/// The configuration the settings page edits and the analysis uses.
class DiaryAiConfigController final : public SettingsController<DiaryAiProviderConfig> {
public:
    explicit DiaryAiConfigController(ProviderContainer& container);

    /// Publishes the configuration with its base URL, model and key normalized, then writes it.
    QFuture<void> save(const DiaryAiProviderConfig& config);
    /// Back to the default configuration; the stored key is removed, the switches stay.
    QFuture<void> reset();

protected:
    QFuture<DiaryAiProviderConfig> build() override;

private:
    ProviderContainer& m_container;
};

/// One of the three AI switches; true unless switched off.
class DiaryAiSwitchController : public SettingsController<bool> {
public:
    using Read = bool (DiaryAiSettingsStorage::*)() const;
    using Write = void (DiaryAiSettingsStorage::*)(bool) const;

    DiaryAiSwitchController(ProviderContainer& container, Read read, Write write);

    QFuture<void> setEnabled(bool enabled);

protected:
    QFuture<bool> build() override;

private:
    ProviderContainer& m_container;
    Read m_read;
    Write m_write;
};

/// Whether the editor shows the AI block ("ai_analysis_enabled").
class DiaryAiVisibilityController final : public DiaryAiSwitchController {
public:
    explicit DiaryAiVisibilityController(ProviderContainer& container);
};

/// Whether the analysis asks for and shows the emotional-support text ("emotional_companion_enabled").
class EmotionalCompanionVisibilityController final : public DiaryAiSwitchController {
public:
    explicit EmotionalCompanionVisibilityController(ProviderContainer& container);
};

/// Whether the analysis asks for and shows the problem suggestion ("problem_suggestion_enabled").
class ProblemSuggestionVisibilityController final : public DiaryAiSwitchController {
public:
    explicit ProblemSuggestionVisibilityController(ProviderContainer& container);
};

/// The loaded configuration; the default one while loading and after a failed load.
DiaryAiProviderConfig resolveDiaryAiConfig(const AsyncValue<DiaryAiProviderConfig>& state);
/// The loaded switch; true while loading and after a failed load.
bool resolveDiaryAiSwitch(const AsyncValue<bool>& state);

extern const Provider<DiaryAiSettingsStorage> diaryAiSettingsStorageProvider;
extern const Provider<DiaryAiConfigController> diaryAiConfigControllerProvider;
extern const Provider<DiaryAiVisibilityController> diaryAiVisibilityControllerProvider;
extern const Provider<EmotionalCompanionVisibilityController> emotionalCompanionVisibilityControllerProvider;
extern const Provider<ProblemSuggestionVisibilityController> problemSuggestionVisibilityControllerProvider;
