#pragma once

#include <QString>

#include <functional>

/// Copies a file's bytes to a new file (the target must not exist), reporting the bytes copied
/// so far. Throws AppException on failure and removes the partial target.
void copyFileContents(const QString& source, const QString& target,
                      const std::function<void(qint64 bytesCopied)>& onBytes = {});

/// Copies a folder tree: folders recursively, files with their bytes; links count as what they
/// point to; other kinds of items are skipped.
void copyDirectory(const QString& source, const QString& target);

/// Flushes everything written so far on the file system holding path to the disk, so that a
/// rename that follows cannot become visible before the data it points to.
void flushFileSystem(const QString& path);
