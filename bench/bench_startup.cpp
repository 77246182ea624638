// Starts the real quenlow executable under Xvfb on generated ten-year diaries and prints, as
// medians of 5 runs:
//   startup_list_painted_ms<variant>   from exec to the first frame that shows the list's cards
//   startup_peak_rss_mib<variant>      the process's peak resident memory, 2 s after that frame
//   floor_list_painted_ms, floor_peak_rss_mib   the same for a bare Qt Widgets list (QListWidget)
//                                               of the same titles, started by this program
//   startup_to_floor_ratio<variant>    startup_list_painted_ms over floor_list_painted_ms
//   scroll_worst_frame_ms<variant>     the slowest frame of a scroll from top to bottom (steps
//                                      of 120 px, as a mouse wheel does) once thumbnails are
//                                      cached; each pass's frames are summed up on stderr
// Variants: "" is 3,650 entries (one a day for ten years, about 120 words each) without media;
// "_photos" adds two 12 MP photos to every third entry, with the thumbnail cache emptied before
// each start ("_photos_cold") or kept ("_photos"). The floor and the app without media start in
// turn, so that their ratio compares runs made at the same moments.
//
// Usage: bench_startup [--app PATH] [--runs N]. Without DISPLAY it starts its own Xvfb.
// bench_startup --make-diary HOME [--photos] only writes the diary into HOME/Documents, for a
// look at it in the running app (HOME=... quenlow).
// The program runs itself as the floor list (--floor DB) and as the scroll driver (--scroll N, N
// passes in one window; BENCH_SCROLL_TRACE=1 also lists frames slower than 16 ms).

#include "app/app.h"
#include "core/platform/clock.h"
#include "core/platform/documents_folder.h"
#include "core/state/provider_container.h"
#include "core/storage/data_root.h"
#include "core/storage/local_storage_service.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/presentation/views/home_list.h"
#include "features/diary/presentation/views/media_thumbnails.h"
#include "support/diary_generator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int entryCount = 3650;
constexpr const char* paintedMarker = "first cards painted at ";
constexpr const char* floorMarker = "floor painted at ";

/// Now on the monotonic clock, which the app's log shares.
qint64 monotonicMs()
{
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}

void print(const char* name, double value)
{
    std::printf("%s: %.1f\n", name, value);
    std::fflush(stdout);
}

// --- The floor: the same titles in a bare QListWidget -------------------------------------

class FloorList final : public QListWidget {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QListWidget::paintEvent(event);
        if (!m_reported && count() > 0) {
            m_reported = true;
            QTimer::singleShot(0, [] {
                std::fprintf(stderr, "%s%lld\n", floorMarker, monotonicMs());
                std::fflush(stderr);
            });
        }
    }

private:
    bool m_reported = false;
};

int runFloor(int argc, char** argv, const QString& databasePath)
{
    QApplication application(argc, argv);
    FloorList list;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        return 2;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT title FROM diary_entries WHERE trashed_at IS NULL ORDER BY created_at DESC", -1,
                       &statement, nullptr);
    QStringList titles;
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        titles.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    list.addItems(titles);
    list.resize(1280, 820);
    list.show();
    return QApplication::exec();
}

// --- The scroll driver: the real window in this process -----------------------------------

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1.0e3 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

void spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

int runScroll(int argc, char** argv, int passes)
{
    QApplication application(argc, argv);
    ProviderContainer container;
    DiaryApp window(container);
    window.resize(1280, 820);
    window.show();
    HomeList* list = nullptr;
    QElapsedTimer waiting;
    waiting.start();
    while (waiting.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        list = window.findChild<HomeList*>();
        if (list && list->isVisible() && !list->entries().isEmpty()) {
            break;
        }
    }
    if (!list || list->entries().isEmpty()) {
        std::fprintf(stderr, "the home list did not show\n");
        return 2;
    }
    QScrollBar* bar = list->column()->verticalScrollBar();
    const bool trace = qEnvironmentVariableIsSet("BENCH_SCROLL_TRACE");
    // One pass from top to bottom; returns its slowest frame. A frame is the scroll step and the
    // repaint of the list it causes (layout, binding and painting, and the hand-over to the
    // window server), timed on the wall clock.
    const auto scrollOnce = [&](int step, bool report) {
        std::vector<double> frames;
        bar->setValue(0);
        spin(50);
        while (bar->value() < bar->maximum()) {
            QElapsedTimer frame;
            frame.start();
            const double cpuBefore = threadCpuMs();
            bar->setValue(bar->value() + step);
            const double layoutMs = static_cast<double>(frame.nsecsElapsed()) / 1.0e6;
            list->column()->viewport()->repaint();
            const double ms = static_cast<double>(frame.nsecsElapsed()) / 1.0e6;
            if (ms > 16 && trace) {
                std::fprintf(stderr, "slow frame at %d: %.1f ms (layout %.1f, on the CPU %.1f)\n", bar->value(), ms,
                             layoutMs, threadCpuMs() - cpuBefore);
            }
            frames.push_back(ms);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        if (frames.empty()) {
            return 0.0;
        }
        std::sort(frames.begin(), frames.end());
        if (report) {
            const auto at = [&](double q) {
                return frames[std::min(frames.size() - 1, static_cast<size_t>(q * static_cast<double>(frames.size())))];
            };
            std::fprintf(stderr, "# scroll pass of %zu frames: median %.2f, 99th %.2f, 99.9th %.2f, slowest %.2f ms\n",
                         frames.size(), at(0.5), at(0.99), at(0.999), frames.back());
        }
        return frames.back();
    };
    // Thumbnails are made in the background: scroll once (a page at a time) to ask for all of
    // them, wait until the cache has stopped working, and scroll once more so the memory cache
    // holds what it keeps. Then the measured passes, in the steps of a mouse wheel.
    const int page = list->column()->viewport()->height();
    scrollOnce(page, false);
    auto thumbnails = container.read(mediaThumbnailsProvider);
    const auto work = [&] {
        const MediaThumbnails::Counters counters = thumbnails->counters();
        return counters.decodes + counters.diskHits + counters.failures + counters.videoFrames;
    };
    for (int last = -1; last != work();) {
        last = work();
        spin(1500);
    }
    scrollOnce(page, false);
    for (int pass = 0; pass < passes; ++pass) {
        spin(500);
        std::printf("%.2f\n", scrollOnce(120, true));
        std::fflush(stdout);
    }
    return 0;
}

// --- The orchestra: diaries, Xvfb, runs -----------------------------------------------------

QImage photo(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 3000);
    sky.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 120, 240));
    sky.setColorAt(1, QColor::fromHsv((seed * 47 + 120) % 360, 160, 90));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(static_cast<quint32>(seed));
    // Texture, so the file is as large as a camera's.
    for (int i = 0; i < 30000; ++i) {
        painter.setPen(QColor::fromRgb(random.generate()));
        painter.drawLine(int(random.bounded(4000)), int(random.bounded(3000)), int(random.bounded(4000)),
                         int(random.bounded(3000)));
    }
    return image;
}

struct Diary {
    QString home;
    QString database;
};

Diary makeDiary(const QString& home, bool photos)
{
    QDir().mkpath(home + QStringLiteral("/Documents"));
    auto documents = std::make_shared<FixedDocumentsFolder>(home + QStringLiteral("/Documents"));
    const QString databasePath = dataRoot::databaseFilePath(*documents);
    QDir().mkpath(QFileInfo(databasePath).absolutePath());
    DiaryDatabase database(databasePath, std::make_shared<SystemClock>());
    DiaryGeneratorOptions options;
    options.entries = entryCount;
    options.mediaPerEntry = 0;
    options.contentWords = 120;
    options.hoursBetweenEntries = 24;
    QList<DiaryEntry> entries = generateDiary(database, options);
    if (photos) {
        LocalStorageService storage(documents);
        const QString folder = storage.imagesDirectory();
        QDir().mkpath(folder);
        QStringList originals;
        for (int seed = 0; seed < 6; ++seed) {
            const QString path = QDir(folder).filePath(QStringLiteral("original-%1.jpg").arg(seed));
            photo(seed).save(path, "JPEG", 90);
            originals.append(path);
        }
        database.runInTransaction([&] {
            for (int i = 0; i < entries.size(); i += 3) {
                DiaryEntry entry = entries[i];
                QList<DiaryMedia> media;
                for (int m = 0; m < 2; ++m) {
                    DiaryMedia item;
                    item.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                    item.type = MediaType::image;
                    item.path = QDir(folder).filePath(item.id + QStringLiteral(".jpg"));
                    // Hard links: every photo is its own file to the app, without gigabytes on disk.
                    if (::link(QFile::encodeName(originals[(i + m) % originals.size()]).constData(),
                               QFile::encodeName(item.path).constData()) != 0) {
                        qFatal("cannot link %s", qPrintable(item.path));
                    }
                    item.capturedAt = entry.createdAt;
                    media.append(item);
                }
                entry = entry.copyWith({.media = media});
                database.updateEntry(entry);
            }
        });
    }
    database.close();
    return {home, databasePath};
}

QProcessEnvironment childEnvironment(const QString& home, const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quenlow.home.info=true"));
    return environment;
}

double peakRssMib(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return -1;
}

struct Run {
    double paintedMs = -1;
    double rssMib = -1;
};

/// Starts the program, waits for its marker on stderr, then 2 s more, and reads its peak memory.
Run measure(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
            const char* marker)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setReadChannel(QProcess::StandardError);
    const qint64 started = monotonicMs();
    process.start(program, arguments);
    QByteArray errors;
    Run run;
    QElapsedTimer waiting;
    waiting.start();
    while (run.paintedMs < 0 && waiting.elapsed() < 30000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        errors += process.readAllStandardError();
        const qsizetype at = errors.indexOf(marker);
        if (at >= 0) {
            const qsizetype end = errors.indexOf('\n', at);
            if (end > at) {
                run.paintedMs =
                    errors.mid(at + qsizetype(std::strlen(marker)), end - at - qsizetype(std::strlen(marker)))
                        .split(' ')
                        .first()
                        .toDouble() -
                    double(started);
            }
        }
    }
    if (run.paintedMs < 0) {
        std::fprintf(stderr, "no first frame from %s:\n%s\n", qPrintable(program), errors.constData());
    } else {
        QThread::msleep(2000);
        run.rssMib = peakRssMib(process.processId());
    }
    process.kill();
    process.waitForFinished(5000);
    return run;
}

struct Figures {
    double paintedMs;
    double rssMib;
};

Figures medianOf(const QList<Run>& runs)
{
    QList<double> painted;
    QList<double> rss;
    for (const Run& run : runs) {
        painted.append(run.paintedMs);
        rss.append(run.rssMib);
    }
    return {median(painted), median(rss)};
}

std::unique_ptr<QProcess> startXvfb(QString* display)
{
    auto xvfb = std::make_unique<QProcess>();
    xvfb->start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                 QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb->waitForStarted(5000)) {
        return nullptr;
    }
    QByteArray number;
    QElapsedTimer waiting;
    waiting.start();
    while (!number.contains('\n') && waiting.elapsed() < 10000) {
        xvfb->waitForReadyRead(100);
        number += xvfb->readAllStandardOutput();
    }
    *display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    return xvfb;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--floor") == 0) {
            return runFloor(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scroll") == 0) {
            const int passes = i + 1 < argc ? std::atoi(argv[i + 1]) : 0;
            return runScroll(argc, argv, std::max(1, passes));
        }
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--make-diary") == 0) {
            const bool photos = QCoreApplication::arguments().contains(QStringLiteral("--photos"));
            makeDiary(QString::fromLocal8Bit(argv[i + 1]), photos);
            return 0;
        }
    }
    QString app = QStringLiteral(QUENLOW_EXECUTABLE);
    int runs = 5;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--app")) {
            app = arguments[i + 1];
        } else if (arguments[i] == QLatin1String("--runs")) {
            runs = arguments[i + 1].toInt();
        }
    }

    QString display = qEnvironmentVariable("DISPLAY");
    std::unique_ptr<QProcess> xvfb;
    if (display.isEmpty()) {
        xvfb = startXvfb(&display);
        if (!xvfb) {
            std::fprintf(stderr, "bench_startup needs Xvfb (apt install xvfb) or a DISPLAY\n");
            return 1;
        }
    }

    // A desktop session has a message bus; without one every start would launch its own (the
    // accessibility bridge asks for it), which no user's start pays.
    QProcess bus;
    QString busAddress = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (busAddress.isEmpty()) {
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (bus.waitForStarted(5000) && bus.waitForReadyRead(5000)) {
            busAddress = QString::fromLatin1(bus.readLine().trimmed());
        }
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress.toLocal8Bit());

    QTemporaryDir folder;
    const Diary plain = makeDiary(folder.filePath(QStringLiteral("plain")), false);
    const Diary photos = makeDiary(folder.filePath(QStringLiteral("photos")), true);
    const QString self = QCoreApplication::applicationFilePath();

    // The floor and the app on the same diary start in turn, run after run, so that a slower
    // stretch of the machine (on a shared host start-up times drift by tens of milliseconds
    // between minutes) weighs on both sides of the ratio alike.
    QList<Run> floorRuns;
    QList<Run> plainRuns;
    for (int i = 0; i < runs; ++i) {
        floorRuns.append(measure(self, {QStringLiteral("--floor"), plain.database},
                                 childEnvironment(plain.home, display), floorMarker));
        plainRuns.append(measure(app, {}, childEnvironment(plain.home, display), paintedMarker));
    }
    const Figures floor = medianOf(floorRuns);
    print("floor_list_painted_ms", floor.paintedMs);
    print("floor_peak_rss_mib", floor.rssMib);

    const auto print3 = [&](const Figures& figures, const char* suffix) {
        print(qPrintable(QStringLiteral("startup_list_painted_ms") + QLatin1String(suffix)), figures.paintedMs);
        print(qPrintable(QStringLiteral("startup_peak_rss_mib") + QLatin1String(suffix)), figures.rssMib);
        print(qPrintable(QStringLiteral("startup_to_floor_ratio") + QLatin1String(suffix)),
              figures.paintedMs / floor.paintedMs);
    };
    const auto report = [&](const Diary& diary, const char* suffix, bool coldThumbnails) {
        QList<Run> appRuns;
        for (int i = 0; i < runs; ++i) {
            if (coldThumbnails) {
                QDir(diary.home + QStringLiteral("/.cache")).removeRecursively();
            }
            appRuns.append(measure(app, {}, childEnvironment(diary.home, display), paintedMarker));
        }
        print3(medianOf(appRuns), suffix);
    };
    print3(medianOf(plainRuns), "");
    report(photos, "_photos_cold", true);
    report(photos, "_photos", false);

    const auto scroll = [&](const Diary& diary, const char* suffix) {
        QProcess process;
        process.setProcessEnvironment(childEnvironment(diary.home, display));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(self, {QStringLiteral("--scroll"), QString::number(runs)});
        process.waitForFinished(1800000);
        QList<double> worst;
        const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
        for (const QByteArray& line : lines) {
            worst.append(line.toDouble());
        }
        print(qPrintable(QStringLiteral("scroll_worst_frame_ms") + QLatin1String(suffix)), median(worst));
    };
    scroll(plain, "");
    scroll(photos, "_photos");

    if (bus.state() != QProcess::NotRunning) {
        bus.terminate();
        bus.waitForFinished(5000);
    }
    if (xvfb) {
        xvfb->terminate();
        xvfb->waitForFinished(5000);
    }
    return 0;
}
