/*
 * Blurs images on the CPU and draws soft shadows by blurring a filled rounded rectangle. The blur
 * turns a deviation into three box radii, then runs a horizontal and a vertical line pass for each
 * radius, swapping between two float buffers so that rounding to 8 bits happens once, at the end.
 * Strong blurs work on a shrunken copy that is scaled back up afterwards. The shadow path only
 * prepares the shape in device pixels and hands it to the same blur.
 */
#include "app/theme/image_blur.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSizeF>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

/// One box blur of radius r along a line of n values of four channels, edges repeated.
void boxBlurLine(const float* source, float* target, int n, int stride, int r)
{
    // stride counts floats: 4 steps along a row, 4 * width down a column. Source and target must
    // be separate buffers, because the loop still reads values behind the one it has just written.
    const float scale = 1.0f / static_cast<float>(2 * r + 1);
    auto at = [&](int i) {
        return source + static_cast<std::ptrdiff_t>(std::clamp(i, 0, n - 1)) * stride;
    };
    std::array<float, 4> sum{};
    for (int i = -r; i <= r; ++i) {
        for (int c = 0; c < 4; ++c) {
            sum[c] += at(i)[c];
        }
    }
    // The sum always covers i - r to i + r when it is written, then slides by one, so the cost
    // does not grow with r. With r = 1 at i = 0, value 2 enters and the repeated edge value 0
    // leaves.
    for (int i = 0; i < n; ++i) {
        float* out = target + static_cast<std::ptrdiff_t>(i) * stride;
        const float* in = at(i + r + 1);
        const float* gone = at(i - r);
        for (int c = 0; c < 4; ++c) {
            out[c] = sum[c] * scale;
            sum[c] += in[c] - gone[c];
        }
    }
}

} // namespace

std::array<int, 3> boxBlurRadii(qreal sigma)
{
    constexpr int passes = 3;
    const qreal idealWidth = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    // Box widths must be odd to stay centred. For sigma 2 the ideal width is about 4.12, so lower
    // is 3 and upper 5; 1.5 narrow passes round to 2, giving radii 1, 1, 2.
    int lower = static_cast<int>(std::floor(idealWidth));
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    const qreal idealLowerPasses =
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) / (-4.0 * lower - 4.0);
    const int lowerPasses = qRound(idealLowerPasses);
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i) {
        radii[i] = std::max(0, ((i < lowerPasses ? lower : upper) - 1) / 2);
    }
    return radii;
}

QImage blurredImage(const QImage& source, qreal sigma)
{
    if (source.isNull() || sigma <= 0) {
        return source;
    }
    // Sigma 10 gives a reduction of 3, leaving a deviation of about 3.33 for the small copy.
    const int reduction = std::max(1, static_cast<int>(sigma / 3.0));
    QImage work = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (reduction > 1) {
        work = work.scaled(std::max(1, work.width() / reduction), std::max(1, work.height() / reduction),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const int w = work.width();
    const int h = work.height();
    std::vector<float> pixels(static_cast<std::size_t>(w) * h * 4);
    std::vector<float> scratch(pixels.size());
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(work.constScanLine(y));
        float* out = pixels.data() + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            out[4 * x] = static_cast<float>(qAlpha(line[x]));
            out[4 * x + 1] = static_cast<float>(qRed(line[x]));
            out[4 * x + 2] = static_cast<float>(qGreen(line[x]));
            out[4 * x + 3] = static_cast<float>(qBlue(line[x]));
        }
    }
    for (const int r : boxBlurRadii(sigma / reduction)) {
        // A skipped round is harmless because each full round ends with its result back in pixels.
        if (r <= 0) {
            continue;
        }
        for (int y = 0; y < h; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * w * 4;
            boxBlurLine(pixels.data() + row, scratch.data() + row, w, 4, r);
        }
        for (int x = 0; x < w; ++x) {
            boxBlurLine(scratch.data() + 4 * x, pixels.data() + 4 * x, h, 4 * w, r);
        }
    }
    auto channel = [](float value) {
        return std::clamp(static_cast<int>(value + 0.5f), 0, 255);
    };
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(work.scanLine(y));
        const float* in = pixels.data() + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            // Premultiplied colour may not exceed alpha, so each channel is capped after rounding.
            const int alpha = channel(in[4 * x]);
            line[x] = qRgba(std::min(alpha, channel(in[4 * x + 1])), std::min(alpha, channel(in[4 * x + 2])),
                            std::min(alpha, channel(in[4 * x + 3])), alpha);
        }
    }
    if (reduction > 1) {
        work = work.scaled(source.width(), source.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return work;
}

QImage roundedShadowImage(const QSizeF& size, qreal radius, const QColor& color, qreal sigma, int margin,
                          qreal devicePixelRatio)
{
    const QSizeF logical(size.width() + 2 * margin, size.height() + 2 * margin);
    QImage shape(QSize(qCeil(logical.width() * devicePixelRatio), qCeil(logical.height() * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(devicePixelRatio, devicePixelRatio);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(margin, margin), size), radius, radius);
        painter.fillPath(path, color);
    }
    // The blur counts in image pixels, hence the scaled deviation; the ratio is attached only
    // afterwards.
    QImage shadow = blurredImage(shape, sigma * devicePixelRatio);
    shadow.setDevicePixelRatio(devicePixelRatio);
    return shadow;
}
