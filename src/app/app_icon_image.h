#pragma once

#include "app/app_icon_preset.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

/// A colour of the icon gradients: integer channels from 0 to 255.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;

    /// Each channel at u between a (u = 0) and b (u = 1), rounded half away from zero.
    static Rgb lerp(const Rgb& a, const Rgb& b, double u);

    bool operator==(const Rgb&) const = default;
};

/// Pixel work behind the app icon: the drawn presets, the normalisation of picked images and
/// the PNG form both are stored in. Everything works on QImage::Format_RGBA8888 and runs on
/// any thread.
namespace appIconImage {

/// Side of the stored icon in pixels.
inline constexpr int iconSize = 256;

/// The colour at t (clamped to 0..1) of evenly spaced stops.
Rgb sampleGradient(const QList<Rgb>& stops, double t);
/// Row y gets the colour at y / (height - 1), opaque.
void fillVerticalGradient(QImage& image, const QList<Rgb>& stops);
/// Pixel (x, y) gets the colour at (x + y) / (width + height - 2), opaque.
void fillDiagonalGradient(QImage& image, const QList<Rgb>& stops);

/// Which way a preset's gradient runs: top to bottom, or from the top-left to the bottom-right
/// corner.
enum class GradientDirection { vertical, diagonal };

/// The background of a preset: its direction and evenly spaced colour stops. The window icon
/// and the in-app badge both take it from here, so a preset looks alike in both places.
struct PresetGradient {
    GradientDirection direction = GradientDirection::diagonal;
    QList<Rgb> stops;
};
PresetGradient presetGradient(AppIconPreset preset);
/// An opaque side × side RGBA8888 square filled with the preset's gradient.
QImage renderPresetGradient(AppIconPreset preset, int side);

/// The preset's drawing: a 256 × 256 RGBA image, gradient background and shapes on top.
QImage renderPresetImage(AppIconPreset preset);
/// The same drawing as an SVG document on a 256-unit square, for sizes the raster cannot serve
/// (the scalable icon of the desktop theme). Shapes are anti-aliased where the raster has hard
/// edges; otherwise the two agree.
QByteArray renderPresetSvg(AppIconPreset preset);

/// The centred square of the image (offsets rounded down), resized bilinearly to 256 × 256.
QImage normalizeIcon(const QImage& image);
/// A bilinear resize that samples at pixel centres, blending in premultiplied alpha.
QImage resizeBilinear(const QImage& image, int width, int height);

/// Decodes image bytes, telling the format from the content; a null image when they are no
/// image this build can read.
QImage decode(const QByteArray& bytes);
/// Reads the image file at path, decodes and normalises it. A missing file fails with
/// missingMessage, bytes that are no image with "Unsupported image format.".
QImage readNormalizedIcon(const QString& path, const QString& missingMessage);

/// PNG bytes of the image, eight bits per channel, with alpha.
QByteArray encodePng(const QImage& image);

} // namespace appIconImage
