/*
 * Reads and writes small JSON files through fileBytes, which does the disk work. The map and
 * string functions are built on read(), write() and remove(). Failures are logged here and then
 * thrown on, so callers need not log them again.
 */
#include "core/storage/settings_file.h"

#include "core/errors/app_exception.h"
#include "core/json/json.h"
#include "core/storage/file_bytes.h"
#include "core/storage/storage_log.h"

#include <QFile>
#include <QStringDecoder>

namespace settingsFile {

std::optional<Json> read(const QString& path)
{
    if (!QFile::exists(path)) {
        return std::nullopt;
    }
    QByteArray bytes;
    try {
        bytes = fileBytes::read(path, fileBytes::settingsLimit);
    } catch (const AppException& error) {
        qCWarning(lcStorage).noquote() << "Cannot read a settings file:" << error.message();
        throw;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // decode() does its work when its result becomes a QString, so the error state can be asked
    // for only after that.
    if (decoder.hasError()) {
        qCWarning(lcStorage).noquote() << "A settings file is not UTF-8:" << path;
        throw AppException(QStringLiteral("Invalid UTF-8 in file, path = '%1'").arg(path));
    }
    std::optional<Json> value = json::parse(text);
    // Broken JSON gives the same empty result as a missing file, and only the debug log tells them
    // apart.
    if (!value) {
        qCDebug(lcStorage).noquote() << "Not valid JSON, read as missing:" << path;
    }
    return value;
}

Json readMap(const QString& path)
{
    std::optional<Json> value = read(path);
    // Only missing or unusable content becomes an empty map. A file that cannot be read still
    // throws, so a caller does not take it for empty and write over it.
    if (!value || !value->is_object()) {
        return Json::object();
    }
    return std::move(*value);
}

void write(const QString& path, const Json& object)
{
    try {
        fileBytes::write(path, json::dumpPretty(object));
    } catch (const AppException& error) {
        qCWarning(lcStorage).noquote() << "Cannot write a settings file:" << error.message();
        throw;
    }
    qCDebug(lcStorage).noquote() << "Wrote" << path;
}

void writeMap(const QString& path, const Json& map)
{
    // readMap() gives an empty object for a missing file, so deleting the file reads back the same
    // as storing an empty map.
    if (map.empty()) {
        remove(path);
        return;
    }
    write(path, map);
}

void remove(const QString& path)
{
    QFile file(path);
    // A file that is already gone counts as deleted.
    if (!file.exists()) {
        return;
    }
    if (!file.remove()) {
        qCWarning(lcStorage).noquote() << "Cannot delete a settings file:" << path << "-" << file.errorString();
        throw AppException(QStringLiteral("Cannot delete file, path = '%1' (%2)").arg(path, file.errorString()));
    }
}

std::optional<QString> readStringMember(const QString& path, const char* key)
{
    const std::optional<Json> value = read(path);
    return value ? stringMember(*value, key) : std::nullopt;
}

void writeStringMember(const QString& path, const char* key, const QString& value)
{
    Json object = Json::object();
    object[key] = json::fromString(value);
    write(path, object);
}

std::optional<QString> stringMember(const Json& object, const char* key)
{
    const Json* value = json::member(object, key);
    // An absent member, a null and a number all end here; nothing is converted to text.
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    return json::toString(*value);
}

} // namespace settingsFile
