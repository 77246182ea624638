/*
 * Holds the editor's draft as plain values, apart from any widget, and answers what the page asks
 * about it. Text edits are recorded per field as small differences that undo plays backwards,
 * while the free functions settle layout, tags, durations and moods from their arguments. Unsaved
 * work is found by comparing a JSON signature of the draft with the one taken at the last
 * markSaved, so the order of calls matters: fill the fields first, then reset the histories and
 * mark the draft saved.
 */
#include "features/diary/presentation/pages/editor_page_state.h"

#include "core/json/json.h"
#include "core/storage/local_storage_service.h"

#include <QSet>

#include <algorithm>

EditorTextHistory::EditorTextHistory(EditorTextValue initial)
    : m_current(std::move(initial))
{
}

bool EditorTextHistory::record(const EditorTextValue& value)
{
    // The comparison covers the selection too, so a caret move in unchanged text is recorded as a
    // step whose before and after are both empty.
    if (value == m_current) {
        return false;
    }
    // These references read the current state, so the step must be complete before m_current is
    // overwritten below. From "abc" to "abXc" the common start is 2 and the common end 1, which
    // leaves before empty and after as "X".
    const QString& old = m_current.text;
    const QString& next = value.text;
    qsizetype start = 0;
    const qsizetype shorter = std::min(old.size(), next.size());
    while (start < shorter && old.at(start) == next.at(start)) {
        ++start;
    }
    qsizetype end = 0;
    // The bound keeps the common end from overlapping the common start. From "aa" to "aaa" the
    // start already takes 2 characters, so end stays 0 and after is "a"; without the bound the
    // lengths cut out below would go negative.
    while (end < shorter - start && old.at(old.size() - 1 - end) == next.at(next.size() - 1 - end)) {
        ++end;
    }
    Step step{start, old.mid(start, old.size() - start - end), next.mid(start, next.size() - start - end),
              m_current.anchor, m_current.cursor};
    // Drops the steps that were undone. With 3 steps and two undos m_index is 1, so one step is
    // kept and the new one becomes the second.
    m_steps.resize(m_index);
    m_steps.append(std::move(step));
    m_index = static_cast<int>(m_steps.size());
    m_current = value;
    return true;
}

std::optional<EditorTextValue> EditorTextHistory::undo()
{
    if (m_index == 0) {
        return std::nullopt;
    }
    // The step into the current state sits one below m_index, hence the decrement before the
    // lookup. The step stays in the list, and in size(), until the next record cuts it off.
    --m_index;
    const Step& step = m_steps.at(m_index);
    // This fits only because m_current.text is exactly the text the step produced: in "abXc", one
    // character at 2 is replaced by nothing, giving "abc" again.
    m_current.text.replace(step.start, step.after.size(), step.before);
    m_current.anchor = step.anchorBefore;
    m_current.cursor = step.cursorBefore;
    return m_current;
}

namespace editorRules {

int sidebarWidth(int contentWidth)
{
    // 1100 gives 275 and is raised to 280, 1200 gives 300, and 1400 gives 350 and is lowered to
    // 320.
    return std::clamp(static_cast<int>(contentWidth * 0.25), 280, 320);
}

EditorLayout layoutFor(int bodyWidth)
{
    EditorLayout layout;
    // The inset is chosen from the body width, but columns and gap from what remains inside it. A
    // body of 1100 leaves 1092 and stays in one column; two columns begin at 1108, which leaves
    // 1100.
    layout.sideInset = bodyWidth >= 1500 ? 14 : bodyWidth >= 1280 ? 8 : bodyWidth >= 1100 ? 4 : 0;
    layout.contentWidth = std::max(0, bodyWidth - 2 * layout.sideInset);
    layout.twoColumns = layout.contentWidth >= twoColumnWidth;
    if (layout.twoColumns) {
        layout.columnGap = layout.contentWidth >= 1450 ? 24 : layout.contentWidth >= 1280 ? 20 : 16;
        layout.sidebarWidth = sidebarWidth(layout.contentWidth);
    }
    return layout;
}

std::optional<QString> normalizeTag(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed.startsWith(u'#') ? trimmed : u'#' + trimmed;
}

QStringList normalizedAiTags(const DiaryEntryAiAnalysis& analysis)
{
    QStringList tags;
    QSet<QString> seen;
    for (const QString& suggested : analysis.suggestedTags) {
        const std::optional<QString> tag = normalizeTag(suggested);
        if (!tag) {
            continue;
        }
        // The lower-cased form serves only to compare: "Work" followed by "#work" yields the
        // single tag "#Work", in its first spelling.
        const QString key = tag->toLower();
        if (seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        tags.append(*tag);
    }
    return tags;
}

bool isAiSectionTextEmpty(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

QString durationLabel(qint64 seconds)
{
    // A negative duration is shown as "00:00".
    seconds = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

qint64 elapsedWholeSeconds(const std::optional<QDateTime>& start, const QDateTime& now)
{
    if (!start) {
        return 0;
    }
    const qint64 millis = start->msecsTo(now);
    return millis <= 0 ? 0 : millis / 1000;
}

DiaryMood resolveMood(const QString& moodId, const QList<DiaryMood>& moods)
{
    // The given list comes first, so its version of a mood wins over a built-in one with the same
    // id.
    for (const DiaryMood& mood : moods) {
        if (mood.id == moodId) {
            return mood;
        }
    }
    if (const std::optional<DiaryMood> builtIn = DiaryMood::byId(moodId)) {
        return *builtIn;
    }
    // Dereferenced without a check, so the built-in moods must keep one with the id "calm".
    return *DiaryMood::byId(QStringLiteral("calm"));
}

} // namespace editorRules

EditorPageState::EditorPageState(const std::optional<DiaryEntry>& opened, const QDateTime& now)
    : entry(opened)
    , draftCreatedAt(opened ? opened->createdAt : now)
{
    if (opened) {
        title = opened->title;
        content = opened->content;
        location = opened->location.value_or(QString());
        moodId = opened->mood.id;
        media = opened->media;
        tags = opened->tags;
        aiAnalysis = opened->aiAnalysis;
        isAiSectionExpanded = opened->aiAnalysis.has_value();
    }
    // Both calls must follow the copying above: the histories start from the loaded texts, and the
    // signature taken last makes the opened draft count as unchanged.
    resetHistories();
    markSaved();
}

QString EditorPageState::text(EditorField field) const
{
    switch (field) {
    case EditorField::title:
        return title;
    case EditorField::content:
        return content;
    case EditorField::location:
        return location;
    case EditorField::tagInput:
        return tagInput;
    }
    return {};
}

void EditorPageState::setText(EditorField field, const QString& text)
{
    switch (field) {
    case EditorField::title:
        title = text;
        break;
    case EditorField::content:
        content = text;
        break;
    case EditorField::location:
        location = text;
        break;
    case EditorField::tagInput:
        tagInput = text;
        break;
    }
}

EditorTextHistory& EditorPageState::history(EditorField field)
{
    // The enumerator's value is the index, so a new field needs a larger m_histories as well as an
    // entry in editorFields; at() throws for an index out of range.
    return m_histories.at(static_cast<std::size_t>(field));
}

const EditorTextHistory& EditorPageState::history(EditorField field) const
{
    return m_histories.at(static_cast<std::size_t>(field));
}

void EditorPageState::resetHistories()
{
    for (EditorField field : editorFields) {
        const QString value = text(field);
        const auto end = static_cast<int>(value.size());
        history(field) = EditorTextHistory(EditorTextValue{value, end, end});
    }
}

namespace {

Json optionalMillis(const std::optional<QDateTime>& time)
{
    return time ? Json(millisFromTime(*time)) : Json(nullptr);
}

Json optionalText(const std::optional<QString>& text)
{
    return text ? json::fromString(*text) : Json(nullptr);
}

} // namespace

// Text still in the tag input is left out, so a half-typed tag does not count as unsaved. The
// order of tags does count: switching the first of "#a", "#b" off and on again gives "#b", "#a",
// which is a change.
QString EditorPageState::currentDraftSignature() const
{
    Json signature = Json::object();
    signature["title"] = json::fromString(title.trimmed());
    signature["content"] = json::fromString(content.trimmed());
    signature["location"] = json::fromString(location.trimmed());
    signature["mood_id"] = json::fromString(moodId);
    Json tagList = Json::array();
    for (const QString& tag : tags) {
        tagList.push_back(json::fromString(tag));
    }
    signature["tags"] = std::move(tagList);
    Json mediaList = Json::array();
    for (const DiaryMedia& item : media) {
        Json object = Json::object();
        object["id"] = json::fromString(item.id);
        object["type"] = json::fromString(mediaTypeName(item.type));
        object["path"] = json::fromString(item.path);
        object["duration_label"] = optionalText(item.durationLabel);
        object["captured_at"] = optionalMillis(item.capturedAt);
        mediaList.push_back(std::move(object));
    }
    signature["media"] = std::move(mediaList);
    if (aiAnalysis) {
        Json analysis = Json::object();
        analysis["overview_text"] = json::fromString(aiAnalysis->overviewText);
        Json suggested = Json::array();
        for (const QString& tag : aiAnalysis->suggestedTags) {
            suggested.push_back(json::fromString(tag));
        }
        analysis["suggested_tags"] = std::move(suggested);
        analysis["emotional_support_text"] = optionalText(aiAnalysis->emotionalSupportText);
        analysis["question_suggestion_text"] = optionalText(aiAnalysis->questionSuggestionText);
        analysis["analyzed_at"] = optionalMillis(aiAnalysis->analyzedAt);
        signature["ai_analysis"] = std::move(analysis);
    } else {
        signature["ai_analysis"] = nullptr;
    }
    return QString::fromUtf8(json::dumpCompact(signature));
}

DiaryEntry EditorPageState::buildDraftEntry(const QList<DiaryMood>& moods) const
{
    DiaryEntry draft;
    draft.id = entry ? entry->id : LocalStorageService::newUuid();
    draft.title = title.trimmed();
    draft.content = content.trimmed();
    draft.mood = editorRules::resolveMood(moodId, moods);
    draft.createdAt = draftCreatedAt;
    const QString place = location.trimmed();
    if (!place.isEmpty()) {
        draft.location = place;
    }
    // A stored entry's trash time is carried over, since the draft has no field of its own for it.
    if (entry) {
        draft.trashedAt = entry->trashedAt;
    }
    draft.tags = tags;
    draft.media = media;
    draft.aiAnalysis = aiAnalysis;
    return draft;
}

DiaryEntryInput EditorPageState::saveInput(const QList<DiaryMood>& moods) const
{
    // The values are matched by position, and several are plain strings, so a swapped pair would
    // still compile.
    return DiaryEntryInput{title, content, editorRules::resolveMood(moodId, moods), location, tags, media, aiAnalysis};
}

DiaryEntry EditorPageState::entryForTrash(const QList<DiaryMood>& moods) const
{
    const DiaryEntry draft = buildDraftEntry(moods);
    DiaryEntryChanges changes;
    changes.title = draft.title.isEmpty() ? entry->title : draft.title;
    changes.content = draft.content;
    changes.mood = draft.mood;
    // Location and analysis are passed as patches even when the draft has none, so the change set
    // carries their absence too.
    changes.location = OptionalPatch<QString>(draft.location);
    changes.tags = draft.tags;
    changes.media = draft.media;
    changes.aiAnalysis = OptionalPatch<DiaryEntryAiAnalysis>(draft.aiAnalysis);
    return entry->copyWith(changes);
}

// Leaves the draft's fields and the saved signature alone; the draft counts as unchanged only
// after a separate markSaved.
void EditorPageState::adoptSavedEntry(const DiaryEntry& saved)
{
    entry = saved;
    draftCreatedAt = saved.createdAt;
}

bool EditorPageState::hasTag(const QString& tag) const
{
    const QString key = tag.toLower();
    return std::any_of(tags.cbegin(), tags.cend(), [&key](const QString& kept) { return kept.toLower() == key; });
}

bool EditorPageState::addTag(const QString& input)
{
    // Normalizing comes before the lookup, so typing "work" is recognised as a repeat of "#Work".
    const std::optional<QString> tag = editorRules::normalizeTag(input);
    if (!tag || hasTag(*tag)) {
        return false;
    }
    tags.append(*tag);
    return true;
}

// Unlike addTag, this takes the tag as given: "work" does not match a kept "#work" and would be
// added beside it.
void EditorPageState::toggleTag(const QString& tag)
{
    if (hasTag(tag)) {
        // The key is a string of its own, so the comparison holds even if the argument refers to
        // an element of the list being changed.
        const QString key = tag.toLower();
        tags.removeIf([&key](const QString& kept) { return kept.toLower() == key; });
    } else {
        tags.append(tag);
    }
}

// Only the draft's list changes here; an unknown id leaves it as it was.
void EditorPageState::removeMedia(const QString& mediaId)
{
    media.removeIf([&mediaId](const DiaryMedia& item) { return item.id == mediaId; });
}
