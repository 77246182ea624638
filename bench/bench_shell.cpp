// Renders the navigation shell (painted backdrop, frosted rail or bar and title panel, app icon,
// a child and a floating button) into an image, as a repaint of the window does, and prints
// medians:
//   shell_first_paint_<layout>_ms  the first paint: backdrop painted, every panel frosted
//   shell_repaint_<layout>_ms      a repaint when nothing changed (goal: at most 2 ms)
//   shell_repaint_<layout>_blurs   how many times a panel was frosted again during those
//                                  repaints (must be 0)
//   shell_theme_change_<layout>_ms the first paint after a switch to another preset
// <layout> is wide (1280 x 820, side rail) or compact (600 x 900, bottom bar and title panel).

#include "app/app_icon_storage.h"
#include "app/theme/app_theme_storage.h"
#include "core/platform/documents_folder.h"
#include "core/state/provider_container.h"
#include "core/storage/storage_worker.h"
#include "features/diary/presentation/views/diary_shell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QImage>
#include <QLabel>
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
    const double first = renderMs(shell, image);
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

    std::printf("shell_first_paint_%s_ms: %.3f\n", layout, first);
    std::printf("shell_repaint_%s_ms: %.3f\n", layout, median(repaints));
    std::printf("shell_repaint_%s_blurs: %d\n", layout, blurs);
    std::printf("shell_theme_change_%s_ms: %.3f\n", layout, median(switches));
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

    measure(container, "wide", QSize(1280, 820));
    measure(container, "compact", QSize(600, 900));
    // The shell's icon loads run to the end before the container goes.
    settle(container);
    return 0;
}
