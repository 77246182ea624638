#pragma once

#include "core/json/json_fwd.h"
#include "core/state/optional_patch.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class MediaType { image, audio, video };

/// The stored name of a media type ("image", "audio", "video").
QString mediaTypeName(MediaType type);
/// The name of a type's media folder: "images", "audio" or "video".
QString mediaFolderName(MediaType type);
/// Reads a stored name; anything unrecognised reads as image.
MediaType mediaTypeFromName(const QString& name);

/// Local time of a count of milliseconds since the Unix epoch.
QDateTime localTimeFromMillis(qint64 millis);
/// Milliseconds since the Unix epoch, the form every stored time takes.
qint64 millisFromTime(const QDateTime& time);

/// One attachment of an entry: a photo, a voice note or a video file under the data root.
struct DiaryMedia {
    QString id;
    MediaType type = MediaType::image;
    QString path;
    std::optional<QString> durationLabel;
    std::optional<QDateTime> capturedAt;

    /// The same attachment at another path (a file move keeps everything else).
    DiaryMedia withPath(const QString& newPath) const;

    bool operator==(const DiaryMedia&) const = default;
};

/// A mood of the user's mood library; the five built-in moods have empty labels.
struct DiaryMood {
    QString id;
    QString emoji;
    QString label;
    bool isDefault = false;
    int sortOrder = 0;

    static const QList<DiaryMood>& defaults();
    /// The built-in mood with this id; user moods are never found here.
    static std::optional<DiaryMood> byId(const QString& id);
    /// "neutral", the mood everything falls back to.
    static const DiaryMood& fallback();

    DiaryMood copyWith(const std::optional<QString>& emoji = {}, const std::optional<QString>& label = {}) const;

    bool operator==(const DiaryMood&) const = default;
};

/// The stored outcome of an AI analysis of an entry.
struct DiaryEntryAiAnalysis {
    QString overviewText;
    QStringList suggestedTags;
    std::optional<QString> emotionalSupportText;
    std::optional<QString> questionSuggestionText;
    std::optional<QDateTime> analyzedAt;

    bool isEmpty() const;
    DiaryEntryAiAnalysis copyWith(const OptionalPatch<QDateTime>& analyzedAt) const;

    /// Object with the keys overview_text, suggested_tags, emotional_support_text,
    /// question_suggestion_text and analyzed_at, in this order; absent values are null.
    Json toJson() const;
    /// Reads both snake-case and camel-case keys, snake case first.
    static DiaryEntryAiAnalysis fromJson(const Json& map);

    bool operator==(const DiaryEntryAiAnalysis&) const = default;
};

struct DiaryEntryChanges;

/// One diary entry. Immutable by convention: every change goes through copyWith.
struct DiaryEntry {
    QString id;
    QString title;
    QString content;
    DiaryMood mood;
    QDateTime createdAt;
    std::optional<QString> location;
    std::optional<QDateTime> trashedAt;
    QStringList tags;
    QList<DiaryMedia> media;
    std::optional<DiaryEntryAiAnalysis> aiAnalysis;

    bool isTrashed() const { return trashedAt.has_value(); }
    /// A copy with the given fields replaced; id and createdAt never change.
    DiaryEntry copyWith(const DiaryEntryChanges& changes) const;

    bool operator==(const DiaryEntry&) const = default;
};

struct DiaryEntryChanges {
    std::optional<QString> title = {};
    std::optional<QString> content = {};
    std::optional<DiaryMood> mood = {};
    OptionalPatch<QString> location = {};
    OptionalPatch<QDateTime> trashedAt = {};
    std::optional<QStringList> tags = {};
    std::optional<QList<DiaryMedia>> media = {};
    OptionalPatch<DiaryEntryAiAnalysis> aiAnalysis = {};
};

/// Tag normalization shared by the repository, the tag library and the editor: trim, drop
/// empties, put "#" in front unless present, drop later case-insensitive duplicates.
QStringList normalizeTags(const QStringList& tags);
