// The relative paths of a migration package's manifest, which may come from anywhere: the
// import copies the file each one names into the new diary, so a path must never lead it to a
// file outside the package, whatever the manifest says.
//
// A small package is built once in the scratch folder, with files, folders and links that stay
// inside it or lead out of it (to a file, to a folder, to the folder above), next to a folder
// outside it. The first input byte picks the package folder the paths are resolved in: the
// package, a link to it, or one of its subfolders (which makes some of its inside links lead
// out). Each further byte is a piece of the relative path: the low byte values stand for the
// names in the package, separators, "." and ".." and other awkward pieces; the others are the
// character itself.
//
// Every path that is resolved names a regular file whose real location (all links followed) lies
// below the package folder's real location. A path that is absolute, starts with a drive or
// climbs with ".." is refused. And every other path whose real location is a file below the
// package folder resolves to that file: the import refuses a package whose files it cannot
// find.
#include "features/diary/services/migration_service.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Package {
    QString folder;   ///< as handed to the resolver
    QString realBase; ///< its real location, links followed
};

QList<Package> packages;
QString scratch;

const char* const pieces[] = {
    "/",
    "\\",
    "..",
    ".",
    "media",
    "active",
    "images",
    "photo.jpg",
    "inside_link.jpg",
    "outside_link.jpg",
    "absolute_link.jpg",
    "dangling.jpg",
    "loop.jpg",
    "trash_link",
    "trash",
    "audio",
    "note.m4a",
    "outside_dir",
    "package_up",
    "scratch_up",
    "outside",
    "secret.jpg",
    "inner.jpg",
    "back_in.jpg",
    "package",
    "manifest.json",
    "C:",
    "dir.jpg",
    "package_link",
    ":",
};
constexpr int pieceCount = int(sizeof(pieces) / sizeof(pieces[0]));
// Two more low values: the scratch folder's absolute path, and a NUL character.
constexpr int absolutePiece = pieceCount;
constexpr int nulPiece = pieceCount + 1;

[[noreturn]] void fail(const char* what, const QString& relative, const QString& detail = {})
{
    std::fprintf(stderr, "%s\n  relative path: '%s'\n  %s\n", what, qPrintable(relative), qPrintable(detail));
    std::abort();
}

void makeFile(const QString& path)
{
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
        file.write("\xff\xd8\xff\xe0 not much of a picture") < 0) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

/// The real location of a path (every link followed), or nothing when it does not exist or is
/// no regular file. Asked of the system directly, not of Qt, which the resolver uses.
std::optional<QString> realFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    char* resolved = ::realpath(native.constData(), nullptr);
    if (!resolved) {
        return std::nullopt;
    }
    const QString real = QFile::decodeName(resolved);
    struct stat info = {};
    const bool regular = ::stat(resolved, &info) == 0 && S_ISREG(info.st_mode);
    std::free(resolved);
    return regular ? std::optional<QString>(real) : std::nullopt;
}

QString realFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    char* resolved = ::realpath(native.constData(), nullptr);
    if (!resolved) {
        std::fprintf(stderr, "Cannot resolve %s\n", qPrintable(path));
        std::abort();
    }
    const QString real = QFile::decodeName(resolved);
    std::free(resolved);
    return real;
}

QString relativePath(const uint8_t* data, size_t size)
{
    QString path;
    for (size_t i = 0; i < size; ++i) {
        const int byte = data[i];
        if (byte < pieceCount) {
            path += QString::fromLatin1(pieces[byte]);
        } else if (byte == absolutePiece) {
            path += scratch;
        } else if (byte == nulPiece) {
            path += QChar(u'\0');
        } else {
            path += QChar(char16_t(byte));
        }
    }
    return path;
}

/// Whether the path is one the resolver refuses by its form alone: empty, absolute, starting with
/// a drive, climbing with "..", or made of separators only.
bool refusedByForm(const QString& relative)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (relative.isEmpty() || relative.startsWith(u'/') || relative.startsWith(u'\\') || relative.startsWith(u':') ||
        drive.match(relative).hasMatch()) {
        return true;
    }
    const QStringList segments = relative.split(separators, Qt::SkipEmptyParts);
    return segments.isEmpty() || segments.contains(QStringLiteral(".."));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzSupport::silenceQtMessages();
    scratch = fuzzSupport::scratchFolder();
    const QDir base(scratch);
    makeFile(base.filePath(QStringLiteral("outside/secret.jpg")));
    makeFile(base.filePath(QStringLiteral("outside/dir/inner.jpg")));
    fuzzSupport::makeLink(QStringLiteral("../../package/media/active/images/photo.jpg"),
                          base.filePath(QStringLiteral("outside/dir/back_in.jpg")));

    const QDir package(base.filePath(QStringLiteral("package")));
    makeFile(package.filePath(QStringLiteral("manifest.json")));
    const QDir images(package.filePath(QStringLiteral("media/active/images")));
    makeFile(images.filePath(QStringLiteral("photo.jpg")));
    fuzzSupport::makeLink(QStringLiteral("photo.jpg"), images.filePath(QStringLiteral("inside_link.jpg")));
    fuzzSupport::makeLink(QStringLiteral("../../../../outside/secret.jpg"),
                          images.filePath(QStringLiteral("outside_link.jpg")));
    fuzzSupport::makeLink(base.filePath(QStringLiteral("outside/secret.jpg")),
                          images.filePath(QStringLiteral("absolute_link.jpg")));
    fuzzSupport::makeLink(QStringLiteral("missing.jpg"), images.filePath(QStringLiteral("dangling.jpg")));
    fuzzSupport::makeLink(QStringLiteral("loop.jpg"), images.filePath(QStringLiteral("loop.jpg")));
    fuzzSupport::makeLink(QStringLiteral("../../trash"), images.filePath(QStringLiteral("trash_link")));
    QDir().mkpath(images.filePath(QStringLiteral("dir.jpg")));
    QDir().mkpath(package.filePath(QStringLiteral("media/active/audio")));
    makeFile(package.filePath(QStringLiteral("media/trash/audio/note.m4a")));
    fuzzSupport::makeLink(QStringLiteral("../../outside/dir"), package.filePath(QStringLiteral("media/outside_dir")));
    fuzzSupport::makeLink(QStringLiteral(".."), package.filePath(QStringLiteral("media/package_up")));
    fuzzSupport::makeLink(QStringLiteral("../.."), package.filePath(QStringLiteral("media/scratch_up")));
    fuzzSupport::makeLink(QStringLiteral("package"), base.filePath(QStringLiteral("package_link")));

    for (const QString& folder : {package.path(), base.filePath(QStringLiteral("package_link")),
                                  package.filePath(QStringLiteral("media/active"))}) {
        packages.append(Package{folder, realFolder(folder)});
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const Package& package = packages.at(data[0] % packages.size());
    const QString relative = relativePath(data + 1, size - 1);
    const std::optional<QString> resolved = DiaryMigrationService::resolvePackageFile(package.folder, relative);

    if (resolved) {
        const std::optional<QString> real = realFile(*resolved);
        if (!real) {
            fail("A resolved path names no regular file", relative, *resolved);
        }
        if (!real->startsWith(package.realBase + u'/')) {
            fail("A resolved path leads outside the package", relative, *resolved + QStringLiteral(" -> ") + *real);
        }
    }

    if (refusedByForm(relative)) {
        if (resolved) {
            fail("A path that is absolute or climbs with \"..\" was resolved", relative, *resolved);
        }
        return 0;
    }
    if (relative.contains(QChar(u'\0'))) {
        // The system cannot name such a file; only that nothing outside was resolved counts.
        return 0;
    }
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QString named = package.folder + u'/' + relative.split(separators, Qt::SkipEmptyParts).join(u'/');
    const std::optional<QString> expected = realFile(named);
    if (!expected || !expected->startsWith(package.realBase + u'/')) {
        return 0;
    }
    if (!resolved) {
        fail("A file inside the package was not found", relative, *expected);
    }
    if (realFile(*resolved) != expected) {
        fail("A path resolved to another file than the one it names", relative, *resolved);
    }
    return 0;
}
