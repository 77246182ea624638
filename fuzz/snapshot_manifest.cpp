// The manifest.json of a snapshot folder, which lies in the user's Documents beside the diary
// where anything may change it. The input is written as the manifest of one snapshot in a private
// snapshots folder that also holds three snapshots with manifests as the app writes them and a
// folder without one; the snapshots are then listed as the settings page and the daily snapshot
// list them, and thinned as after every snapshot (only the names are worked out; nothing is
// removed).
//
// Whatever the manifest says: the list is newest first, and thinning only names listed
// snapshots, never the newest one that can be restored (the one a damaged diary is offered back
// from) and none of the last day.
#include "core/errors/app_exception.h"
#include "core/platform/clock.h"
#include "features/diary/data/local/diary_snapshots.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

class FixedClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 15), QTime(12, 0)); }
};

const QString fuzzedName = QStringLiteral("2026-03-14T09-30-00");

std::shared_ptr<const Clock> fixedClock;
QString dataRootPath;
QString manifestPath;

/// A finished snapshot folder with an (empty) database file and the manifest the app writes.
void makeSnapshot(const QString& snapshotsFolder, const QString& name, const QDateTime& createdAt, const char* reason,
                  bool sound)
{
    const QDir folder(QDir(snapshotsFolder).filePath(name));
    fuzzSupport::writeFile(folder.filePath(QStringLiteral("db/diary.db")), QByteArray());
    const QString manifest =
        QStringLiteral("{\n  \"format_version\": 1,\n  \"created_at\": %1,\n  \"created_at_local\": \"%2\",\n"
                       "  \"reason\": \"%3\",\n  \"entry_count\": 12,\n  \"trashed_count\": 1,\n"
                       "  \"media_count\": 4,\n  \"media_missing\": 0,\n  \"media\": \"hard_links\",\n"
                       "  \"database_bytes\": 69632,\n  \"media_bytes\": 1843200,\n  \"added_bytes\": 69632,\n"
                       "  \"database_sound\": %4\n}")
            .arg(createdAt.toMSecsSinceEpoch())
            .arg(createdAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), QString::fromLatin1(reason),
                 sound ? QStringLiteral("true") : QStringLiteral("false"));
    fuzzSupport::writeFile(folder.filePath(QStringLiteral("manifest.json")), manifest.toUtf8());
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzSupport::silenceQtMessages();
    fixedClock = std::make_shared<FixedClock>();
    dataRootPath = QDir(fuzzSupport::scratchFolder()).filePath(QStringLiteral("quenlow"));
    QDir().mkpath(dataRootPath);
    const QString snapshots = DiarySnapshotStore::folderFor(dataRootPath);
    makeSnapshot(snapshots, QStringLiteral("2026-02-01T10-15-00"), QDateTime(QDate(2026, 2, 1), QTime(10, 15)),
                 "pre_import", true);
    makeSnapshot(snapshots, QStringLiteral("2026-03-05T08-00-00"), QDateTime(QDate(2026, 3, 5), QTime(8, 0)), "daily",
                 true);
    makeSnapshot(snapshots, QStringLiteral("2026-03-15T07-00-00"), QDateTime(QDate(2026, 3, 15), QTime(7, 0)),
                 "pre_restore", false);
    QDir().mkpath(QDir(snapshots).filePath(QStringLiteral("2026-01-20T09-00-00")));
    // The fuzzed snapshot has its database file, so whether it can be restored is the manifest's
    // word.
    fuzzSupport::writeFile(QDir(snapshots).filePath(fuzzedName + QStringLiteral("/db/diary.db")), QByteArray());
    manifestPath = QDir(snapshots).filePath(fuzzedName + QStringLiteral("/manifest.json"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzSupport::writeFile(manifestPath, fuzzSupport::bytes(data, size));

    const DiarySnapshotStore store(dataRootPath, fixedClock);
    QList<DiarySnapshot> listed;
    try {
        listed = store.list();
    } catch (const AppException&) {
        // A manifest that is no UTF-8 fails the listing, as it fails the settings page's list.
        return 0;
    }

    for (qsizetype i = 1; i < listed.size(); ++i) {
        const DiarySnapshot& before = listed.at(i - 1);
        const DiarySnapshot& after = listed.at(i);
        if (before.createdAt < after.createdAt || (before.createdAt == after.createdAt && before.name < after.name)) {
            fail("The snapshots are not listed newest first");
        }
    }
    // The one a damaged diary is offered back from: the first that can be restored in the list.
    const auto newest = std::find_if(listed.cbegin(), listed.cend(),
                                     [](const DiarySnapshot& snapshot) { return snapshot.isRestorable(); });
    const QDateTime now = fixedClock->now();
    const QStringList thinned = DiarySnapshotStore::namesToThin(listed, now);
    for (const QString& name : thinned) {
        const auto it = std::find_if(listed.cbegin(), listed.cend(),
                                     [&](const DiarySnapshot& snapshot) { return snapshot.name == name; });
        if (it == listed.cend()) {
            fail("Thinning names a snapshot that is not listed");
        }
        if (newest != listed.cend() && name == newest->name) {
            fail("Thinning lets go of the newest snapshot that can be restored");
        }
        if (it->createdAt >= now.addSecs(-qint64(DiarySnapshotStore::keptRecentHours) * 3600)) {
            fail("Thinning lets go of a snapshot of the last day");
        }
    }
    return 0;
}
