// Snapshots of a diary kept for ten years: 3,650 entries of about 120 words, 2,000 of them with a
// photo (a real JPEG drawn here). Times taking a snapshot, the check at a start when none is due,
// the schema probe of the start, and a restore; measures the space a snapshot adds on the disk.
// Prints "name: value" lines. Run it on the disk the diary would live on (the current folder).

#include "core/platform/clock.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/data/local/diary_snapshots.h"
#include "features/diary/services/snapshot_service.h"
#include "support/diary_generator.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds a diary with real photo files, closes it, then moves a hand-set clock forward a day at a
// time and takes a snapshot on each of three days. The database, the snapshot service and this
// program share that one clock, so setting it is what makes a snapshot due. The later steps depend
// on this order: the not-due check needs the clock to stay on the third day, and the restore needs
// a snapshot to exist. A step that gives an unexpected result ends the run instead of printing a
// time.
void print(const char* name, double value)
{
    std::printf("%s: %.2f\n", name, value);
    std::fflush(stdout);
}

/// A clock that the benchmark moves from day to day.
class SteppedClock final : public Clock {
public:
    // Time stands still between calls to set, however long the work takes. Until the first call it
    // reads as the start of the Unix epoch, so the clock is set before anything uses it.
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_millis, Qt::LocalTime); }
    void set(const QDateTime& time) { m_millis = time.toMSecsSinceEpoch(); }

private:
    qint64 m_millis = 0;
};

/// A photo-like JPEG: a gradient sky, a sun and some noise, so it compresses as a photo does.
QByteArray drawPhoto(int index)
{
    // Seeding by index gives each photo its own picture and lets another run draw the same ones,
    // so sizes stay comparable between runs.
    QRandomGenerator random(quint32(index) + 7);
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor::fromHsv(random.bounded(360), 120, 230));
    sky.setColorAt(1, QColor::fromHsv(random.bounded(360), 80, 120));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor::fromHsv(random.bounded(60), 200, 255));
    painter.drawEllipse(QPoint(random.bounded(640), random.bounded(240)), 40, 40);
    // The painter has to let go of the image before its pixels are written directly below.
    painter.end();
    // The image has 640 * 480 = 307,200 pixels, so the noise touches at most about 6.5 % of them,
    // and a little less because positions can repeat.
    for (int i = 0; i < 20000; ++i) {
        const int x = random.bounded(640);
        const int y = random.bounded(480);
        image.setPixel(x, y, QColor(random.bounded(256), random.bounded(256), random.bounded(256)).rgb());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into the byte array, which is therefore complete once the image
    // is saved.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

} // namespace

int main(int argc, char* argv[])
{
    pinLocalTimeZone();
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    // Must come before the application object, which picks its platform plugin when constructed.
    // It replaces any value already set, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int entryCount = 3650;
    const int photoCount = 2000;

    QTemporaryDir work(QDir::current().filePath(QStringLiteral("bench-snapshots-XXXXXX")));
    const QString documentsPath = QDir(work.path()).filePath(QStringLiteral("Documents"));
    auto documents = std::make_shared<FixedDocumentsFolder>(documentsPath);
    auto clock = std::make_shared<SteppedClock>();
    // Fixed dates keep the run independent of the day on which it is started.
    clock->set(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
    const QString root = dataRoot::rootPath(*documents);

    QElapsedTimer timer;
    timer.start();
    qint64 mediaBytes = 0;
    {
        // Lives in its own block and is closed at the end of it, so the file size and the
        // snapshots are taken with this connection gone.
        DiaryDatabase database(documents, clock);
        DiaryGeneratorOptions options;
        options.entries = entryCount;
        // The generator adds no media of its own; the loop below attaches the drawn photos
        // instead.
        options.mediaPerEntry = 0;
        options.contentWords = 120;
        options.hoursBetweenEntries = 24;
        options.trashedEvery = 50;
        QList<DiaryEntry> entries = generateDiary(database, options);
        const QString images = QDir(dataRoot::mediaBaseDirectory(*documents)).filePath(QStringLiteral("diary/images"));
        const QString trashImages =
            QDir(dataRoot::mediaBaseDirectory(*documents)).filePath(QStringLiteral("trash/images"));
        QDir().mkpath(images);
        QDir().mkpath(trashImages);
        // All the photo updates run inside a single transaction call instead of one for each
        // entry.
        database.runInTransaction([&] {
            for (int i = 0; i < photoCount; ++i) {
                // Spreads the photos over the whole diary: 0, 1, 2 and 1999 map to entries 0, 1, 3
                // and 3648, and none is chosen twice. The multiplication must come first, since
                // 3650 / 2000 alone is 1 in integers and would pick just the first 2,000 entries.
                DiaryEntry& entry = entries[i * entryCount / photoCount];
                const QString name = QStringLiteral("photo-%1.jpg").arg(i);
                // A trashed entry's photo goes to the trash folder, so the files on disk match the
                // state of their entries.
                const QString path = QDir(entry.trashedAt ? trashImages : images).filePath(name);
                QFile file(path);
                const QByteArray bytes = drawPhoto(i);
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                    qFatal("cannot write a photo");
                }
                mediaBytes += bytes.size();
                // Replaces the entry's media list with this one photo. The update that follows is
                // what stores the path in the database.
                entry.media = {
                    DiaryMedia{QStringLiteral("photo-%1").arg(i), MediaType::image, path, std::nullopt, std::nullopt}};
                database.updateEntry(entry);
            }
        });
        database.close();
    }
    print("generate_s", double(timer.elapsed()) / 1000.0);
    print("entries", entryCount);
    print("photos", photoCount);
    print("media_mb", double(mediaBytes) / 1e6);
    print("database_mb", double(QFileInfo(dataRoot::databaseFilePath(*documents)).size()) / 1e6);

    const DiarySnapshotService service(root, clock);
    const DiarySnapshotStore store = service.store();
    QList<double> takeTimes;
    for (int day = 0; day < 3; ++day) {
        // The clock moves from the 15th to the 16th and 17th, always at 9:30, so every round falls
        // on a day without a snapshot.
        clock->set(QDateTime(QDate(2026, 12, 15 + day), QTime(9, 30)));
        timer.restart();
        const std::optional<DiarySnapshot> taken = store.takeDailyIfDue();
        takeTimes.append(double(timer.elapsed()));
        if (!taken) {
            qFatal("no snapshot was taken");
        }
        // Only the first snapshot's figures are printed, the one taken when no earlier snapshot
        // existed.
        if (day == 0) {
            print("snapshot_media_files", taken->mediaCount);
            print("snapshot_database_mb", double(taken->databaseBytes) / 1e6);
            print("snapshot_manifest_added_bytes_mb", double(taken->addedBytes) / 1e6);
        }
    }
    // du counts a file with several names once: the snapshots' own blocks, folders included.
    const auto duKb = [](const QStringList& paths) {
        QProcess du;
        // The options ask for one sum per path, units of 1024 bytes and a grand total as the last
        // line. The number before that line's tab is the result; with no output at all it becomes
        // 0.
        du.start(QStringLiteral("du"), QStringList{QStringLiteral("-skc")} + paths);
        du.waitForFinished(-1);
        const QList<QByteArray> lines = du.readAllStandardOutput().trimmed().split('\n');
        return lines.last().split('\t').first().toDouble();
    };
    print("du_root_kb", duKb({root}));
    // Both paths go to a single du run, so a file linked into a snapshot is counted once, under
    // the root. Subtracting the root alone leaves what the snapshots added: 700,000 less 650,000
    // would be 50,000 kB.
    print("du_added_by_3_snapshots_kb", duKb({root, store.folder()}) - duKb({root}));
    print("snapshot_take_ms_median", median(takeTimes));
    print("snapshot_take_ms_first", takeTimes.first());
    print("snapshots_space_used_mb", double(store.spaceUsed()) / 1e6);

    // A start on a day that already has its snapshot: the manifests are read, nothing is taken.
    QList<double> checkTimes;
    for (int i = 0; i < 5; ++i) {
        timer.restart();
        // The clock still stands on the third day, whose snapshot exists, so an empty result is
        // the expected one.
        if (store.takeDailyIfDue()) {
            qFatal("a second snapshot on one day");
        }
        checkTimes.append(double(timer.nsecsElapsed()) / 1e6);
    }
    print("daily_check_not_due_ms_median", median(checkTimes));

    QList<double> probeTimes;
    for (int i = 0; i < 5; ++i) {
        timer.restart();
        // A returned value means a problem was found; an empty one lets the probe time count.
        if (DiarySnapshotStore::schemaProblem(dataRoot::databaseFilePath(*documents))) {
            qFatal("the diary reads as damaged");
        }
        probeTimes.append(double(timer.nsecsElapsed()) / 1e6);
    }
    print("start_schema_probe_ms_median", median(probeTimes));

    timer.restart();
    // The result is dropped because its value was printed above; only the time of the call is
    // wanted here.
    store.spaceUsed();
    print("space_used_walk_ms", double(timer.elapsed()));

    // Moves on to a day for which this program has taken no snapshot, so the restore happens after
    // the last of them.
    clock->set(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
    const QString name = store.list().last().name;
    // Constructed before the timer restarts, so this is not part of the restore time. The restore
    // works on this database object.
    DiaryDatabase open(documents, clock);
    timer.restart();
    const SnapshotRestoreResult restored = service.restore(open, name);
    print("restore_ms", double(timer.elapsed()));
    // Adds live and trashed entries, as the restore reports them separately.
    print("restored_entries", restored.restored.entryCount + restored.restored.trashedCount);
    return 0;
}
