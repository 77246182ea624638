#pragma once

#include <QByteArray>
#include <QString>

/// Whole-file reads and writes with the system's error texts. Call them on the storage worker.
namespace fileBytes {

/// The most a whole-file read takes in: a settings file (the editor's draft and the window's
/// place included), a package's manifest, an image picked for the app's icon.
inline constexpr qint64 settingsLimit = qint64(4) << 20;
inline constexpr qint64 manifestLimit = qint64(256) << 20;
inline constexpr qint64 imageLimit = qint64(64) << 20;

/// Every byte of an existing regular file of at most maxBytes; throws AppException when it
/// cannot be opened or read, is larger, or is no regular file (a FIFO or a device is refused
/// without waiting for it, and never read).
QByteArray read(const QString& path, qint64 maxBytes);

/// Creates the file's folder with its parents, writes the bytes to a temporary file in that
/// folder, checks every step of it (a short write, the flush, fsync: a full disk is an error
/// here), then renames it over the target, so a failure or a crash never leaves an empty or
/// half-written file behind. Throws AppException on failure, leaving any previous file as it was.
void write(const QString& path, const QByteArray& bytes);

} // namespace fileBytes
