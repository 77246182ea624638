// Writes the default (orbital) app icon as the hicolor icon theme of the desktop wants it:
//   render_app_icons OUTPUT_FOLDER APP_ID SIZE...
// gives OUTPUT_FOLDER/hicolor/<n>x<n>/apps/APP_ID.png for each size n and
// OUTPUT_FOLDER/hicolor/scalable/apps/APP_ID.svg.
//
// 256 is the drawing itself, pixel for pixel what the app shows as its window icon. The smaller
// sizes are that drawing scaled down with averaging, so the thin ring blends in instead of
// breaking into dots. Larger sizes and the scalable icon come from the same drawing in vector
// form, which stays sharp where scaling the pixels up would blur them.

#include "app/app_icon_image.h"
#include "core/errors/app_exception.h"
#include "core/storage/file_bytes.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

namespace {

QImage iconAt(int size, const QImage& drawing, const QByteArray& svg)
{
    if (size == drawing.width()) {
        return drawing;
    }
    if (size < drawing.width()) {
        return drawing.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        throw AppException(QStringLiteral("The icon's vector drawing cannot be read"));
    }
    QImage image(size, size, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    // Drawing needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream err(stderr);
    QList<int> sizes;
    for (const QString& argument : arguments.mid(3)) {
        bool number = false;
        const int size = argument.toInt(&number);
        if (!number || size < 1 || size > 4096) {
            sizes.clear();
            break;
        }
        sizes.append(size);
    }
    if (arguments.size() < 4 || sizes.isEmpty()) {
        err << "usage: render_app_icons <output folder> <app id> <size>...\n";
        return 2;
    }
    const QDir theme(QDir(arguments.at(1)).filePath(QStringLiteral("hicolor")));
    const QString appId = arguments.at(2);
    try {
        const QImage drawing = appIconImage::renderPresetImage(AppIconPreset::orbital);
        const QByteArray svg = appIconImage::renderPresetSvg(AppIconPreset::orbital);
        for (int size : sizes) {
            // fileBytes::write makes the folders on the way.
            fileBytes::write(theme.filePath(QStringLiteral("%1x%1/apps/%2.png").arg(size).arg(appId)),
                             appIconImage::encodePng(iconAt(size, drawing, svg)));
        }
        fileBytes::write(theme.filePath(QStringLiteral("scalable/apps/%1.svg").arg(appId)), svg);
    } catch (const AppException& error) {
        err << error.toString() << '\n';
        return 1;
    }
    return 0;
}
