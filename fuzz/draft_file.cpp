// The editor's recovery file, settings/unsaved_entry_draft.json, which a crash, another program
// or the user may have left in any state. The input is written as that file into a private data
// root and read the two ways the app reads it: as the draft offered back at start, and as the
// list of media files that a replacement of the diary or a tidy-up of its media folders keeps.
//
// The data root holds a few media files, a link from its media folder to a file outside it, and
// beside it a file outside and a link from outside back in. A media path's text "@ROOT@" stands
// for the data root's absolute path, which is new in every run, so that the seeds can name
// these.
//
// The two readings must agree. A file that offers no draft keeps no media. Every file kept is
// named by the offered draft and lies below the data root with every link followed (whatever
// else is on the disk must never be taken for the diary's). Every existing file that the offered
// draft names lies below the data root, and each of those is kept: a tidy-up would delete it
// otherwise. A draft that is read must come back unchanged when written and read again, since the
// editor writes the recovered draft anew while it stays unsaved.
#include "core/errors/app_exception.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "features/diary/services/draft_recovery.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace {

DraftRecoveryStorage* storage = nullptr;
QString dataRootPath;
QString realRoot;

[[noreturn]] void fail(const char* what, const QString& path = {})
{
    std::fprintf(stderr, "%s\n  %s\n", what, qPrintable(path));
    std::abort();
}

/// The real location of an existing path (every link followed), asked of the system rather than
/// of Qt, which the readers use; nothing when it does not exist.
std::optional<QString> realPath(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(u'\0'))) {
        return std::nullopt;
    }
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved) {
        return std::nullopt;
    }
    const QString real = QFile::decodeName(resolved);
    std::free(resolved);
    return real;
}

bool belowRoot(const QString& path)
{
    const std::optional<QString> real = realPath(path);
    return real && real->startsWith(realRoot + u'/');
}

/// Whether every item of part appears in whole, in the same order.
bool inOrderWithin(const QStringList& part, const QStringList& whole)
{
    qsizetype at = 0;
    for (const QString& item : part) {
        while (at < whole.size() && whole.at(at) != item) {
            ++at;
        }
        if (at == whole.size()) {
            return false;
        }
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzSupport::silenceQtMessages();
    const QString scratch = fuzzSupport::scratchFolder();
    const auto documents = std::make_shared<FixedDocumentsFolder>(scratch);
    storage = new DraftRecoveryStorage(documents);
    dataRootPath = dataRoot::rootPath(*documents);
    QDir().mkpath(dataRoot::settingsDirectory(*documents));
    const QDir root(dataRootPath);
    fuzzSupport::writeFile(root.filePath(QStringLiteral("user_data/diary/images/IMG_2041.jpg")),
                           "\xff\xd8\xff\xe0 photo");
    fuzzSupport::writeFile(root.filePath(QStringLiteral("user_data/diary/audio/voice_20240501_0912.m4a")), "voice");
    fuzzSupport::writeFile(root.filePath(QStringLiteral("user_data/trash/video/clip.mp4")), "video");
    fuzzSupport::writeFile(QDir(scratch).filePath(QStringLiteral("outside/holiday.jpg")), "\xff\xd8\xff\xe0 elsewhere");
    fuzzSupport::makeLink(QDir(scratch).filePath(QStringLiteral("outside/holiday.jpg")),
                          root.filePath(QStringLiteral("user_data/diary/images/linked_out.jpg")));
    fuzzSupport::makeLink(QStringLiteral("../quenlow/user_data/diary/images/IMG_2041.jpg"),
                          QDir(scratch).filePath(QStringLiteral("outside/linked_in.jpg")));
    realRoot = QFileInfo(dataRootPath).canonicalFilePath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = fuzzSupport::bytes(data, size);
    bytes.replace("@ROOT@", QFile::encodeName(dataRootPath));
    fuzzSupport::writeFile(storage->filePath(), bytes);

    std::optional<RecoveredEditorDraft> draft;
    try {
        draft = storage->read();
    } catch (const AppException&) {
        // Bytes that are no UTF-8: the app offers no draft then.
    }
    const QStringList kept = DraftRecoveryStorage::mediaPathsUnder(dataRootPath);

    QStringList named;
    if (draft) {
        for (const DiaryMedia& media : draft->media) {
            named.append(media.path);
        }
    }
    if (!inOrderWithin(kept, named)) {
        fail("A media file is kept that the offered draft does not name", kept.join(u'\n'));
    }
    for (const QString& path : kept) {
        if (!belowRoot(path)) {
            fail("A media file is kept for the draft that lies outside the data root", path);
        }
    }
    for (const QString& path : std::as_const(named)) {
        if (!realPath(path)) {
            continue;
        }
        if (!belowRoot(path)) {
            fail("The offered draft names an existing file outside the data root", path);
        }
        if (!kept.contains(path)) {
            fail("A media file of the offered draft is not kept", path);
        }
    }

    if (draft) {
        try {
            storage->write(*draft);
        } catch (const AppException&) {
            fail("A draft that was read cannot be written again");
        }
        std::optional<RecoveredEditorDraft> again;
        try {
            again = storage->read();
        } catch (const AppException&) {
            fail("A draft written by the app cannot be read");
        }
        if (again != draft) {
            fail("The draft changes when written and read again");
        }
    }
    return 0;
}
