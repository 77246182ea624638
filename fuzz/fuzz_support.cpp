/*
 * Gives fuzz targets an owned copy of the input, a quiet Qt log, and files and links to run
 * readers on. The scratch folder is made on first request and shared by later calls in the
 * process. A failed setup step aborts, so no input runs against a half-built fixture.
 */
#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzzSupport {

QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void silenceQtMessages()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
        }
        if (type == QtFatalMsg) {
            std::abort();
        }
    });
}

QString scratchFolder()
{
    // In memory where the system offers a tmpfs: the app's writers sync every file they write,
    // which on a disk makes each input wait for it, and on a tmpfs costs nothing.
    static const QString base = [] {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    }();
    // Being static, it is deleted by its destructor at normal exit; abort() skips that, so a
    // crashed run leaves its folder behind.
    static QTemporaryDir folder(base + QStringLiteral("/quenlow-fuzz-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "Cannot create a temporary folder: %s\n", qPrintable(folder.errorString()));
        std::abort();
    }
    return folder.path();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The folder comes first because open() creates none. Truncating keeps a shorter input from
    // ending in the previous one's bytes.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

void makeLink(const QString& target, const QString& link)
{
    // symlink() does not check the target, so dangling or self-pointing links work, but an
    // existing link path fails.
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0) {
        std::fprintf(stderr, "Cannot make the link %s\n", qPrintable(link));
        std::abort();
    }
}

} // namespace fuzzSupport
