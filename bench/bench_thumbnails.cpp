// Makes thumbnails of 12-megapixel JPEG photos (4000 x 3000, a picture with detail so that the
// encoder cannot make it trivially small) at 128 x 128 pixels, the size of a card's strip tile,
// and prints medians:
//   thumbnail_full_decode_12mp_ms      decoding the whole photo, as showing it without thumbnails
//                                      would (for comparison)
//   thumbnail_cold_decode_12mp_128px_ms  one photo decoded at display size, cropped and turned
//                                      upright (what a thumbnail job does without a cache file)
//   thumbnail_cold_request_12mp_128px_ms  the same through MediaThumbnails: request to ready
//                                      signal, the cache file written
//   thumbnail_warm_disk_128px_ms       a new MediaThumbnails (the next start) finding the cache
//                                      file: request to ready signal
//   thumbnail_memory_hit_us            a request answered from memory
//   thumbnail_cache_file_bytes         the size of one cache file

#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/views/media_thumbnails.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int photos = 9;

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

/// A photo-like picture: a gradient with a grid of circles, different for each seed.
QImage photo(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor::fromHsv((seed * 40) % 360, 160, 200));
    gradient.setColorAt(1, QColor::fromHsv((seed * 40 + 120) % 360, 120, 240));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int y = 0; y < 3000; y += 150) {
        for (int x = 0; x < 4000; x += 150) {
            painter.setBrush(QColor::fromHsv((x / 10 + y / 7 + seed * 13) % 360, 200, 220));
            painter.drawEllipse(QPoint(x + 75, y + 75), 40 + (x + y) % 30, 40);
        }
    }
    return image;
}

DiaryMedia media(const QString& path)
{
    return DiaryMedia{QStringLiteral("m"), MediaType::image, path, std::nullopt, std::nullopt};
}

/// Milliseconds from a request to its ready signal (the answer at once when it is in memory).
double request(MediaThumbnails& thumbnails, const QString& path, QSize size)
{
    QElapsedTimer timer;
    timer.start();
    if (!thumbnails.thumbnail(media(path), size).isNull()) {
        return timer.nsecsElapsed() / 1.0e6;
    }
    QEventLoop loop;
    QObject::connect(&thumbnails, &MediaThumbnails::thumbnailReady, &loop, [&](const QString& readyPath, QSize) {
        if (readyPath == path) {
            loop.quit();
        }
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    const double ms = timer.nsecsElapsed() / 1.0e6;
    if (thumbnails.thumbnail(media(path), size).isNull()) {
        std::fprintf(stderr, "no thumbnail for %s\n", qPrintable(path));
        std::exit(1);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QTemporaryDir files;
    QTemporaryDir cache;
    QStringList paths;
    for (int i = 0; i < photos; ++i) {
        paths.append(files.filePath(QStringLiteral("photo-%1.jpg").arg(i)));
        if (!photo(i).save(paths.last(), "JPEG", 90)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(paths.last()));
            return 1;
        }
    }
    const QSize size(128, 128);

    std::vector<double> full;
    std::vector<double> decode;
    for (const QString& path : std::as_const(paths)) {
        QElapsedTimer timer;
        timer.start();
        const QImage whole(path);
        full.push_back(timer.nsecsElapsed() / 1.0e6);
        timer.restart();
        const QImage small = MediaThumbnails::decodeThumbnail(path, size);
        decode.push_back(timer.nsecsElapsed() / 1.0e6);
        if (whole.isNull() || small.size() != size) {
            std::fprintf(stderr, "decoding failed\n");
            return 1;
        }
    }

    std::vector<double> cold;
    std::vector<double> memory;
    {
        MediaThumbnails thumbnails(cache.path());
        for (const QString& path : std::as_const(paths)) {
            cold.push_back(request(thumbnails, path, size));
        }
        for (int round = 0; round < 100; ++round) {
            QElapsedTimer timer;
            timer.start();
            for (const QString& path : std::as_const(paths)) {
                thumbnails.thumbnail(media(path), size);
            }
            memory.push_back(timer.nsecsElapsed() / 1.0e3 / paths.size());
        }
    }

    std::vector<double> warm;
    {
        MediaThumbnails next(cache.path());
        for (const QString& path : std::as_const(paths)) {
            warm.push_back(request(next, path, size));
        }
        if (next.counters().diskHits != photos) {
            std::fprintf(stderr, "expected %d disk hits, got %d\n", photos, next.counters().diskHits);
            return 1;
        }
    }
    qint64 cacheBytes = 0;
    const QFileInfoList cached = QDir(cache.path()).entryInfoList(QDir::Files);
    for (const QFileInfo& file : cached) {
        cacheBytes += file.size();
    }

    std::printf("thumbnail_full_decode_12mp_ms: %.1f\n", median(full));
    std::printf("thumbnail_cold_decode_12mp_128px_ms: %.1f\n", median(decode));
    std::printf("thumbnail_cold_request_12mp_128px_ms: %.1f\n", median(cold));
    std::printf("thumbnail_warm_disk_128px_ms: %.2f\n", median(warm));
    std::printf("thumbnail_memory_hit_us: %.2f\n", median(memory));
    std::printf("thumbnail_cache_file_bytes: %lld\n", cached.isEmpty() ? 0LL : cacheBytes / cached.size());
    return 0;
}
