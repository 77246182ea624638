/*
 * Asks a chat-completions endpoint to analyse a diary entry and turns its answer into a
 * DiaryEntryAiAnalysis. analyzeEntry() resolves the configuration, stops with a failure result if
 * something needed is missing, builds the prompts and body and hands them to send(), which posts
 * once under a time and a size limit. When the reply finishes, resultOfReply() sorts the failures,
 * then decodeBody() makes text of the bytes and parseSuggestion() reads the analysis from it. The
 * prompt and the parser share JSON key names, so a key renamed in one has to change in the other.
 */
#include "features/diary/services/diary_ai_service.h"

#include "core/json/json.h"
#include "core/state/future_utils.h"
#include "features/diary/services/answer_size_limit.h"
#include "features/diary/services/diary_ai_log.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <memory>

const Provider<DiaryAiService> diaryAiServiceProvider("diaryAiServiceProvider", [](ProviderContainer& container) {
    return std::make_shared<DiaryAiService>(container, DiaryAiFallbackKeys::fromEnvironment());
});

DiaryAiResult DiaryAiResult::success(DiaryEntryAiAnalysis analysis)
{
    DiaryAiResult result;
    result.isSuccess = true;
    result.analysis = std::move(analysis);
    return result;
}

DiaryAiResult DiaryAiResult::failed(DiaryAiFailure failure, std::optional<int> statusCode)
{
    DiaryAiResult result;
    result.failure = failure;
    result.statusCode = statusCode;
    return result;
}

DiaryAiFallbackKeys DiaryAiFallbackKeys::fromEnvironment()
{
    return DiaryAiFallbackKeys{qEnvironmentVariable("DIARY_AI_API_KEY"), qEnvironmentVariable("DASHSCOPE_API_KEY")};
}

QString DiaryAiFallbackKeys::fallbackKey() const
{
    // A key of blanks counts as none: with DIARY_AI_API_KEY set to spaces, the DashScope key is
    // used. With both blank the result is empty, which withEnvironmentFallbacks() takes as no
    // fallback.
    const QString primary = diaryAiApiKey.trimmed();
    return primary.isEmpty() ? dashScopeApiKey.trimmed() : primary;
}

DiaryAiService::DiaryAiService(ProviderContainer& container, DiaryAiFallbackKeys fallbackKeys,
                               std::chrono::milliseconds timeLimit, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_fallbackKeys(std::move(fallbackKeys))
    , m_timeLimit(timeLimit)
    , m_network(new QNetworkAccessManager(this))
{
}

DiaryAiService::~DiaryAiService() = default;

// --- configuration and request ---------------------------------------------------------------

QFuture<DiaryAiProviderConfig> DiaryAiService::resolveConfig()
{
    const auto controller = m_container.read(diaryAiConfigControllerProvider);
    // The controller's state wins because it is already in memory; storage is read only while that
    // state holds no data.
    if (controller->state().hasData()) {
        return readyFuture(*controller->state().value());
    }
    // Reading can fail in two ways: onFailed() handles a future that ends with an exception, the
    // catch one thrown before there is a future. Both give the default configuration, so
    // analyzeEntry() can go on to its own checks.
    try {
        return m_container.read(diaryAiSettingsStorageProvider)->readConfig().onFailed([] {
            return defaultDiaryAiConfig();
        });
    } catch (...) {
        return readyFuture(defaultDiaryAiConfig());
    }
}

DiaryAiProviderConfig DiaryAiService::withEnvironmentFallbacks(const DiaryAiProviderConfig& config,
                                                               const DiaryAiFallbackKeys& keys)
{
    const QString fallback = keys.fallbackKey();
    if (config.normalizedApiKey() || fallback.isEmpty()) {
        return config;
    }
    return config.copyWith(fallback);
}

std::optional<QString> DiaryAiService::resolveRequestUrl(const QString& baseUrl)
{
    const QString base = baseUrl.trimmed();
    if (base.isEmpty()) {
        return std::nullopt;
    }
    // A base that already names the full path is used as it is. Others get the path after a single
    // slash: bases ending in /v1 and in /v1/ both end up with /v1/chat/completions.
    if (base.endsWith(u"/chat/completions")) {
        return base;
    }
    return (base.endsWith(u'/') ? base : base + u'/') + u"chat/completions";
}

std::optional<QUrl> DiaryAiService::usableRequestUrl(const QString& requestUrl)
{
    // Strict parsing refuses malformed input that QUrl's tolerant mode would repair. The host
    // check also turns away a base typed without a scheme, whose first part is read as a path.
    const QUrl url(requestUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        return std::nullopt;
    }
    return url;
}

bool DiaryAiService::travelsInClear(const QString& baseUrl)
{
    const std::optional<QString> requestUrl = resolveRequestUrl(baseUrl);
    // Goes through the same two steps as a request, so the answer concerns the URL that would be
    // used. A base that gives no usable URL sends nothing and yields false.
    const std::optional<QUrl> url = requestUrl ? usableRequestUrl(*requestUrl) : std::nullopt;
    if (!url || url->scheme().toLower() != u"http") {
        return false;
    }
    const QString host = url->host().toLower();
    if (host == u"localhost" || host.endsWith(u".localhost")) {
        return false;
    }
    // A host name that is no IP literal makes a null QHostAddress, which is not loopback, so plain
    // http to a name other than the localhost names above gives true.
    return !QHostAddress(host).isLoopback();
}

bool DiaryAiService::isInputEmpty(const DiaryEntry& entry)
{
    if (!entry.title.trimmed().isEmpty() || !entry.content.trimmed().isEmpty()) {
        return false;
    }
    const bool noLocation = !entry.location || entry.location->trimmed().isEmpty();
    return noLocation && entry.tags.isEmpty();
}

QString DiaryAiService::buildSystemPrompt(bool emotionalCompanion, bool problemSuggestion, bool chinese)
{
    QStringList keys{QStringLiteral("\"overview_text\""), QStringLiteral("\"tags\"")};
    if (emotionalCompanion) {
        keys.append(QStringLiteral("\"emotional_support_text\""));
    }
    if (problemSuggestion) {
        keys.append(QStringLiteral("\"question_suggestion_text\""));
    }
    // A switched-off line becomes an empty string, not a missing one, and the loop at the end
    // turns it into a blank line of the prompt.
    const auto when = [](bool condition, const QString& text) {
        return condition ? text : QString();
    };
    const QStringList lines{
        QStringLiteral("You are a diary analysis assistant."),
        QStringLiteral("Return JSON only."),
        QStringLiteral("The JSON object must use exactly these keys: ") + keys.join(QStringLiteral(", ")) + u'.',
        QStringLiteral("\"overview_text\" must be a string."),
        QStringLiteral("\"tags\" must be an array of short strings."),
        when(emotionalCompanion,
             QStringLiteral("\"emotional_support_text\" must combine emotional companionship, comforting reply, "
                            "response style, and priority support into one empathetic paragraph.")),
        when(problemSuggestion, QStringLiteral("\"question_suggestion_text\" must combine the core trouble and the "
                                               "brief analysis into one concise empathetic paragraph.")),
        QStringLiteral("Do not include markdown, code fences, or extra fields."),
        chinese ? QStringLiteral("Write the overview text and tags in Simplified Chinese unless the diary is clearly "
                                 "written in another language.")
                : QStringLiteral("Write the overview text and tags in the same language as the diary entry. Use "
                                 "English when the language is unclear."),
        QStringLiteral("The first line of \"overview_text\" should be a concise natural title."),
        QStringLiteral("After the first line, add a short diary summary in 1-3 sentences."),
        QStringLiteral("Return 3-6 tags when possible, and avoid duplicates."),
        when(emotionalCompanion,
             QStringLiteral("The emotional-support text should feel warm, emotionally aware, and gently supportive.")),
        when(problemSuggestion, QStringLiteral("Keep the problem-suggestion text empathetic and concise. Avoid "
                                               "lecturing, blame, pressure, or moralizing.")),
    };
    QString prompt;
    for (const QString& line : lines) {
        prompt += line + u'\n';
    }
    return prompt;
}

QString DiaryAiService::buildUserPrompt(const DiaryEntry& entry)
{
    // The entry travels as JSON, not pasted into a sentence, so that quotes and line breaks in it
    // are escaped and its fields stay apart. A missing location is sent as an empty string, which
    // keeps the same four fields in each prompt.
    Json tags = Json::array();
    for (const QString& tag : entry.tags) {
        tags.push_back(json::fromString(tag));
    }
    Json details = Json::object();
    details["title"] = json::fromString(entry.title.trimmed());
    details["content"] = json::fromString(entry.content.trimmed());
    details["location"] = json::fromString(entry.location ? entry.location->trimmed() : QString());
    details["tags"] = std::move(tags);
    Json prompt = Json::object();
    prompt["task"] = "Analyze this diary entry and return JSON.";
    prompt["entry"] = std::move(details);
    return QString::fromUtf8(json::dumpCompact(prompt));
}

QByteArray DiaryAiService::buildRequestBody(const QString& model, const QString& systemPrompt,
                                            const QString& userPrompt)
{
    const auto message = [](const char* role, const QString& content) {
        Json object = Json::object();
        object["role"] = role;
        object["content"] = json::fromString(content);
        return object;
    };
    Json body = Json::object();
    body["model"] = json::fromString(model);
    body["temperature"] = 0.2;
    body["max_tokens"] = 700;
    body["messages"] = Json::array({message("system", systemPrompt), message("user", userPrompt)});
    return json::dumpCompact(body);
}

QFuture<DiaryAiResult> DiaryAiService::analyzeEntry(const DiaryEntry& entry, bool emotionalCompanion,
                                                    bool problemSuggestion, bool chinese)
{
    const auto ready = [](DiaryAiResult result) {
        return readyFuture(std::move(result));
    };
    // The entry and the switches are captured by value since the continuation may run after the
    // caller's reference is gone. Its branches return futures themselves, hence the unwrap() that
    // flattens two levels into one.
    return continueOn(this, resolveConfig(),
                      [this, ready, entry, emotionalCompanion, problemSuggestion,
                       chinese](QFuture<DiaryAiProviderConfig> resolved) -> QFuture<DiaryAiResult> {
                          const DiaryAiProviderConfig stored = takeResult(resolved);
                          const DiaryAiProviderConfig config = withEnvironmentFallbacks(stored, m_fallbackKeys);
                          const std::optional<QString> apiKey = config.normalizedApiKey();
                          const std::optional<QString> requestUrl = resolveRequestUrl(config.normalizedBaseUrl());
                          const QString model = config.normalizedModel();
                          // The order of the checks decides which failure the caller sees: with no
                          // key and an empty entry, apiKeyMissing is reported.
                          if (!apiKey) {
                              qCDebug(lcAi) << "Not sent: there is no key";
                              return ready(DiaryAiResult::failed(DiaryAiFailure::apiKeyMissing));
                          }
                          if (!requestUrl || model.isEmpty()) {
                              qCDebug(lcAi) << "Not sent: no endpoint or no model";
                              return ready(DiaryAiResult::failed(DiaryAiFailure::configurationInvalid));
                          }
                          if (isInputEmpty(entry)) {
                              qCDebug(lcAi) << "Not sent: the entry is empty";
                              return ready(DiaryAiResult::failed(DiaryAiFailure::insufficientInput));
                          }
                          const std::optional<QUrl> url = usableRequestUrl(*requestUrl);
                          if (!url) {
                              qCDebug(lcAi) << "Not sent: the endpoint is no usable http or https URL";
                              return ready(DiaryAiResult::failed(DiaryAiFailure::configurationInvalid));
                          }
                          const QByteArray body =
                              buildRequestBody(model, buildSystemPrompt(emotionalCompanion, problemSuggestion, chinese),
                                               buildUserPrompt(entry));
                          return send(*url, *apiKey, body);
                      })
        .unwrap();
}

namespace {

DiaryAiResult resultOfReply(QNetworkReply& reply, bool timedOut)
{
    // The timeout comes first: it ends the reply through abort(), which may leave a status of 200
    // or an error behind, and neither should decide the result.
    if (timedOut) {
        return DiaryAiResult::failed(DiaryAiFailure::requestFailed);
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt also sets error() for these statuses, so testing that first would lose the code: a 401
    // gives requestFailed with 401.
    if (status.isValid() && status.toInt() >= 400) {
        return DiaryAiResult::failed(DiaryAiFailure::requestFailed, status.toInt());
    }
    // Refused connections, name resolution, TLS and streams broken halfway all end here.
    if (reply.error() != QNetworkReply::NoError || !status.isValid()) {
        return DiaryAiResult::failed(DiaryAiFailure::requestFailed);
    }
    // readAll() empties the reply's buffer, so the body can be read only once. A redirect, status
    // 302 for instance, also gets here, since redirects are not followed, and ends as
    // invalidResponse unless its body holds an analysis.
    const std::optional<QString> text =
        DiaryAiService::decodeBody(reply.readAll(), reply.rawHeader(QByteArrayLiteral("Content-Type")));
    const std::optional<DiaryEntryAiAnalysis> analysis = text ? DiaryAiService::parseSuggestion(*text) : std::nullopt;
    // parseSuggestion() returns an object even when it found none of the expected members;
    // isEmpty() keeps such a blank analysis from passing as a success.
    if (!analysis || analysis->isEmpty()) {
        return DiaryAiResult::failed(DiaryAiFailure::invalidResponse);
    }
    return DiaryAiResult::success(*analysis);
}

} // namespace

QFuture<DiaryAiResult> DiaryAiService::send(const QUrl& url, const QString& apiKey, const QByteArray& body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + apiKey.toUtf8());
    // One request only, and the key never travels to wherever a redirect points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    // A QPromise cannot be copied, and both this function and the finished handler need it, so
    // they share one.
    auto promise = std::make_shared<QPromise<DiaryAiResult>>();
    promise->start();
    // Only the host: the path or query of some endpoints carries a key.
    const QString host = url.host();
    qCDebug(lcAi).noquote() << "Request to" << host << "started";
    QElapsedTimer elapsed;
    elapsed.start();
    QNetworkReply* reply = m_network->post(request, body);
    // Any real analysis is a few kilobytes.
    constexpr qint64 maxAnswerBytes = 1024 * 1024;
    // An answer over the limit is aborted and ends in the finished handler as requestFailed; the
    // flag only adds the cause to the log line.
    const std::shared_ptr<bool> tooLarge = limitAnswerSize(reply, maxAnswerBytes);
    auto timedOut = std::make_shared<bool>(false);
    // The limit covers the whole exchange, not only the silence between two packets.
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    // The flag has to be set before abort(), which can emit finished before it returns; the
    // handler would otherwise read false and miss the timeout.
    connect(limit, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    // This service is the context, so the handler does not run once the service is gone. The
    // promise then loses its last owner, and an unfinished QPromise that is destroyed cancels its
    // future.
    connect(reply, &QNetworkReply::finished, this, [reply, promise, timedOut, tooLarge, host, elapsed] {
        // Deletion waits for the event loop, so the reply stays usable for the rest of the
        // handler.
        reply->deleteLater();
        const DiaryAiResult result = resultOfReply(*reply, *timedOut);
        const char* outcome = result.isSuccess                                    ? "an analysis"
                              : result.failure == DiaryAiFailure::invalidResponse ? "an unusable answer"
                                                                                  : "a failed request";
        qCDebug(lcAi).noquote().nospace()
            << "Request to " << host << " ended after " << elapsed.elapsed() << " ms with " << outcome
            << " (HTTP status " << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() << ", "
            << reply->error()
            << (*timedOut   ? ", timed out)"
                : *tooLarge ? ", answer too large)"
                            : ")");
        promise->addResult(result);
        promise->finish();
    });
    limit->start(m_timeLimit);
    return promise->future();
}

// --- reading the answer ----------------------------------------------------------------------

namespace {

/// Decodes bytes with a charset named in a Content-Type; nothing when they do not fit it.
std::optional<QString> decodeStrictly(const QByteArray& body, QStringConverter::Encoding encoding)
{
    // Stateless makes an incomplete sequence at the end an error: a UTF-8 body that stops after
    // the first byte of a two-byte character is refused.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // The conversion runs when the decoder's return value is turned into a QString, so the type
    // must be spelled out and hasError() must come after it.
    QString text = decoder.decode(body);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

std::optional<QString> decodeAscii(const QByteArray& body)
{
    for (char byte : body) {
        // Where char is signed, byte 0xE9 is -23 and would pass as below 0x7f; the cast makes it
        // 233, which is refused.
        if (static_cast<unsigned char>(byte) > 0x7f) {
            return std::nullopt;
        }
    }
    return QString::fromLatin1(body);
}

} // namespace

std::optional<QString> DiaryAiService::decodeBody(const QByteArray& body, const QByteArray& contentType)
{
    // A Content-Type such as application/json; charset="UTF-8" gives the type application/json and
    // the charset utf-8, unquoted and in lower case, as the name lists below expect. The first
    // charset parameter counts.
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mimeType = parts.value(0).trimmed().toLower();
    std::optional<QByteArray> charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset") {
            continue;
        }
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
            value = value.mid(1, value.size() - 2);
        }
        charset = value.trimmed().toLower();
        break;
    }
    // Without a charset, JSON is read as UTF-8, and bytes that do not fit it end as
    // invalidResponse; other types are read as Latin-1, where each byte has a character.
    if (!charset) {
        if (mimeType == "application/json") {
            return decodeStrictly(body, QStringConverter::Utf8);
        }
        return QString::fromLatin1(body);
    }
    static const QList<QByteArray> asciiNames{"us-ascii", "ascii", "csascii", "iso646-us", "us", "iso-ir-6"};
    static const QList<QByteArray> latin1Names{"latin1",     "latin-1",    "l1",    "iso-8859-1",
                                               "iso_8859-1", "iso-ir-100", "cp819", "ibm819"};
    if (asciiNames.contains(*charset)) {
        return decodeAscii(body);
    }
    if (latin1Names.contains(*charset)) {
        return QString::fromLatin1(body);
    }
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForName(charset->constData());
    // System stands for the encoding of the machine's locale, which could make the same answer
    // read differently from one machine to another, so it falls through to Latin-1.
    if (encoding && *encoding != QStringConverter::System) {
        return decodeStrictly(body, *encoding);
    }
    // A charset this program does not know: read the bytes as Latin-1, which never fails.
    return QString::fromLatin1(body);
}

namespace {

/// A string trimmed; any other value gives an empty text.
QString readString(const Json* value)
{
    return (value && value->is_string()) ? json::toString(*value).trimmed() : QString();
}

/// The member under its snake-case name, or under its camel-case name when that one is missing or null.
const Json* eitherMember(const Json& object, const char* snakeKey, const char* camelKey)
{
    // The first name wins once it holds anything but null, even a value of the wrong type: a
    // number there makes readString() give an empty text without a look at the other name.
    if (const Json* value = json::nonNullMember(object, snakeKey)) {
        return value;
    }
    return json::nonNullMember(object, camelKey);
}

std::optional<QString> extractMessageContent(const Json& root)
{
    // Follows choices[0].message.content and ignores further choices. A different shape on the way
    // gives nothing, and parseSuggestion() then gives nothing too.
    const Json* choices = json::member(root, "choices");
    if (!choices || !choices->is_array() || choices->empty() || !choices->front().is_object()) {
        return std::nullopt;
    }
    const Json* message = json::member(choices->front(), "message");
    if (!message || !message->is_object()) {
        return std::nullopt;
    }
    const Json* content = json::member(*message, "content");
    QString text;
    if (content && content->is_string()) {
        text = json::toString(*content);
    } else if (content && content->is_array()) {
        // Content may also come in parts; their texts are joined without a separator, so "Hel" and
        // "lo" give "Hello". Parts without a text string are skipped.
        for (const Json& part : *content) {
            const Json* piece = json::member(part, "text");
            if (piece && piece->is_string()) {
                text += json::toString(*piece);
            }
        }
        text = text.trimmed();
    }
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return text;
}

/// The JSON object in the content: the whole text when it is JSON, else the text from the first
/// "{" to the last "}" (which drops code fences and sentences around the object).
std::optional<Json> extractJson(const QString& content)
{
    const QString text = content.trimmed();
    // Any valid JSON counts here, even a bare number or string; the caller refuses what is no
    // object.
    if (std::optional<Json> whole = json::parse(text)) {
        return whole;
    }
    // In the text Here: {"tags":[]} Done the braces stand at 6 and 16, so 11 characters are parsed
    // again. The test first >= last covers a closing brace that comes before the opening one.
    const qsizetype first = text.indexOf(u'{');
    const qsizetype last = text.lastIndexOf(u'}');
    if (first < 0 || last < 0 || first >= last) {
        return std::nullopt;
    }
    return json::parse(text.mid(first, last - first + 1));
}

QString resolveOverviewText(const Json& answer)
{
    const QString overview = readString(eitherMember(answer, "overview_text", "overviewText"));
    if (!overview.isEmpty()) {
        return overview;
    }
    const QString title = readString(json::member(answer, "title"));
    const QString summary = readString(json::member(answer, "summary"));
    // With both present, the title above the summary gives the shape the prompt asks of
    // overview_text. With only one, that one is used; with neither, the text is empty.
    if (title.isEmpty() || summary.isEmpty()) {
        return title.isEmpty() ? summary : title;
    }
    return title + u'\n' + summary;
}

QStringList readTags(const Json& answer)
{
    QStringList offered;
    const Json* tags = json::member(answer, "tags");
    if (tags && tags->is_array()) {
        for (const Json& tag : *tags) {
            if (tag.is_string()) {
                offered.append(json::toString(tag));
            }
        }
    } else if (tags && tags->is_string()) {
        // Tags in a single string are split at runs of commas, line breaks, slashes and bars, so
        // "Work, #work/Rest" offers three and the loop below keeps Work and Rest.
        static const QRegularExpression separators(QStringLiteral("[,\\n/|]+"));
        offered = json::toString(*tags).split(separators);
    }
    static const QRegularExpression leadingHashes(QStringLiteral("^#+"));
    QStringList result;
    QStringList seen;
    for (const QString& raw : std::as_const(offered)) {
        QString tag = raw.trimmed();
        tag.remove(leadingHashes);
        if (tag.isEmpty()) {
            continue;
        }
        // Compared in lower case, stored in the spelling that came first.
        const QString folded = tag.toLower();
        if (seen.contains(folded)) {
            continue;
        }
        seen.append(folded);
        result.append(tag);
    }
    // Cut after the duplicates are gone, so they use up none of the six places; a shorter list is
    // returned whole.
    return result.mid(0, 6);
}

struct SectionKeys {
    const char* snake;
    const char* camel;
};

/// The section's own text, or else its parts joined by blank lines; nothing when all are blank.
std::optional<QString> resolveSectionText(const Json& answer, SectionKeys primary,
                                          std::initializer_list<SectionKeys> parts)
{
    // The parts are looked at only when the section's own text is blank or missing, so the two are
    // not mixed.
    const QString text = readString(eitherMember(answer, primary.snake, primary.camel));
    if (!text.isEmpty()) {
        return text;
    }
    QStringList pieces;
    for (const SectionKeys& part : parts) {
        const QString piece = readString(eitherMember(answer, part.snake, part.camel));
        if (!piece.isEmpty()) {
            pieces.append(piece);
        }
    }
    if (pieces.isEmpty()) {
        return std::nullopt;
    }
    return pieces.join(QStringLiteral("\n\n"));
}

} // namespace

std::optional<DiaryEntryAiAnalysis> DiaryAiService::parseSuggestion(const QString& body)
{
    // JSON is parsed twice: the body is the endpoint's envelope, and the model's answer is text
    // inside it that extractJson() has to parse again.
    const std::optional<Json> root = json::parse(body);
    if (!root || !root->is_object()) {
        return std::nullopt;
    }
    const std::optional<QString> content = extractMessageContent(*root);
    if (!content) {
        return std::nullopt;
    }
    const std::optional<Json> answer = extractJson(*content);
    if (!answer || !answer->is_object()) {
        return std::nullopt;
    }
    // From here on missing members are no failure: the overview and tags stay empty, the sections
    // unset.
    DiaryEntryAiAnalysis analysis;
    analysis.overviewText = resolveOverviewText(*answer);
    analysis.suggestedTags = readTags(*answer);
    // A section is read whether or not it was requested, as this function is not told the
    // switches. The parts are joined in the order listed here.
    analysis.emotionalSupportText = resolveSectionText(*answer, {"emotional_support_text", "emotionalSupportText"},
                                                       {{"emotion_category", "emotionCategory"},
                                                        {"companion_style", "companionStyle"},
                                                        {"comfort_reply", "comfortReply"},
                                                        {"priority_feedback", "priorityFeedback"}});
    analysis.questionSuggestionText = resolveSectionText(
        *answer, {"question_suggestion_text", "questionSuggestionText"},
        {{"distress_identification", "distressIdentification"}, {"problem_analysis", "problemAnalysis"}});
    return analysis;
}
