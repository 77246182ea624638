#include "core/storage/file_bytes.h"

#include "core/errors/app_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace fileBytes {

QByteArray read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppException(QStringLiteral("Cannot open file, path = '%1' (%2)").arg(path, file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw AppException(QStringLiteral("Cannot read file, path = '%1' (%2)").arg(path, file.errorString()));
    }
    return bytes;
}

void write(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(folder));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw AppException(QStringLiteral("Cannot open file, path = '%1' (%2)").arg(path, file.errorString()));
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        throw AppException(QStringLiteral("Cannot write file, path = '%1' (%2)").arg(path, file.errorString()));
    }
}

} // namespace fileBytes
