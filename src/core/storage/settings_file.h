#pragma once

#include "core/json/json_fwd.h"

#include <QString>

#include <optional>

/// Reading and writing the small JSON settings files in quenlow/settings. Every call goes to the
/// disk; nothing is cached. Call these on the storage worker, never on the UI thread.
namespace settingsFile {

/// The decoded JSON of the file; nothing when the file does not exist or is not valid JSON.
/// Other failures (the file cannot be opened or read, its bytes are not UTF-8) throw.
std::optional<Json> read(const QString& path);

/// The members of a map file: every member of the stored object, known or not; an empty object
/// when the file is missing, is not valid JSON or holds another kind of value.
Json readMap(const QString& path);

/// Writes one JSON object, two-space indented, replacing the file as a whole: the bytes go to a
/// temporary file in the same folder, are flushed to disk and then renamed over the target.
/// Creates the settings folder with its parents.
void write(const QString& path, const Json& object);

/// Writes a map file; an empty map deletes the file instead.
void writeMap(const QString& path, const Json& map);

/// Deletes the file if it exists; a file that cannot be deleted throws.
void remove(const QString& path);

/// The string member of a single-member file; nothing when the file, the member or a string
/// value is missing, or the text is not valid JSON.
std::optional<QString> readStringMember(const QString& path, const char* key);
/// Replaces the file with an object holding only this member.
void writeStringMember(const QString& path, const char* key, const QString& value);

/// The string member of an object, or nothing when absent or of another type.
std::optional<QString> stringMember(const Json& object, const char* key);

} // namespace settingsFile
