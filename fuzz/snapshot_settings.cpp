// settings/snapshot_settings.json, whether the first start of a day takes a snapshot, which the
// user or another program may have edited. The first input byte picks the setting to store (its
// lowest bit: on or off); the rest is written as the file into a private data root, read as the
// settings page and the daily snapshot read it, and the setting is then changed as the settings
// page changes it.
//
// The change must take: the setting reads back as it was set. It must keep every other member of
// the file as it was, in its order, as the file is shared with later versions that may store more
// there. A file that cannot be read is left as it is.
#include "core/errors/app_exception.h"
#include "core/json/json.h"
#include "core/platform/clock.h"
#include "core/storage/file_bytes.h"
#include "core/storage/settings_file.h"
#include "features/diary/data/local/diary_snapshots.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

DiarySnapshotStore* snapshots = nullptr;
QString settingsPath;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

/// The members of the file other than the setting itself.
Json otherMembers(Json map)
{
    map.erase("daily");
    return map;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzSupport::silenceQtMessages();
    const QString root = QDir(fuzzSupport::scratchFolder()).filePath(QStringLiteral("quenlow"));
    snapshots = new DiarySnapshotStore(root, std::make_shared<SystemClock>());
    settingsPath = QDir(root).filePath(QStringLiteral("settings/snapshot_settings.json"));
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const bool enable = (data[0] & 1) != 0;
    const QByteArray bytes = fuzzSupport::bytes(data + 1, size - 1);
    fuzzSupport::writeFile(settingsPath, bytes);

    Json before;
    try {
        snapshots->dailyEnabled();
        before = settingsFile::readMap(settingsPath);
    } catch (const AppException&) {
        // Bytes that are no UTF-8: the setting cannot be changed, and the file stays.
        try {
            snapshots->setDailyEnabled(enable);
        } catch (const AppException&) {
            if (fileBytes::read(settingsPath, fileBytes::settingsLimit) != bytes) {
                fail("A snapshot settings file that cannot be read was changed");
            }
            return 0;
        }
        fail("A snapshot settings file that cannot be read was replaced");
    }

    try {
        snapshots->setDailyEnabled(enable);
    } catch (const AppException&) {
        fail("A snapshot settings file that was read cannot be written");
    }
    Json after;
    try {
        if (snapshots->dailyEnabled() != enable) {
            fail("The daily snapshot setting does not read back as it was set");
        }
        after = settingsFile::readMap(settingsPath);
    } catch (const AppException&) {
        fail("The snapshot settings file the app wrote cannot be read");
    }
    if (otherMembers(after) != otherMembers(before)) {
        fail("Changing the daily snapshot setting changed other members of its file");
    }
    return 0;
}
