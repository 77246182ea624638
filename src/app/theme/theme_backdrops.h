#pragma once

#include "app/theme/theme_preset.h"

#include <QColor>
#include <QGradient>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSizeF>

#include <memory>

class QPainter;
class QRectF;
struct DiaryTheme;

/// The gradient behind a preset's painted decoration. Alignments are (x, y) with -1 at the
/// left or top edge, 0 at the centre and 1 at the right or bottom edge.
struct BackdropGradient {
    enum class Kind { linear, radial };

    Kind kind = Kind::linear;
    /// Linear: where the first and the last colour lie.
    QPointF begin{-1, -1};
    QPointF end{1, 1};
    /// Radial: the centre, and the radius as a fraction of the area's shorter side.
    QPointF center{0, 0};
    qreal radius = 0.5;
    QList<QColor> colors;
    /// One stop per colour; empty means evenly spaced.
    QList<qreal> stops;

    /// The gradient laid over the given area.
    QGradient toGradient(const QRectF& area) const;
    /// The opaque gradient that looks like this one laid over an opaque background: each stop
    /// composited over it. Colours interpolate premultiplied, so between the stops the result
    /// is the same as painting the background and then this gradient.
    BackdropGradient composedOver(const QColor& background) const;
};

/// The gradient of a preset (`backgroundDecoration`); theme is the preset's own theme.
BackdropGradient backgroundDecoration(DiaryThemePreset preset, const DiaryTheme& theme);

/// A backdrop decoration drawn with three colours. Coordinates are logical pixels from the
/// top-left corner of the area; everything is cut off at the area's bounds and loops only
/// visit what can be seen, so any size (0 x 0, tiny, huge) paints in bounded time.
class BackgroundPainter {
public:
    virtual ~BackgroundPainter() = default;
    BackgroundPainter(const BackgroundPainter&) = delete;
    BackgroundPainter& operator=(const BackgroundPainter&) = delete;

    /// Draws the decoration over the area (0, 0, size). Non-finite or empty sizes draw nothing.
    void paint(QPainter& canvas, const QSizeF& size) const;
    /// True when the previous painter is of another kind or any of its colours differs.
    bool shouldRepaint(const BackgroundPainter& previous) const;

    const QColor& first() const { return m_first; }
    const QColor& second() const { return m_second; }
    const QColor& third() const { return m_third; }

protected:
    BackgroundPainter(const QColor& first, const QColor& second, const QColor& third);

    struct Area;
    virtual void paintDecoration(QPainter& canvas, const Area& area) const = 0;

private:
    QColor m_first;
    QColor m_second;
    QColor m_third;
};

#define QUENLOW_DECLARE_BACKGROUND_PAINTER(Name)                                                                       \
    class Name final : public BackgroundPainter {                                                                      \
    public:                                                                                                            \
        Name(const QColor& first, const QColor& second, const QColor& third)                                           \
            : BackgroundPainter(first, second, third)                                                                  \
        {                                                                                                              \
        }                                                                                                              \
                                                                                                                       \
    protected:                                                                                                         \
        void paintDecoration(QPainter& canvas, const Area& area) const override;                                       \
    };

/// Sun circles, low arcs and a light shaft.
QUENLOW_DECLARE_BACKGROUND_PAINTER(DaylightBackgroundPainter)
/// Bubbles, two soft waves and sparkles.
QUENLOW_DECLARE_BACKGROUND_PAINTER(GirlPinkBackgroundPainter)
/// A glow band, diagonal stripes and a frame.
QUENLOW_DECLARE_BACKGROUND_PAINTER(BarbieShockBackgroundPainter)
/// Balloons, confetti and a wave.
QUENLOW_DECLARE_BACKGROUND_PAINTER(KidPinkBackgroundPainter)
/// Broad stripes, a ball and two arcs.
QUENLOW_DECLARE_BACKGROUND_PAINTER(HappyBoyBackgroundPainter)
/// A moon with its glow, arcs and stars.
QUENLOW_DECLARE_BACKGROUND_PAINTER(NightBackgroundPainter)
/// A light beam, a floor grid and accent lines.
QUENLOW_DECLARE_BACKGROUND_PAINTER(CyberpunkBackgroundPainter)
/// Scan lines, falling columns and a frame.
QUENLOW_DECLARE_BACKGROUND_PAINTER(HackerBackgroundPainter)
/// A grid, orbits, corner brackets and stars.
QUENLOW_DECLARE_BACKGROUND_PAINTER(SpaceLinesBackgroundPainter)

#undef QUENLOW_DECLARE_BACKGROUND_PAINTER

/// The painter of a preset (`backgroundPainter`) with its three colours from theme, the
/// preset's own theme.
std::unique_ptr<BackgroundPainter> backgroundPainter(DiaryThemePreset preset, const DiaryTheme& theme);

/// Paints a preset's whole backdrop over (0, 0, size): the page background (where the gradient
/// lets it show), the gradient, then the painter.
void paintThemeBackdrop(QPainter& canvas, const QSizeF& size, DiaryThemePreset preset);
/// The backdrop as an image of the logical size at the device pixel ratio; opaque, three bytes
/// a pixel (RGB888).
QImage renderThemeBackdrop(DiaryThemePreset preset, const QSize& size, qreal devicePixelRatio = 1.0);

/// Keeps the backdrop last painted as an image, so that painting the same preset at the same
/// size and pixel ratio again is one copy instead of a few hundred anti-aliased shapes.
class ThemeBackdropCache final {
public:
    /// The backdrop image for the preset at the logical size and pixel ratio, rendered when the
    /// cached one differs in any of them. Null for an empty size.
    const QImage& image(DiaryThemePreset preset, const QSize& size, qreal devicePixelRatio);
    /// Paints the preset's backdrop over (0, 0, size) from the cached image.
    void paint(QPainter& canvas, const QSize& size, DiaryThemePreset preset);
    void clear();

private:
    QImage m_image;
    DiaryThemePreset m_preset = DiaryThemePreset::daylight;
};
