#include "core/storage/settings_file.h"

#include "core/errors/app_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace settingsFile {

std::optional<Json> read(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppException(QStringLiteral("Cannot open file, path = '%1' (%2)").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw AppException(QStringLiteral("Cannot read file, path = '%1' (%2)").arg(path, file.errorString()));
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw AppException(QStringLiteral("Invalid UTF-8 in file, path = '%1'").arg(path));
    }
    return json::parse(text);
}

Json readMap(const QString& path)
{
    std::optional<Json> value = read(path);
    if (!value || !value->is_object()) {
        return Json::object();
    }
    return std::move(*value);
}

void write(const QString& path, const Json& object)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(folder));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw AppException(QStringLiteral("Cannot open file, path = '%1' (%2)").arg(path, file.errorString()));
    }
    const QByteArray bytes = json::dumpPretty(object);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        throw AppException(QStringLiteral("Cannot write file, path = '%1' (%2)").arg(path, file.errorString()));
    }
}

void writeMap(const QString& path, const Json& map)
{
    if (map.empty()) {
        remove(path);
        return;
    }
    write(path, map);
}

void remove(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        return;
    }
    if (!file.remove()) {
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
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    return json::toString(*value);
}

} // namespace settingsFile
