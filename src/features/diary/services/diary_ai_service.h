#pragma once

#include "core/state/provider_container.h"
#include "features/diary/domain/diary_entry.h"
#include "features/diary/services/diary_ai_settings.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QUrl;

/// Why an analysis produced nothing.
enum class DiaryAiFailure {
    /// No key in the settings and none given to the process.
    apiKeyMissing,
    /// The request URL is empty or unusable, or there is no model id.
    configurationInvalid,
    /// Title, content, location and tags are all blank.
    insufficientInput,
    /// The request did not complete, timed out, or was refused with a status of 400 or more.
    requestFailed,
    /// The answer could not be read as an analysis, or the analysis is empty.
    invalidResponse,
};

/// The outcome of one analysis: an analysis exactly when isSuccess, a failure otherwise, and the
/// HTTP status when the provider answered but refused.
struct DiaryAiResult {
    bool isSuccess = false;
    std::optional<DiaryEntryAiAnalysis> analysis;
    std::optional<DiaryAiFailure> failure;
    std::optional<int> statusCode;

    static DiaryAiResult success(DiaryEntryAiAnalysis analysis);
    static DiaryAiResult failed(DiaryAiFailure failure, std::optional<int> statusCode = std::nullopt);

    bool operator==(const DiaryAiResult&) const = default;
};

/// Keys given to the process for set-ups without a saved key. They are read from the
/// environment variables DIARY_AI_API_KEY and, for older set-ups, DASHSCOPE_API_KEY; they are
/// never part of the program itself.
struct DiaryAiFallbackKeys {
    QString diaryAiApiKey;
    QString dashScopeApiKey;

    static DiaryAiFallbackKeys fromEnvironment();
    /// DIARY_AI_API_KEY trimmed when not blank, else DASHSCOPE_API_KEY trimmed (maybe empty).
    QString fallbackKey() const;
};

/// Sends one diary entry to the chosen OpenAI-style chat-completions endpoint and reads the answer
/// as a DiaryEntryAiAnalysis. One call is one request: nothing is retried, streamed or cached. The
/// service keeps no state between calls; it reads the configuration anew each time. Runs on the UI
/// thread's event loop.
class DiaryAiService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiaryAiService)

public:
    /// The limit for the whole exchange, from sending the request to the last byte of the answer.
    static constexpr std::chrono::milliseconds defaultTimeLimit{45000};

    DiaryAiService(ProviderContainer& container, DiaryAiFallbackKeys fallbackKeys,
                   std::chrono::milliseconds timeLimit = defaultTimeLimit, QObject* parent = nullptr);
    ~DiaryAiService() override;

    /// Analyses the entry. Every expected failure comes back as a result; the future fails only
    /// on a programming error.
    QFuture<DiaryAiResult> analyzeEntry(const DiaryEntry& entry, bool emotionalCompanion, bool problemSuggestion,
                                        bool chinese);

    /// The configuration holder's value; the stored configuration while that is loading or
    /// failed; the default configuration when the file cannot be read either.
    QFuture<DiaryAiProviderConfig> resolveConfig();

    /// The configuration with the fallback key when it has no key of its own.
    static DiaryAiProviderConfig withEnvironmentFallbacks(const DiaryAiProviderConfig& config,
                                                          const DiaryAiFallbackKeys& keys);
    /// The chat-completions endpoint of a base URL: used as it is when it already ends in
    /// "/chat/completions", else "chat/completions" is appended after a "/". Nothing for a blank base.
    static std::optional<QString> resolveRequestUrl(const QString& baseUrl);
    /// The request URL as a URL when it can be used: parsed, with a host, over http or https.
    static std::optional<QUrl> usableRequestUrl(const QString& requestUrl);
    /// True when the base URL would send the key and the entry unencrypted: a usable http
    /// endpoint on a host other than this computer's loopback (localhost, 127.0.0.0/8, ::1).
    static bool travelsInClear(const QString& baseUrl);
    /// True when title and content are blank, the location is absent or blank and there are no tags.
    static bool isInputEmpty(const DiaryEntry& entry);

    static QString buildSystemPrompt(bool emotionalCompanion, bool problemSuggestion, bool chinese);
    /// Compact JSON of the task and the entry's title, content, location and tags.
    static QString buildUserPrompt(const DiaryEntry& entry);
    /// The compact JSON body of the chat-completions request.
    static QByteArray buildRequestBody(const QString& model, const QString& systemPrompt, const QString& userPrompt);

    /// The answer's text: UTF-8 for "application/json" without a charset, the named charset when
    /// one is named and known, Latin-1 otherwise. Nothing when the bytes do not fit the charset.
    static std::optional<QString> decodeBody(const QByteArray& body, const QByteArray& contentType);
    /// The analysis in a chat-completions answer; nothing when the answer holds none.
    static std::optional<DiaryEntryAiAnalysis> parseSuggestion(const QString& body);

private:
    QFuture<DiaryAiResult> send(const QUrl& url, const QString& apiKey, const QByteArray& body);

    ProviderContainer& m_container;
    DiaryAiFallbackKeys m_fallbackKeys;
    std::chrono::milliseconds m_timeLimit;
    QNetworkAccessManager* m_network;
};

extern const Provider<DiaryAiService> diaryAiServiceProvider;
