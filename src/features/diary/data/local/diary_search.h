#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QString>
#include <QStringList>

/// What the diary's search compares: an entry's searchable texts and a query, both brought to
/// one form, so that letter case, composed or decomposed accents and full-width letters do not
/// decide a match.
namespace diarySearch {

/// The words of a query as typed: split at white space, empty pieces dropped. An entry matches
/// when it contains every one of them.
QStringList queryTerms(const QString& query);

/// The form texts are compared in: compatibility-composed (NFKC) and case-folded.
QString fold(const QString& text);

/// The searchable texts of an entry in folded form, one per line: title, text, tags, place and
/// the AI analysis's texts and suggested tags.
QString searchText(const DiaryEntry& entry);

/// How many characters a term has as the index counts them (code points, not UTF-16 units).
qsizetype characterCount(const QString& term);

/// The shortest term the trigram index can find; shorter ones are looked for by a scan.
constexpr qsizetype indexedTermLength = 3;

} // namespace diarySearch
