#pragma once

#include <QString>

class QFileDevice;

#include <functional>

/// Whether a copy waits until its bytes are on the disk.
enum class CopyFlush {
    none,
    toDisk, ///< the copy is flushed (fsync, FlushFileBuffers) and a failed flush fails the copy
};

/// Copies a file's bytes to a new file (the target must not exist), reporting the bytes copied
/// so far. Throws AppException on failure and removes the partial target.
void copyFileContents(const QString& source, const QString& target,
                      const std::function<void(qint64 bytesCopied)>& onBytes = {}, CopyFlush flush = CopyFlush::none);

/// Copies a folder tree: folders recursively, files with their bytes; links count as what they
/// point to; other kinds of items are skipped.
void copyDirectory(const QString& source, const QString& target);

/// Gives a file a second name at target (a hard link); false where the file system has none to
/// give, or the link cannot be made.
bool tryHardLink(const QString& source, const QString& target);

/// Gives a file a second name at target (which must not exist): a hard link where the file system
/// allows one, else a copy flushed to the disk. The source keeps its name. Throws AppException.
void linkOrCopyFile(const QString& source, const QString& target);

/// The free space that copies of the diary's files (a snapshot without hard links, an import)
/// leave on the volume of a folder, so that the diary and the system can go on: a twentieth of
/// the volume, at least 256 MB. Looks at the disk.
qint64 freeSpaceReserve(const QString& folder);

/// Asks the system to put an open file's bytes on the disk (fsync, FlushFileBuffers); false when
/// it reports a failure (a full disk on a file system that allocates late, an I/O error).
bool syncOpenFile(QFileDevice& file);

/// Flushes a folder's own entries (the names it gained or lost) to the disk, so that a name
/// written before cannot vanish in a power loss after something else relied on it.
void syncFolder(const QString& path);
