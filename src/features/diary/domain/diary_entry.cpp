/*
 * Implements the values a diary entry is made of: media type names, built-in moods, copies with
 * some fields changed, the JSON form of an AI analysis, and tag cleanup. Changes never touch the
 * original: the copy methods start from *this and overwrite only what was given. In fromJson,
 * firstPresent finds each value under one of two keys and a reader turns it into a field, with
 * absent values left empty. toJson writes the snake-case keys that fromJson looks up first. The
 * mood list and the tag separators are function-local statics that stay unchanged once built.
 */
#include "features/diary/domain/diary_entry.h"

#include "core/json/json.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <cmath>

// Image leaves the switch by break, so the final return serves it and also any value outside the
// enum. With no default label, compilers can warn when a new media type is not handled here.
QString mediaTypeName(MediaType type)
{
    switch (type) {
    case MediaType::audio:
        return QStringLiteral("audio");
    case MediaType::video:
        return QStringLiteral("video");
    case MediaType::image:
        break;
    }
    return QStringLiteral("image");
}

QString mediaFolderName(MediaType type)
{
    // Only images take a plural folder name; audio and video reuse their stored names.
    return type == MediaType::image ? QStringLiteral("images") : mediaTypeName(type);
}

// The comparison is exact and case-sensitive, so "Audio" reads as image just as an unknown name
// does.
MediaType mediaTypeFromName(const QString& name)
{
    if (name == u"audio") {
        return MediaType::audio;
    }
    if (name == u"video") {
        return MediaType::video;
    }
    return MediaType::image;
}

QDateTime localTimeFromMillis(qint64 millis)
{
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
}

// The count does not depend on the time's zone, so a value from localTimeFromMillis gives back the
// same number even if the system zone has changed since.
qint64 millisFromTime(const QDateTime& time)
{
    return time.toMSecsSinceEpoch();
}

DiaryMedia DiaryMedia::withPath(const QString& newPath) const
{
    DiaryMedia copy = *this;
    copy.path = newPath;
    return copy;
}

const QList<DiaryMood>& DiaryMood::defaults()
{
    // Built once, on first use, and kept until the program ends, so references to the list and its
    // moods stay valid. Each mood's sortOrder equals its position, and fallback relies on
    // "neutral" being at position 2.
    static const QList<DiaryMood> moods{
        {QStringLiteral("happy"), QStringLiteral("😄"), QString(), true, 0},
        {QStringLiteral("calm"), QStringLiteral("😌"), QString(), true, 1},
        {QStringLiteral("neutral"), QStringLiteral("🙂"), QString(), true, 2},
        {QStringLiteral("sad"), QStringLiteral("😔"), QString(), true, 3},
        {QStringLiteral("angry"), QStringLiteral("😤"), QString(), true, 4},
    };
    return moods;
}

std::optional<DiaryMood> DiaryMood::byId(const QString& id)
{
    for (const DiaryMood& mood : defaults()) {
        if (mood.id == id) {
            return mood;
        }
    }
    return std::nullopt;
}

const DiaryMood& DiaryMood::fallback()
{
    // Taken by position, not by id: inserting or moving a mood ahead of "neutral" would silently
    // change the fallback.
    return defaults().at(2);
}

// An argument without a value keeps the field, while an empty string replaces it. Passing an empty
// label therefore clears the mood's own name.
DiaryMood DiaryMood::copyWith(const std::optional<QString>& newEmoji, const std::optional<QString>& newLabel) const
{
    DiaryMood copy = *this;
    if (newEmoji) {
        copy.emoji = *newEmoji;
    }
    if (newLabel) {
        copy.label = *newLabel;
    }
    return copy;
}

// The analysis time is left out of the check: an analysis with a time but only blank texts and no
// suggested tags still counts as empty.
bool DiaryEntryAiAnalysis::isEmpty() const
{
    const auto blank = [](const std::optional<QString>& text) {
        return !text || text->trimmed().isEmpty();
    };
    return overviewText.trimmed().isEmpty() && suggestedTags.isEmpty() && blank(emotionalSupportText) &&
           blank(questionSuggestionText);
}

DiaryEntryAiAnalysis DiaryEntryAiAnalysis::copyWith(const OptionalPatch<QDateTime>& newAnalyzedAt) const
{
    DiaryEntryAiAnalysis copy = *this;
    copy.analyzedAt = newAnalyzedAt.applyTo(analyzedAt);
    return copy;
}

Json DiaryEntryAiAnalysis::toJson() const
{
    Json tags = Json::array();
    for (const QString& tag : suggestedTags) {
        tags.push_back(json::fromString(tag));
    }
    const auto optionalText = [](const std::optional<QString>& text) {
        return text ? json::fromString(*text) : Json(nullptr);
    };
    Json object = Json::object();
    object["overview_text"] = json::fromString(overviewText);
    object["suggested_tags"] = std::move(tags);
    object["emotional_support_text"] = optionalText(emotionalSupportText);
    object["question_suggestion_text"] = optionalText(questionSuggestionText);
    // Written as whole milliseconds, which readAnalyzedAt takes back through its integer branch.
    object["analyzed_at"] = analyzedAt ? Json(millisFromTime(*analyzedAt)) : Json(nullptr);
    return object;
}

namespace {

// A null under the snake-case key counts as absent, so the other key still gets its turn. A
// non-null value wins even when it is empty or of a type the reader cannot use.
const Json* firstPresent(const Json& map, const char* snakeKey, const char* camelKey)
{
    if (const Json* value = json::nonNullMember(map, snakeKey)) {
        return value;
    }
    return json::nonNullMember(map, camelKey);
}

// Accepts an array, whose non-string elements are skipped, or one string with separators; any
// other type gives no tags. "work, Life/work" splits into "work", " Life" and "work", and comes
// out as "work" and "Life". Unlike normalizeTags, no "#" is added.
QStringList readSuggestedTags(const Json* value)
{
    QStringList pieces;
    if (value && value->is_array()) {
        for (const Json& element : *value) {
            if (element.is_string()) {
                pieces.append(json::toString(element));
            }
        }
    } else if (value && value->is_string()) {
        static const QRegularExpression separators(QStringLiteral("[,\n/|]+"));
        pieces = json::toString(*value).split(separators);
    }
    QStringList tags;
    QSet<QString> seen;
    for (const QString& piece : std::as_const(pieces)) {
        const QString trimmed = piece.trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        // Only the comparison is in lower case; the list keeps the spelling that came first.
        const QString key = trimmed.toLower();
        if (seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        tags.append(trimmed);
    }
    return tags;
}

// Blank text becomes no value, so callers of fromJson see one form of absence instead of both an
// empty string and nullopt.
std::optional<QString> readOptionalText(const Json* value)
{
    if (!value) {
        return std::nullopt;
    }
    const QString text = json::textForm(*value).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

std::optional<QDateTime> parseIsoDateTime(QString text)
{
    text = text.trimmed();
    // Position 10 follows a date such as "2024-05-01"; a space there becomes the "T" of ISO 8601,
    // so "2024-05-01 08:30" can be parsed. The size check must come first, because at(10) requires
    // that the character exists.
    if (text.size() > 10 && text.at(10) == u' ') {
        text[10] = u'T';
    }
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid()) {
        time = QDateTime::fromString(text, Qt::ISODate);
    }
    if (!time.isValid()) {
        // A bare date is a valid ISO 8601 date-time too: midnight of that day.
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid()) {
            return std::nullopt;
        }
        time = date.startOfDay();
    }
    // A text with "Z" or an offset keeps its instant and is only expressed in local time, like the
    // results of localTimeFromMillis.
    return time.toLocalTime();
}

std::optional<QDateTime> readAnalyzedAt(const Json* value)
{
    if (!value) {
        return std::nullopt;
    }
    if (value->is_number_integer()) {
        return localTimeFromMillis(value->get<qint64>());
    }
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // qint64 holds -2^63 up to 2^63 - 1. The largest qint64 rounds up to 2^63 as a double,
        // so the upper bound must exclude 2^63 itself: converting it would be undefined.
        constexpr double limit = 9223372036854775808.0; // 2^63
        // NaN makes both comparisons false, so only isfinite stops it. The lower bound itself is
        // allowed, since -2^63 fits in qint64.
        if (!std::isfinite(number) || number < -limit || number >= limit) {
            return std::nullopt;
        }
        // The fraction is dropped toward zero: 1500.9 becomes 1500 and -1500.9 becomes -1500.
        return localTimeFromMillis(qint64(std::trunc(number)));
    }
    if (value->is_string()) {
        const QString text = json::toString(*value);
        bool ok = false;
        // A whole number in a string is tried before a date, so "1500" means 1.5 seconds after the
        // epoch.
        const qint64 millis = text.trimmed().toLongLong(&ok);
        if (ok) {
            return localTimeFromMillis(millis);
        }
        return parseIsoDateTime(text);
    }
    return std::nullopt;
}

} // namespace

DiaryEntryAiAnalysis DiaryEntryAiAnalysis::fromJson(const Json& map)
{
    DiaryEntryAiAnalysis analysis;
    // The second key here is the shorter "tags", not a camel-case form of the first.
    analysis.suggestedTags = readSuggestedTags(firstPresent(map, "suggested_tags", "tags"));
    if (const Json* overview = firstPresent(map, "overview_text", "overviewText")) {
        analysis.overviewText = json::textForm(*overview).trimmed();
    }
    analysis.emotionalSupportText =
        readOptionalText(firstPresent(map, "emotional_support_text", "emotionalSupportText"));
    analysis.questionSuggestionText =
        readOptionalText(firstPresent(map, "question_suggestion_text", "questionSuggestionText"));
    analysis.analyzedAt = readAnalyzedAt(firstPresent(map, "analyzed_at", "analyzedAt"));
    return analysis;
}

// Fields held in a plain optional can only be kept or replaced. Location, trash time and analysis
// may themselves be absent, so their patches work on the current optional and return the new one.
// Tags and media are replaced as whole lists, never merged.
DiaryEntry DiaryEntry::copyWith(const DiaryEntryChanges& changes) const
{
    DiaryEntry copy = *this;
    if (changes.title) {
        copy.title = *changes.title;
    }
    if (changes.content) {
        copy.content = *changes.content;
    }
    if (changes.mood) {
        copy.mood = *changes.mood;
    }
    copy.location = changes.location.applyTo(location);
    copy.trashedAt = changes.trashedAt.applyTo(trashedAt);
    if (changes.tags) {
        copy.tags = *changes.tags;
    }
    if (changes.media) {
        copy.media = *changes.media;
    }
    copy.aiAnalysis = changes.aiAnalysis.applyTo(aiAnalysis);
    return copy;
}

QStringList normalizeTags(const QStringList& tags)
{
    QStringList normalized;
    QSet<QString> seen;
    for (const QString& tag : tags) {
        const QString trimmed = tag.trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        // The "#" is added before the key is made, so "Life", "#life" and " LIFE " count as one
        // tag. The result is "#Life", the first spelling.
        const QString withHash = trimmed.startsWith(u'#') ? trimmed : QStringLiteral("#") + trimmed;
        const QString key = withHash.toLower();
        if (seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        normalized.append(withHash);
    }
    return normalized;
}
