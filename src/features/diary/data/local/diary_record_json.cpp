/*
 * Turns tags and the AI analysis into the text of their columns and back; the QString and QVariant
 * decoders end in the QByteArrayView ones, where unusable text becomes an empty result.
 */
#include "features/diary/data/local/diary_record_json.h"

#include "core/json/json.h"

namespace diaryRecordJson {

QString encodeTags(const QStringList& tags)
{
    Json array = Json::array();
    for (const QString& tag : tags) {
        array.push_back(json::fromString(tag));
    }
    return QString::fromUtf8(json::dumpCompact(array));
}

QStringList decodeTags(QByteArrayView utf8)
{
    // A shortcut past the parser: "[]" would give the same empty list through the loop below.
    if (utf8.isEmpty() || utf8 == "[]") {
        return {};
    }
    const std::optional<Json> decoded = json::parse(utf8);
    QStringList tags;
    if (!decoded || !decoded->is_array()) {
        return tags;
    }
    for (const Json& element : *decoded) {
        // Elements of another type are dropped one by one, so ["a",1,"b"] still gives a and b.
        if (element.is_string()) {
            tags.append(json::toString(element));
        }
    }
    return tags;
}

QVariant encodeAiAnalysis(const std::optional<DiaryEntryAiAnalysis>& analysis)
{
    if (!analysis) {
        return QVariant();
    }
    // An analysis without content is written as well, but decodeAiAnalysis() gives it back as
    // nullopt.
    return QString::fromUtf8(json::dumpCompact(analysis->toJson()));
}

QStringList decodeTags(const QString& text)
{
    // The view points into the temporary from toUtf8(), which lives just until this call returns.
    return decodeTags(QByteArrayView(text.toUtf8()));
}

std::optional<DiaryEntryAiAnalysis> decodeAiAnalysis(QByteArrayView utf8)
{
    if (utf8.trimmed().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<Json> decoded = json::parse(utf8);
    if (!decoded || !decoded->is_object()) {
        return std::nullopt;
    }
    DiaryEntryAiAnalysis analysis = DiaryEntryAiAnalysis::fromJson(*decoded);
    if (analysis.isEmpty()) {
        return std::nullopt;
    }
    return analysis;
}

std::optional<DiaryEntryAiAnalysis> decodeAiAnalysis(const QVariant& stored)
{
    if (stored.isNull()) {
        return std::nullopt;
    }
    return decodeAiAnalysis(QByteArrayView(stored.toString().toUtf8()));
}

} // namespace diaryRecordJson
