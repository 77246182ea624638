#pragma once

#include <QtGlobal>

#include <array>

class QColor;
class QImage;
class QSizeF;

// The blur behind frosted surfaces (the shell's panels, the toast) and soft shadows.

/// The radii of three successive box blurs that together come close to a Gaussian blur of the
/// given standard deviation: each an odd width, the narrower ones first.
std::array<int, 3> boxBlurRadii(qreal sigma);

/// The image blurred with a Gaussian-like blur of the given standard deviation (in the image's
/// pixels): three box blurs, in floating point so that the soft gradients of a backdrop do not
/// band, with the edge pixels repeated beyond the edges. Large blurs (a deviation of 6 or more)
/// run on a copy reduced by a third of the deviation, which for soft backdrops looks the same.
/// The result is premultiplied ARGB of the source's size and pixel ratio; a null image or a
/// deviation of 0 or less gives the source back as it is.
QImage blurredImage(const QImage& source, qreal sigma);

/// The soft shadow of a rounded rectangle: the shape in color, blurred with the given standard
/// deviation (in logical pixels), on a transparent image that reaches margin beyond the shape on
/// every side, made at the device pixel ratio (the image carries that ratio).
QImage roundedShadowImage(const QSizeF& size, qreal radius, const QColor& color, qreal sigma, int margin,
                          qreal devicePixelRatio);
