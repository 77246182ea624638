/*
 * Turns SVG files from the compiled-in resources into tinted pixmaps and keeps them in Qt's global
 * pixmap cache. Each public function that reads the resources registers them first, and the icon
 * builders all end in the materialIcon overload that takes a pixel ratio.
 */
#include "app/icons/material_icons.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QWidget>

#include <cmath>

// The resources live in this static library; make sure the linker keeps them.
static void initMaterialIconResources()
{
    // The static makes the registration run once, on first use. Q_INIT_RESOURCE must not be used
    // inside a namespace, so this function stays outside the one below.
    static const bool initialised = [] {
        Q_INIT_RESOURCE(material_icons);
        return true;
    }();
    Q_UNUSED(initialised);
}

namespace {

QString iconPath(const QString& name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

QImage renderTinted(const QString& name, const QColor& color, const QSize& pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; clearing it also gives the blank result for an icon
    // that cannot be loaded.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(iconPath(name));
    if (!renderer.isValid()) {
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    // Keep the icon's coverage, take the colour from the tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn multiplies the tint by the alpha already drawn: a half-covered edge pixel under a
    // tint of alpha 0.5 ends at 0.25. The SVG's own colours are lost.
    painter.fillRect(image.rect(), color);
    return image;
}

} // namespace

QStringList materialIconNames()
{
    initMaterialIconResources();
    QStringList names;
    for (const QString& file :
         QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name)) {
        // Cuts the four characters of ".svg": "home.svg" becomes "home".
        names.append(file.chopped(4));
    }
    return names;
}

bool hasMaterialIcon(const QString& name)
{
    initMaterialIconResources();
    return !name.isEmpty() && QFile::exists(iconPath(name));
}

QPixmap materialIcon(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    initMaterialIconResources();
    // A ratio that is zero, negative, infinite or not a number counts as 1.
    const qreal ratio = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    const int side = std::max(0, size);
    // Rounded up to whole pixels: size 18 at ratio 1.25 is 22.5, so 23.
    const int pixels = static_cast<int>(std::ceil(side * ratio));
    if (pixels == 0) {
        return {};
    }
    const QString key =
        QStringLiteral("material-icon:%1:%2:%3:%4")
            .arg(name, QString::number(color.rgba(), 16), QString::number(side), QString::number(ratio));
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    pixmap = QPixmap::fromImage(renderTinted(name, color, QSize(pixels, pixels)));
    // Set before the insert, so that a pixmap found in the cache carries its ratio too.
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap materialIcon(const QString& name, const QColor& color, int size, const QWidget* widget)
{
    return materialIcon(name, color, size, widget ? widget->devicePixelRatioF() : 1.0);
}

QIcon materialQIcon(const QString& name, const QColor& color, const QColor& disabledColor, int size,
                    qreal devicePixelRatio)
{
    QIcon icon;
    icon.addPixmap(materialIcon(name, color, size, devicePixelRatio), QIcon::Normal);
    // Given its own disabled pixmap, QIcon does not derive a greyed one from the normal pixmap.
    icon.addPixmap(materialIcon(name, disabledColor, size, devicePixelRatio), QIcon::Disabled);
    return icon;
}
