#pragma once

#include "app/theme/diary_theme.h"
#include "support/color_test_support.h"

#include <QImage>
#include <QPalette>
#include <QWidget>

namespace testing {

/// The widget as it shows on an opaque ground of the given colour, at its current size.
inline QImage grabOn(QWidget& widget, const QColor& ground)
{
    QWidget host;
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, ground);
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    host.resize(widget.size());
    QWidget* previousParent = widget.parentWidget();
    const QPoint previousPos = widget.pos();
    const bool wasHidden = widget.isHidden();
    widget.setParent(&host);
    widget.move(0, 0);
    widget.show();
    const QImage image = host.grab().toImage();
    widget.setParent(previousParent);
    widget.move(previousPos);
    widget.setHidden(wasHidden);
    return image;
}

/// A colour drawn at the given opacity over an opaque ground.
inline QColor composite(const QColor& color, const QColor& ground, qreal opacity = 1.0)
{
    return blendOver(colorAt(color, color.alphaF() * opacity), ground);
}

/// Whether any pixel of the image is within the tolerance of the colour.
inline bool containsColor(const QImage& image, const QColor& color, int tolerance = 3)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (colorsNear(image.pixelColor(x, y), color, tolerance)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace testing
