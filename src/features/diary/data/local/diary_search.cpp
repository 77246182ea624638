/*
 * Prepares both sides of a search: searchText() folds an entry's joined texts itself, while
 * queryTerms() returns the words as typed, so its caller must pass them through fold() before
 * comparing.
 */
#include "features/diary/data/local/diary_search.h"

#include <QRegularExpression>

namespace diarySearch {

QStringList queryTerms(const QString& query)
{
    // Without the Unicode option \s matches ASCII white space alone, and an ideographic space
    // would not split words.
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return query.split(space, Qt::SkipEmptyParts);
}

QString fold(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

QString searchText(const DiaryEntry& entry)
{
    QStringList parts{entry.title, entry.content, entry.tags.join(u' '), entry.location.value_or(QString())};
    if (entry.aiAnalysis) {
        const DiaryEntryAiAnalysis& analysis = *entry.aiAnalysis;
        parts << analysis.overviewText << analysis.suggestedTags.join(u' ')
              << analysis.emotionalSupportText.value_or(QString())
              << analysis.questionSuggestionText.value_or(QString());
    }
    // One line per text: a query never holds a line break, so no match runs across two texts.
    return fold(parts.join(u'\n'));
}

qsizetype characterCount(const QString& term)
{
    qsizetype count = 0;
    for (qsizetype index = 0; index < term.size(); ++index) {
        // A surrogate pair counts once: two emoji outside the BMP have size() 4 but count 2, below
        // indexedTermLength. A lone surrogate counts as one.
        if (term.at(index).isHighSurrogate() && index + 1 < term.size() && term.at(index + 1).isLowSurrogate()) {
            ++index;
        }
        ++count;
    }
    return count;
}

} // namespace diarySearch
