/*
 * Keeps the settings of the diary's AI analysis in one JSON map file and publishes them as
 * observable state. The controllers read the storage from the container, load from it in build()
 * and write through it on a change, which waits until the first load has ended. File access goes
 * to the storage worker as jobs, while protecting or unprotecting the key is a separate
 * asynchronous step before a write or after a read. The preset table supplies the defaults that
 * fill blank fields, both when a configuration is read and when it is saved.
 */
#include "features/diary/services/diary_ai_settings.h"

#include "core/json/json.h"
#include "core/platform/data_protection.h"
#include "core/platform/documents_folder.h"
#include "core/state/future_utils.h"
#include "core/storage/data_root.h"
#include "core/storage/settings_file.h"
#include "core/storage/storage_worker.h"

#include <QStringDecoder>

#include <iterator>

const Provider<DiaryAiSettingsStorage>
    diaryAiSettingsStorageProvider("diaryAiSettingsStorageProvider", [](ProviderContainer& container) {
        return std::make_shared<DiaryAiSettingsStorage>(container.read(documentsFolderProvider),
                                                        container.read(storageWorkerProvider),
                                                        container.read(dataProtectionProvider));
    });

// The controllers get the container itself, not the storage, because they look the storage up
// again at each build and each change.
const Provider<DiaryAiConfigController>
    diaryAiConfigControllerProvider("diaryAiConfigControllerProvider", [](ProviderContainer& container) {
        return std::make_shared<DiaryAiConfigController>(container);
    });

const Provider<DiaryAiVisibilityController>
    diaryAiVisibilityControllerProvider("diaryAiVisibilityControllerProvider", [](ProviderContainer& container) {
        return std::make_shared<DiaryAiVisibilityController>(container);
    });

const Provider<EmotionalCompanionVisibilityController> emotionalCompanionVisibilityControllerProvider(
    "emotionalCompanionVisibilityControllerProvider",
    [](ProviderContainer& container) { return std::make_shared<EmotionalCompanionVisibilityController>(container); });

const Provider<ProblemSuggestionVisibilityController> problemSuggestionVisibilityControllerProvider(
    "problemSuggestionVisibilityControllerProvider",
    [](ProviderContainer& container) { return std::make_shared<ProblemSuggestionVisibilityController>(container); });

namespace {

// These names are the file format. After a rename, values already saved under the old name would
// no longer be read, yet they would stay in the file, because writes keep members they do not
// concern.
const char* const presetKey = "ai_provider_preset";
const char* const baseUrlKey = "ai_base_url";
const char* const modelKey = "ai_model";
const char* const protectedApiKeyKey = "ai_api_key_protected";
// The two plain names are only read and erased here, never set. A switch change carries them over
// with the rest of the map; only writeConfig drops them.
const char* const plainApiKeyKey = "ai_api_key";
const char* const legacyApiKeyKey = "dashscope_api_key";
const char* const visibilityKey = "ai_analysis_enabled";
const char* const emotionalCompanionKey = "emotional_companion_enabled";
const char* const problemSuggestionKey = "problem_suggestion_enabled";

/// A string member that is not blank, trimmed; nothing for anything else.
std::optional<QString> readString(const Json& object, const char* key)
{
    const std::optional<QString> text = settingsFile::stringMember(object, key);
    // Blank counts as absent so that callers can chain a default: "  qwen-plus " gives
    // "qwen-plus", while "   " gives nothing and fromJson falls back to the preset's value.
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return text->trimmed();
}

/// The text of a key that was protected; nothing when the bytes are no UTF-8 or the key is blank.
std::optional<QString> keyFromBytes(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The type must be QString: decode() returns a proxy that does its work on conversion, so
    // hasError() below means something only after this line. Invalid bytes become replacement
    // characters instead of stopping the decoder, hence the separate check.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError() || text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return text.trimmed();
}

/// Submits a job to the storage worker, if the worker still exists.
template <typename Job>
auto onWorker(const std::weak_ptr<StorageWorker>& weakWorker, Job job) -> QFuture<std::invoke_result_t<Job>>
{
    // The strong reference lives only for this call, long enough to submit the job without the
    // worker vanishing in between.
    const std::shared_ptr<StorageWorker> worker = weakWorker.lock();
    if (!worker) {
        // A closed storage is reported through the future, not thrown, so callers handle it like a
        // failed job and value continuations chained to it are skipped.
        return failedFuture<std::invoke_result_t<Job>>(AppException(QStringLiteral("The storage has been closed")));
    }
    return worker->submit(std::move(job));
}

/// Runs a change once the holder's first load has ended, so the value it restores on failure
/// is the loaded one and not a stale "none".
template <typename T>
QFuture<void> afterBuild(AsyncStateHolder<T>& holder, std::function<QFuture<void>()> change)
{
    // With the load already over, the change starts at once, within the caller's own call.
    if (!holder.state().isLoading()) {
        return change();
    }
    // The callback ignores the finished future it receives, since only the moment matters, not the
    // loaded value. The change returns a future itself; unwrap() flattens the two, so the caller's
    // future ends with the change and not with its start.
    return continueOn(&holder, holder.future(), [change = std::move(change)](QFuture<T>) { return change(); }).unwrap();
}

} // namespace

// --- presets ---------------------------------------------------------------------------------

namespace {

struct PresetInfo {
    DiaryAiProviderPreset preset;
    // Must be lower case, because diaryAiPresetFromId lower-cases the text it looks for but not
    // this id.
    const char* id;
    const char* label;
    const char* defaultBaseUrl;
    const char* defaultModel;
    const char* displayString;
};

/// Every preset in declaration order, which is also the order in which they are offered.
constexpr PresetInfo presetTable[] = {
    {DiaryAiProviderPreset::dashScope, "dashscope", "Qwen / DashScope",
     "https://dashscope.aliyuncs.com/compatible-mode/v1/", "qwen-plus", "DiaryAiProviderPreset.dashScope"},
    {DiaryAiProviderPreset::openAi, "openai", "OpenAI", "https://api.openai.com/v1/", "gpt-4.1-mini",
     "DiaryAiProviderPreset.openAi"},
    {DiaryAiProviderPreset::anthropic, "anthropic", "Claude (compat)", "https://api.anthropic.com/v1/",
     "claude-sonnet-4-5", "DiaryAiProviderPreset.anthropic"},
    {DiaryAiProviderPreset::gemini, "gemini", "Gemini (compat)",
     "https://generativelanguage.googleapis.com/v1beta/openai/", "gemini-2.5-flash", "DiaryAiProviderPreset.gemini"},
    {DiaryAiProviderPreset::openRouter, "openrouter", "OpenRouter", "https://openrouter.ai/api/v1/",
     "openai/gpt-4.1-mini", "DiaryAiProviderPreset.openRouter"},
    {DiaryAiProviderPreset::custom, "custom", "Custom", "", "", "DiaryAiProviderPreset.custom"},
};

const PresetInfo& presetInfo(DiaryAiProviderPreset preset)
{
    for (const PresetInfo& info : presetTable) {
        if (info.preset == preset) {
            return info;
        }
    }
    // Reached only for a value that has no row. The table has six rows, so this is index 5, the
    // custom row; custom therefore has to stay last when presets are added.
    return presetTable[std::size(presetTable) - 1];
}

} // namespace

const QList<DiaryAiProviderPreset>& allDiaryAiProviderPresets()
{
    // Built from the table on first use and kept for the life of the program, so the returned
    // reference stays valid and a new row appears in the list by itself.
    static const QList<DiaryAiProviderPreset> presets = [] {
        QList<DiaryAiProviderPreset> list;
        for (const PresetInfo& info : presetTable) {
            list.append(info.preset);
        }
        return list;
    }();
    return presets;
}

QString diaryAiPresetId(DiaryAiProviderPreset preset)
{
    return QString::fromUtf8(presetInfo(preset).id);
}

QString diaryAiPresetLabel(DiaryAiProviderPreset preset)
{
    return QString::fromUtf8(presetInfo(preset).label);
}

QString diaryAiPresetDefaultBaseUrl(DiaryAiProviderPreset preset)
{
    return QString::fromUtf8(presetInfo(preset).defaultBaseUrl);
}

QString diaryAiPresetDefaultModel(DiaryAiProviderPreset preset)
{
    return QString::fromUtf8(presetInfo(preset).defaultModel);
}

QString diaryAiPresetDisplayString(DiaryAiProviderPreset preset)
{
    return QString::fromUtf8(presetInfo(preset).displayString);
}

DiaryAiProviderPreset diaryAiPresetFromId(const std::optional<QString>& id)
{
    if (!id) {
        return DiaryAiProviderPreset::custom;
    }
    // " OpenAI " becomes "openai" and matches the openAi row.
    const QString wanted = id->trimmed().toLower();
    for (const PresetInfo& info : presetTable) {
        if (wanted == QLatin1StringView(info.id)) {
            return info.preset;
        }
    }
    // An unknown id keeps the URL and model stored beside it, but fromJson replaces the id with
    // "custom", and the next save writes that.
    return DiaryAiProviderPreset::custom;
}

// --- configuration ---------------------------------------------------------------------------

QString DiaryAiProviderConfig::normalizedBaseUrl() const
{
    const QString trimmed = baseUrl.trimmed();
    // The result can still be empty: the custom preset has an empty default, so a blank URL stays
    // blank there. The same holds for normalizedModel.
    return trimmed.isEmpty() ? diaryAiPresetDefaultBaseUrl(preset()) : trimmed;
}

QString DiaryAiProviderConfig::normalizedModel() const
{
    const QString trimmed = model.trimmed();
    return trimmed.isEmpty() ? diaryAiPresetDefaultModel(preset()) : trimmed;
}

std::optional<QString> DiaryAiProviderConfig::normalizedApiKey() const
{
    if (!apiKey || apiKey->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return apiKey->trimmed();
}

DiaryAiProviderConfig DiaryAiProviderConfig::forPreset(DiaryAiProviderPreset preset)
{
    // The values follow the field order of the struct: id, base URL, model, key. Reordering the
    // three text fields would swap them without a compile error.
    return DiaryAiProviderConfig{diaryAiPresetId(preset), diaryAiPresetDefaultBaseUrl(preset),
                                 diaryAiPresetDefaultModel(preset), std::nullopt};
}

DiaryAiProviderConfig DiaryAiProviderConfig::copyWith(const OptionalPatch<QString>& newApiKey,
                                                      const std::optional<QString>& newBaseUrl,
                                                      const std::optional<QString>& newModel) const
{
    DiaryAiProviderConfig copy = *this;
    copy.apiKey = newApiKey.applyTo(apiKey);
    // An empty text is a value and replaces the old one; only an absent optional keeps it.
    if (newBaseUrl) {
        copy.baseUrl = *newBaseUrl;
    }
    if (newModel) {
        copy.model = *newModel;
    }
    return copy;
}

Json DiaryAiProviderConfig::toJson() const
{
    Json object = Json::object();
    object[presetKey] = json::fromString(diaryAiPresetId(preset()));
    // Normalized values are written, so preset "openai" with a blank model is stored as
    // "gpt-4.1-mini" and no longer follows a later change of the default. Blank fields of a custom
    // preset are stored as empty texts, which fromJson reads back as empty.
    object[baseUrlKey] = json::fromString(normalizedBaseUrl());
    object[modelKey] = json::fromString(normalizedModel());
    return object;
}

DiaryAiProviderConfig DiaryAiProviderConfig::fromJson(const Json& object)
{
    // A file without any of the three members was written before there were presets, when
    // DashScope was the only provider.
    const bool hasPresetMembers =
        json::member(object, presetKey) || json::member(object, baseUrlKey) || json::member(object, modelKey);
    // An empty object gives dashScope. An object with only "ai_model" has a preset member but no
    // id, so diaryAiPresetFromId gets nothing and returns custom.
    const DiaryAiProviderPreset preset =
        hasPresetMembers ? diaryAiPresetFromId(readString(object, presetKey)) : DiaryAiProviderPreset::dashScope;
    DiaryAiProviderConfig config;
    config.presetId = diaryAiPresetId(preset);
    config.baseUrl = readString(object, baseUrlKey).value_or(diaryAiPresetDefaultBaseUrl(preset));
    config.model = readString(object, modelKey).value_or(diaryAiPresetDefaultModel(preset));
    // Provisional: readConfig replaces this key when the protected one can be read.
    config.apiKey = readString(object, plainApiKeyKey);
    if (!config.apiKey) {
        config.apiKey = readString(object, legacyApiKeyKey);
    }
    return config;
}

const DiaryAiProviderConfig& defaultDiaryAiConfig()
{
    static const DiaryAiProviderConfig config = DiaryAiProviderConfig::forPreset(DiaryAiProviderPreset::dashScope);
    return config;
}

// --- storage ---------------------------------------------------------------------------------

DiaryAiSettingsStorage::DiaryAiSettingsStorage(std::shared_ptr<const DocumentsFolder> documents,
                                               std::shared_ptr<StorageWorker> worker,
                                               std::shared_ptr<DataProtection> protection)
    : m_documents(std::move(documents))
    , m_worker(std::move(worker))
    , m_protection(std::move(protection))
{
}

QString DiaryAiSettingsStorage::settingsFile() const
{
    return dataRoot::settingsFilePath(*m_documents, QStringLiteral("diary_ai_settings.json"));
}

Json DiaryAiSettingsStorage::readRaw() const
{
    return settingsFile::readMap(settingsFile());
}

void DiaryAiSettingsStorage::writeRaw(const Json& map) const
{
    settingsFile::writeMap(settingsFile(), map);
}

bool DiaryAiSettingsStorage::readSwitch(const char* key) const
{
    const Json map = readRaw();
    const Json* value = json::member(map, key);
    // A missing member and one of another type, such as the text "false", both read as true; only
    // a real JSON false switches off.
    return (value && value->is_boolean()) ? value->get<bool>() : true;
}

void DiaryAiSettingsStorage::writeSwitch(const char* key, bool enabled) const
{
    // The map is read again right before the change, so the configuration, the key and the other
    // switches are carried over as they now stand in the file. True is stored explicitly too, not
    // expressed by removing the member.
    Json map = readRaw();
    map[key] = enabled;
    writeRaw(map);
}

// The named accessors below hide the member names and match the Read and Write pointer types,
// which is how the switch controllers are bound to one switch each.
bool DiaryAiSettingsStorage::readVisibility() const
{
    return readSwitch(visibilityKey);
}

bool DiaryAiSettingsStorage::readEmotionalCompanionVisibility() const
{
    return readSwitch(emotionalCompanionKey);
}

bool DiaryAiSettingsStorage::readProblemSuggestionVisibility() const
{
    return readSwitch(problemSuggestionKey);
}

void DiaryAiSettingsStorage::writeVisibility(bool enabled) const
{
    writeSwitch(visibilityKey, enabled);
}

void DiaryAiSettingsStorage::writeEmotionalCompanionVisibility(bool enabled) const
{
    writeSwitch(emotionalCompanionKey, enabled);
}

void DiaryAiSettingsStorage::writeProblemSuggestionVisibility(bool enabled) const
{
    writeSwitch(problemSuggestionKey, enabled);
}

QFuture<DiaryAiProviderConfig> DiaryAiSettingsStorage::readConfig() const
{
    // The callbacks capture a copy, not this, because they may run after the caller has let go of
    // the storage. Copying costs only a few smart pointers, and the copy keeps the folder and the
    // protection alive until the chain ends.
    const DiaryAiSettingsStorage self = *this;
    return onWorker(m_worker, [self] { return self.readRaw(); })
        .then(QtFuture::Launch::Sync,
              [self](const Json& map) -> QFuture<DiaryAiProviderConfig> {
                  // Already holds a plain key if the file has one, so each early return below
                  // falls back to it.
                  const DiaryAiProviderConfig config = DiaryAiProviderConfig::fromJson(map);
                  const std::optional<QString> stored = settingsFile::stringMember(map, protectedApiKeyKey);
                  if (!stored) {
                      return readyFuture(config);
                  }
                  // Without the abort flag Qt skips invalid characters and returns other bytes
                  // than were stored.
                  const auto decoded =
                      QByteArray::fromBase64Encoding(stored->toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
                  if (!decoded || decoded.decoded.isEmpty()) {
                      return readyFuture(config);
                  }
                  // A key that this user cannot unprotect counts as absent; the plain keys of
                  // older files then stand in for it.
                  return self.m_protection->unprotect(decoded.decoded)
                      .then(QtFuture::Launch::Sync, [config](const std::optional<QByteArray>& plain) {
                          // Unprotected bytes that are no UTF-8 or blank are treated like a failed
                          // unprotect: config keeps its plain key, if any.
                          const std::optional<QString> key = plain ? keyFromBytes(*plain) : std::nullopt;
                          return key ? config.copyWith(*key) : config;
                      });
              })
        .unwrap();
}

QFuture<void> DiaryAiSettingsStorage::writeConfig(const DiaryAiProviderConfig& config) const
{
    const DiaryAiSettingsStorage self = *this;
    const std::optional<QString> key = config.normalizedApiKey();
    // Both branches give the same future type, so one chain serves both cases. Without a key the
    // future is ready and holds nothing, and the chain goes on to remove the stored key.
    QFuture<std::optional<QByteArray>> protectedKey =
        key ? m_protection->protect(key->toUtf8())
                  .then(QtFuture::Launch::Sync, [](const QByteArray& bytes) { return std::optional(bytes); })
            : readyFuture(std::optional<QByteArray>());
    return protectedKey
        .then(QtFuture::Launch::Sync,
              [self, members = config.toJson()](const std::optional<QByteArray>& sealed) {
                  // Reading, changing and writing the map form a single job, and it is submitted
                  // only once the key is sealed. If protecting fails, this callback is skipped and
                  // the file is not touched.
                  return onWorker(self.m_worker, [self, members, sealed] {
                      Json map = self.readRaw();
                      // All three key members go first, whether or not a new key follows. A plain
                      // key left behind would come back in readConfig after the user had cleared
                      // the key.
                      map.erase(legacyApiKeyKey);
                      map.erase(plainApiKeyKey);
                      map.erase(protectedApiKeyKey);
                      for (const auto& [name, value] : members.items()) {
                          map[name] = value;
                      }
                      if (sealed) {
                          // Standard Base64, matching the default decoding in readConfig; the
                          // sealed bytes are not text and could not be a JSON string as they are.
                          map[protectedApiKeyKey] = sealed->toBase64().toStdString();
                      }
                      self.writeRaw(map);
                  });
              })
        .unwrap();
}

// --- state holders ---------------------------------------------------------------------------

DiaryAiConfigController::DiaryAiConfigController(ProviderContainer& container)
    : SettingsController(container.read(storageWorkerProvider))
    , m_container(container)
{
}

QFuture<DiaryAiProviderConfig> DiaryAiConfigController::build()
{
    // readConfig submits its own worker job and may wait for the key, so its future is returned
    // directly instead of going through load() as the switches do.
    return m_container.read(diaryAiSettingsStorageProvider)->readConfig();
}

QFuture<void> DiaryAiConfigController::save(const DiaryAiProviderConfig& config)
{
    // Fetched now and captured, so the write needs no look-up in the container after the wait.
    auto storage = m_container.read(diaryAiSettingsStorageProvider);
    // Normalizing before publishing makes the visible state agree with what toJson stores: a blank
    // model under "openai" shows as "gpt-4.1-mini" at once, not only after a restart. A blank key
    // is passed on as absent.
    const DiaryAiProviderConfig normalized =
        config.copyWith(config.normalizedApiKey(), config.normalizedBaseUrl(), config.normalizedModel());
    return afterBuild<DiaryAiProviderConfig>(*this, [this, storage, normalized] {
        return updateWith(normalized, defaultDiaryAiConfig(),
                          [storage, normalized] { return storage->writeConfig(normalized); });
    });
}

QFuture<void> DiaryAiConfigController::reset()
{
    // The default has no key, so writeConfig erases the stored one; the switches survive because
    // they are not among the members toJson returns.
    return save(defaultDiaryAiConfig());
}

// Both pointers must belong to the same switch, or a change would be stored under one name and
// loaded from another.
DiaryAiSwitchController::DiaryAiSwitchController(ProviderContainer& container, Read read, Write write)
    : SettingsController(container.read(storageWorkerProvider))
    , m_container(container)
    , m_read(read)
    , m_write(write)
{
}

QFuture<bool> DiaryAiSwitchController::build()
{
    auto storage = m_container.read(diaryAiSettingsStorageProvider);
    // The read blocks on the file, so it is handed to load() as a job instead of being called
    // here. The pointer is copied into the job, which then does not depend on this controller.
    return load([storage, read = m_read] { return ((*storage).*read)(); });
}

QFuture<void> DiaryAiSwitchController::setEnabled(bool enabled)
{
    auto storage = m_container.read(diaryAiSettingsStorageProvider);
    return afterBuild<bool>(*this, [this, storage, write = m_write, enabled] {
        // The default true is the same one readSwitch and resolveDiaryAiSwitch use; the three have
        // to change together.
        return update(enabled, true, [storage, write, enabled] { ((*storage).*write)(enabled); });
    });
}

// This and the two classes below add only their pair of accessors. A type of its own lets each
// switch have its own provider.
DiaryAiVisibilityController::DiaryAiVisibilityController(ProviderContainer& container)
    : DiaryAiSwitchController(container, &DiaryAiSettingsStorage::readVisibility,
                              &DiaryAiSettingsStorage::writeVisibility)
{
}

EmotionalCompanionVisibilityController::EmotionalCompanionVisibilityController(ProviderContainer& container)
    : DiaryAiSwitchController(container, &DiaryAiSettingsStorage::readEmotionalCompanionVisibility,
                              &DiaryAiSettingsStorage::writeEmotionalCompanionVisibility)
{
}

ProblemSuggestionVisibilityController::ProblemSuggestionVisibilityController(ProviderContainer& container)
    : DiaryAiSwitchController(container, &DiaryAiSettingsStorage::readProblemSuggestionVisibility,
                              &DiaryAiSettingsStorage::writeProblemSuggestionVisibility)
{
}

DiaryAiProviderConfig resolveDiaryAiConfig(const AsyncValue<DiaryAiProviderConfig>& state)
{
    // hasData() comes first because value() is dereferenced. The caller cannot tell a default from
    // a loaded value: during loading the result has no key even if one is stored.
    return state.hasData() ? *state.value() : defaultDiaryAiConfig();
}

bool resolveDiaryAiSwitch(const AsyncValue<bool>& state)
{
    // A switch stored as off also reads as on here until its load has ended.
    return state.hasData() ? *state.value() : true;
}
