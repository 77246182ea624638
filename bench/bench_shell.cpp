// Renders the navigation shell (painted backdrop, frosted rail or bar and title panel, app icon,
// a child and a floating button) into an image, as a repaint of the window does, and prints:
//   shell_first_paint<layout>_ms           the first paint: backdrop painted, every panel frosted
//   shell_first_paint_backdrop<layout>_ms  the part of it that paints the theme's backdrop
//   shell_repaint<layout>_ms               a repaint when nothing changed, median (goal: <= 2 ms)
//   shell_repaint<layout>_blurs            panels frosted again during those repaints (must be 0)
//   shell_theme_change<layout>_ms          the first paint after a switch to another preset, median
// <layout> is empty for the wide layout (1280 x 820, side rail) and "_compact" for the compact one
// (600 x 900, bottom bar and title panel). The process is warmed up first (fonts, icons), so the
// first paint is what a new screen or size costs in a running app.

#include "app/theme/app_theme_controller.h"
#include "app/theme/themed_shell_background.h"
#include "core/platform/documents_folder.h"
#include "core/state/provider_container.h"
#include "core/storage/storage_worker.h"
#include "features/diary/presentation/views/diary_shell.h"
#include "features/diary/presentation/views/shell_glass_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 101;

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double renderMs(QWidget& widget, QImage& image)
{
    QElapsedTimer timer;
    timer.start();
    widget.render(&image);
    return static_cast<double>(timer.nsecsElapsed()) / 1.0e6;
}

/// Lets every load the shell started (theme, icon selection, icon picture) finish.
void settle(ProviderContainer& container)
{
    for (int round = 0; round < 5; ++round) {
        container.read(storageWorkerProvider)->drain();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

int blurCount(const QWidget& shell)
{
    int count = 0;
    for (const ShellGlassPanel* panel : shell.findChildren<ShellGlassPanel*>()) {
        count += panel->blurCount();
    }
    return count;
}

void measure(ProviderContainer& container, const char* layout, const QSize& size)
{
    DiaryShell shell(container);
    auto* content = new QLabel(QStringLiteral("Entries"));
    content->setAlignment(Qt::AlignCenter);
    shell.setChild(content);
    shell.setFloatingActionButton(new QLabel(QStringLiteral("New Entry")));
    shell.resize(size);
    settle(container);

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    shell.layout()->activate(); // the background takes its size
    QElapsedTimer backdropTimer;
    backdropTimer.start();
    shell.background()->backdrop();
    const double backdrop = static_cast<double>(backdropTimer.nsecsElapsed()) / 1.0e6;
    const double first = backdrop + renderMs(shell, image);
    const int blursBefore = blurCount(shell);
    std::vector<double> repaints;
    for (int run = 0; run < runs; ++run) {
        repaints.push_back(renderMs(shell, image));
    }
    const int blurs = blurCount(shell) - blursBefore;

    // Another preset: the backdrop is painted and the panels are frosted again, once.
    auto theme = container.read(appThemeControllerProvider);
    std::vector<double> switches;
    for (const DiaryThemePreset preset : {DiaryThemePreset::night, DiaryThemePreset::daylight}) {
        theme->showWithoutSaving(preset);
        switches.push_back(renderMs(shell, image));
    }

    std::printf("shell_first_paint%s_ms: %.3f\n", layout, first);
    std::printf("shell_first_paint_backdrop%s_ms: %.3f\n", layout, backdrop);
    std::printf("shell_repaint%s_ms: %.3f\n", layout, median(repaints));
    std::printf("shell_repaint%s_blurs: %d\n", layout, blurs);
    std::printf("shell_theme_change%s_ms: %.3f\n", layout, median(switches));
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QTemporaryDir documents;
    ProviderContainer container;
    container.overrideWithValue<DocumentsFolder>(documentsFolderProvider,
                                                 std::make_shared<FixedDocumentsFolder>(documents.path()));
    container.read(appThemeControllerProvider)->showWithoutSaving(DiaryThemePreset::daylight);

    {
        // Warm-up: the first text and icons of the process load fonts and draw the icons once.
        DiaryShell warmUp(container);
        warmUp.resize(400, 500);
        settle(container);
        QImage image(warmUp.size(), QImage::Format_ARGB32_Premultiplied);
        warmUp.render(&image);
        warmUp.resize(900, 500);
        warmUp.render(&image);
    }
    measure(container, "", QSize(1280, 820));
    measure(container, "_compact", QSize(600, 900));
    // The shell's icon loads run to the end before the container goes.
    settle(container);
    return 0;
}
