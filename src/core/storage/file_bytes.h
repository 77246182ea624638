#pragma once

#include <QByteArray>
#include <QString>

/// Whole-file reads and writes with the system's error texts. Call them on the storage worker.
namespace fileBytes {

/// Every byte of an existing file; throws AppException when it cannot be opened or read.
QByteArray read(const QString& path);

/// Creates the file's folder with its parents, writes the bytes to a temporary file in that
/// folder, flushes it and renames it over the target, so a failure or a crash never leaves a
/// half-written file behind. Throws AppException on failure, leaving any previous file as it was.
void write(const QString& path, const QByteArray& bytes);

} // namespace fileBytes
