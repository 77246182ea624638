// Paints every theme preset's backdrop (page background, gradient, decoration) at 1920 x 1080
// into an image and prints medians per preset:
//   backdrop_<preset>_ms         painting every layer afresh (first paint, resize, new preset)
//   backdrop_<preset>_cpu_ms     the same in CPU time of the whole process: the raster engine
//                                spreads large fills over a thread pool, and on a busy machine
//                                the wall time partly measures waiting for it
//   backdrop_<preset>_cached_ms  a repaint, as the shell does it: from the per-size cache
// With --save DIR it also writes each backdrop as DIR/backdrop_<preset>.png.

#include "app/theme/theme_backdrops.h"
#include "app/theme/theme_preset.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int runs = 41;

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1.0e3 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

template <typename Paint>
Timing measure(QImage& image, Paint paint)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int run = 0; run < runs; ++run) {
        const double cpuStart = processCpuMs();
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&image);
        paint(painter);
        painter.end();
        wall.push_back(static_cast<double>(timer.nsecsElapsed()) / 1.0e6);
        cpu.push_back(processCpuMs() - cpuStart);
    }
    return {median(wall), median(cpu)};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype saveIndex = arguments.indexOf(QStringLiteral("--save"));
    const QString saveDir = saveIndex >= 0 && saveIndex + 1 < arguments.size() ? arguments[saveIndex + 1] : QString();

    const QSize size(1920, 1080);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);

    for (DiaryThemePreset preset : allThemePresets()) {
        const QByteArray id = themePresetId(preset).toUtf8();
        const Timing uncached =
            measure(image, [&](QPainter& painter) { paintThemeBackdrop(painter, QSizeF(size), preset); });
        ThemeBackdropCache cache;
        cache.image(preset, size, 1.0);
        const Timing cached = measure(image, [&](QPainter& painter) { cache.paint(painter, size, preset); });

        std::printf("backdrop_%s_ms: %.2f\n", id.constData(), uncached.wallMs);
        std::printf("backdrop_%s_cpu_ms: %.2f\n", id.constData(), uncached.cpuMs);
        std::printf("backdrop_%s_cached_ms: %.2f\n", id.constData(), cached.wallMs);
        if (!saveDir.isEmpty()) {
            QDir().mkpath(saveDir);
            image.save(QDir(saveDir).filePath(QStringLiteral("backdrop_%1.png").arg(themePresetId(preset))));
        }
    }
    return 0;
}
