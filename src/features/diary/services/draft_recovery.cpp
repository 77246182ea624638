/*
 * Turns an unsaved editor draft into a JSON file and back, so that the editor can offer it again.
 * Small helpers write and read each kind of value, the entry and media helpers build on them, and
 * RecoveredEditorDraft::toJson() and fromJson() assemble the whole. Reading is tolerant of
 * optional members but rejects the draft when its version, its creation time or its stored entry
 * cannot be used. DraftRecoveryStorage ties this to the settings file and checks media paths
 * against the data root, both for the editor and for the data check, which must not treat a
 * draft's media as unreferenced.
 */
#include "features/diary/services/draft_recovery.h"

#include "core/errors/app_exception.h"
#include "core/json/json.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "core/storage/root_confinement.h"
#include "core/storage/settings_file.h"
#include "core/storage/storage_log.h"

#include <QDir>
#include <QFileInfo>

const Provider<DraftRecoveryStorage>
    draftRecoveryStorageProvider("draftRecoveryStorageProvider", [](ProviderContainer& container) {
        return std::make_shared<DraftRecoveryStorage>(container.read(documentsFolderProvider));
    });

namespace {

// The file's own format version: a later version that reads an older file knows what it holds.
constexpr int formatVersion = 1;

Json text(const QString& value)
{
    return json::fromString(value);
}

// Null keeps "no value" apart from an empty string, which is written as "" and read back as a
// present but empty value.
Json optionalText(const std::optional<QString>& value)
{
    return value ? text(*value) : Json(nullptr);
}

Json optionalMillis(const std::optional<QDateTime>& time)
{
    return time ? Json(millisFromTime(*time)) : Json(nullptr);
}

Json stringArray(const QStringList& values)
{
    Json array = Json::array();
    for (const QString& value : values) {
        array.push_back(text(value));
    }
    return array;
}

// A missing member and one that is not a string both give an empty string, so callers that require
// a value test isEmpty().
QString readText(const Json& object, const char* key)
{
    const Json* value = json::member(object, key);
    return value && value->is_string() ? json::toString(*value) : QString();
}

std::optional<QString> readOptionalText(const Json& object, const char* key)
{
    const Json* value = json::nonNullMember(object, key);
    return value && value->is_string() ? std::optional<QString>(json::toString(*value)) : std::nullopt;
}

// Only an integer counts as a time: 1700000000000 is read as milliseconds, while 1.5,
// "1700000000000" and null all give no time.
std::optional<QDateTime> readOptionalTime(const Json& object, const char* key)
{
    const Json* value = json::nonNullMember(object, key);
    return value && value->is_number_integer() ? std::optional<QDateTime>(localTimeFromMillis(value->get<qint64>()))
                                               : std::nullopt;
}

// Members that are not strings are skipped and the rest keep their order: ["a", 3, "b"] gives a,
// b. A missing or non-array member gives an empty list.
QStringList readStrings(const Json& object, const char* key)
{
    QStringList values;
    const Json* array = json::member(object, key);
    if (array && array->is_array()) {
        for (const Json& value : *array) {
            if (value.is_string()) {
                values.append(json::toString(value));
            }
        }
    }
    return values;
}

Json mediaJson(const QList<DiaryMedia>& media)
{
    Json array = Json::array();
    for (const DiaryMedia& item : media) {
        Json object = Json::object();
        object["id"] = text(item.id);
        object["type"] = text(mediaTypeName(item.type));
        object["path"] = text(item.path);
        object["duration_label"] = optionalText(item.durationLabel);
        object["captured_at"] = optionalMillis(item.capturedAt);
        array.push_back(std::move(object));
    }
    return array;
}

// Reads what mediaJson() wrote; the member names of the two have to stay in step.
QList<DiaryMedia> readMedia(const Json& object, const char* key)
{
    QList<DiaryMedia> media;
    const Json* array = json::member(object, key);
    if (!array || !array->is_array()) {
        return media;
    }
    for (const Json& item : *array) {
        // An item without a path points to no file, so it alone is dropped and the other media are
        // kept. A missing id does not drop an item; it is read as empty.
        if (!item.is_object() || readText(item, "path").isEmpty()) {
            continue;
        }
        media.append(DiaryMedia{readText(item, "id"), mediaTypeFromName(readText(item, "type")), readText(item, "path"),
                                readOptionalText(item, "duration_label"), readOptionalTime(item, "captured_at")});
    }
    return media;
}

Json analysisJson(const std::optional<DiaryEntryAiAnalysis>& analysis)
{
    return analysis ? analysis->toJson() : Json(nullptr);
}

std::optional<DiaryEntryAiAnalysis> readAnalysis(const Json& object, const char* key)
{
    // Null, absent and non-object values all mean that there is no analysis; none of them makes
    // the draft unreadable.
    const Json* value = json::nonNullMember(object, key);
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    return DiaryEntryAiAnalysis::fromJson(*value);
}

// The entry is written in full, with its mood's own fields rather than just the mood's id, so
// readEntry() can rebuild it without asking the database.
Json entryJson(const DiaryEntry& entry)
{
    Json object = Json::object();
    object["id"] = text(entry.id);
    object["title"] = text(entry.title);
    object["content"] = text(entry.content);
    Json mood = Json::object();
    mood["id"] = text(entry.mood.id);
    mood["emoji"] = text(entry.mood.emoji);
    mood["label"] = text(entry.mood.label);
    mood["is_default"] = entry.mood.isDefault;
    mood["sort_order"] = entry.mood.sortOrder;
    object["mood"] = std::move(mood);
    object["created_at"] = millisFromTime(entry.createdAt);
    object["location"] = optionalText(entry.location);
    object["trashed_at"] = optionalMillis(entry.trashedAt);
    object["tags"] = stringArray(entry.tags);
    object["media"] = mediaJson(entry.media);
    object["ai_analysis"] = analysisJson(entry.aiAnalysis);
    return object;
}

// The id, the creation time and a mood object are required, and without one of them there is no
// entry. Everything else falls back to an empty text, an empty list, no value, false or 0.
std::optional<DiaryEntry> readEntry(const Json& object)
{
    if (!object.is_object() || readText(object, "id").isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QDateTime> createdAt = readOptionalTime(object, "created_at");
    const Json* mood = json::member(object, "mood");
    if (!createdAt || !mood || !mood->is_object()) {
        return std::nullopt;
    }
    DiaryEntry entry;
    entry.id = readText(object, "id");
    entry.title = readText(object, "title");
    entry.content = readText(object, "content");
    entry.mood.id = readText(*mood, "id");
    entry.mood.emoji = readText(*mood, "emoji");
    entry.mood.label = readText(*mood, "label");
    const Json* isDefault = json::member(*mood, "is_default");
    // The type is tested before get<bool>(), because the JSON library throws when asked for a bool
    // from another type.
    entry.mood.isDefault = isDefault && isDefault->is_boolean() && isDefault->get<bool>();
    const Json* sortOrder = json::member(*mood, "sort_order");
    entry.mood.sortOrder = sortOrder && sortOrder->is_number_integer() ? sortOrder->get<int>() : 0;
    entry.createdAt = *createdAt;
    entry.location = readOptionalText(object, "location");
    entry.trashedAt = readOptionalTime(object, "trashed_at");
    entry.tags = readStrings(object, "tags");
    entry.media = readMedia(object, "media");
    entry.aiAnalysis = readAnalysis(object, "ai_analysis");
    return entry;
}

} // namespace

Json RecoveredEditorDraft::toJson() const
{
    Json object = Json::object();
    object["version"] = formatVersion;
    // Null records that the draft has no stored entry; fromJson() reads null and a missing member
    // alike.
    object["stored_entry"] = storedEntry ? entryJson(*storedEntry) : Json(nullptr);
    object["title"] = text(title);
    object["content"] = text(content);
    object["location"] = text(location);
    object["mood_id"] = text(moodId);
    object["tags"] = stringArray(tags);
    object["media"] = mediaJson(media);
    object["ai_analysis"] = analysisJson(aiAnalysis);
    object["created_at"] = millisFromTime(createdAt);
    return object;
}

std::optional<RecoveredEditorDraft> RecoveredEditorDraft::fromJson(const Json& object)
{
    const Json* version = json::member(object, "version");
    const std::optional<QDateTime> createdAt = readOptionalTime(object, "created_at");
    // The version must match exactly: with formatVersion at 1, a file saying 2, "1" or nothing is
    // refused. Raising the constant therefore makes drafts already on disk unreadable unless this
    // test learns to accept the older number.
    if (!version || !version->is_number_integer() || version->get<int>() != formatVersion || !createdAt) {
        return std::nullopt;
    }
    RecoveredEditorDraft draft;
    if (const Json* stored = json::nonNullMember(object, "stored_entry")) {
        draft.storedEntry = readEntry(*stored);
        // A stored entry that is present but unreadable refuses the whole draft. Carrying on would
        // leave storedEntry empty, and the draft would look like one that never had a stored
        // entry.
        if (!draft.storedEntry) {
            return std::nullopt;
        }
    }
    draft.title = readText(object, "title");
    draft.content = readText(object, "content");
    draft.location = readText(object, "location");
    draft.moodId = readText(object, "mood_id");
    // The mood id is never left empty: a missing, empty or non-string "mood_id" becomes "calm".
    if (draft.moodId.isEmpty()) {
        draft.moodId = QStringLiteral("calm");
    }
    draft.tags = readStrings(object, "tags");
    draft.media = readMedia(object, "media");
    draft.aiAnalysis = readAnalysis(object, "ai_analysis");
    draft.createdAt = *createdAt;
    return draft;
}

DraftRecoveryStorage::DraftRecoveryStorage(std::shared_ptr<const DocumentsFolder> documents)
    : m_documents(std::move(documents))
{
}

namespace {

const QString draftFileName = QStringLiteral("unsaved_entry_draft.json");

} // namespace

QString DraftRecoveryStorage::filePath() const
{
    return dataRoot::settingsFilePath(*m_documents, draftFileName);
}

// Takes a bare root path because the data check has no DocumentsFolder at hand. Failures give an
// empty list instead of an exception, so an unreadable draft does not stop the check.
QStringList DraftRecoveryStorage::mediaPathsUnder(const QString& dataRootPath)
{
    std::optional<Json> stored;
    try {
        // The path is put together by hand here, while filePath() gets it from dataRoot; both must
        // lead to the same file, or the check would no longer see the draft's media.
        stored = settingsFile::read(QDir(dataRootPath).filePath(QStringLiteral("settings/") + draftFileName));
    } catch (const AppException&) {
        // A draft that cannot be read is offered to nobody; it names nothing.
    }
    if (!stored || !stored->is_object()) {
        return {};
    }
    const std::optional<RecoveredEditorDraft> draft = RecoveredEditorDraft::fromJson(*stored);
    QStringList paths;
    if (draft) {
        const RootConfinement root(dataRootPath);
        for (const DiaryMedia& media : draft->media) {
            // Paths outside the root are left out without a log line; read() is the one that warns
            // about them.
            if (root.holds(media.path)) {
                paths.append(media.path);
            }
        }
    }
    return paths;
}

// No draft file, a file that is not a JSON object and a draft refused by fromJson() all give
// nullopt. An AppException from reading the file is not caught here and reaches the caller, unlike
// in mediaPathsUnder().
std::optional<RecoveredEditorDraft> DraftRecoveryStorage::read() const
{
    const std::optional<Json> stored = settingsFile::read(filePath());
    if (!stored || !stored->is_object()) {
        return std::nullopt;
    }
    std::optional<RecoveredEditorDraft> draft = RecoveredEditorDraft::fromJson(*stored);
    if (draft) {
        // The editor keeps a draft's media under the data root; a draft file naming anything
        // else (edited by hand, or pointing through a link) does not offer it back.
        const RootConfinement root(dataRoot::rootPath(*m_documents));
        // (A file that is missing shows as missing, wherever the draft says it was.)
        draft->media.removeIf([&](const DiaryMedia& media) {
            // Existence is tested first, so only a file that is really there can be dropped for
            // lying outside the root. QFileInfo::exists() follows links, so a link whose target is
            // gone counts as missing and stays in the draft.
            if (!QFileInfo::exists(media.path) || root.holds(media.path)) {
                return false;
            }
            qCWarning(lcStorage).noquote()
                << "The unsaved draft names a file outside the diary; leaving it out:" << media.path;
            // Returning true removes just this item from the draft in memory; the draft file stays
            // as it is, and the text and other media are still offered.
            return true;
        });
    }
    return draft;
}

void DraftRecoveryStorage::write(const RecoveredEditorDraft& draft) const
{
    // The whole draft is written each time, with nothing merged from an earlier one, so the file
    // holds a single draft: the latest.
    settingsFile::write(filePath(), draft.toJson());
    qCDebug(lcStorage) << "Unsaved editor draft written";
}

void DraftRecoveryStorage::remove() const
{
    settingsFile::remove(filePath());
    qCDebug(lcStorage) << "Unsaved editor draft removed";
}
