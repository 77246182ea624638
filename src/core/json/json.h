#pragma once

// Every JSON text the system reads or writes goes through this module. It uses nlohmann's
// ordered_json so that members keep the order in which they were inserted (stored files and
// request bodies have a fixed member order) and so that non-ASCII text is written as it is.
// Headers that only name the type include "core/json/json_fwd.h"; this header brings the whole
// library and belongs in source files.

#include "core/json/json_fwd.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

namespace json {

/// Deepest nesting of arrays and objects that parse() accepts. Every text the system reads is
/// shallow; the bound keeps the recursive parts of the library (copying, comparing, writing a
/// value) on a stack whose depth never depends on what a file or a server sent.
inline constexpr int maxDepth = 64;

/// Parses UTF-8 JSON text; gives nullopt when the text is not valid JSON or nests arrays and
/// objects deeper than maxDepth.
std::optional<Json> parse(QByteArrayView utf8);
std::optional<Json> parse(const QString& text);
/// Like parse(), but a text that is refused throws the library's parse error, whose message
/// names the byte where reading stopped.
Json parseOrThrow(QByteArrayView utf8);

/// Two-space indentation, members on their own lines, no line break after the last "}".
QByteArray dumpPretty(const Json& value);
/// No white space at all, the form used inside the database.
QByteArray dumpCompact(const Json& value);

Json fromString(const QString& text);
/// The text of a JSON string; an empty text for any other kind of value.
QString toString(const Json& value);
/// A readable text form of any value: strings as they are, numbers and booleans as written,
/// null as "null", arrays and objects as compact JSON. A value built in code that nests deeper
/// than maxDepth gives "[…]" or "{…}" instead, so the form never recurses without bound.
QString textForm(const Json& value);

/// Looks up a member of an object; nullptr when the value is no object or lacks the member.
const Json* member(const Json& object, const char* key);
/// Like member(), but also treats a member holding null as missing.
const Json* nonNullMember(const Json& object, const char* key);

} // namespace json
