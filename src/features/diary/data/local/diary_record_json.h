#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

/// The JSON columns of an entry's row: "tags_json", an array of strings, and
/// "ai_analysis_json", the analysis object or SQL NULL. Reading never fails: a column the
/// database cannot make sense of reads as no tags or no analysis, so one damaged row never
/// hides the rest of the diary.
namespace diaryRecordJson {

/// Compact JSON array of the tags, in order.
QString encodeTags(const QStringList& tags);
/// The string elements of a stored array; empty for anything else.
QStringList decodeTags(QByteArrayView utf8);
QStringList decodeTags(const QString& text);

/// The analysis as compact JSON, or a null variant (SQL NULL) without one.
QVariant encodeAiAnalysis(const std::optional<DiaryEntryAiAnalysis>& analysis);
/// The stored analysis; nothing for NULL, blank text, text that is no JSON object, or an
/// analysis without any content.
std::optional<DiaryEntryAiAnalysis> decodeAiAnalysis(const QVariant& stored);
/// The same for a column's UTF-8 text that is not NULL.
std::optional<DiaryEntryAiAnalysis> decodeAiAnalysis(QByteArrayView utf8);

} // namespace diaryRecordJson
