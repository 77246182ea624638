#include "app/app_icon_image.h"

#include "core/errors/app_exception.h"
#include "core/storage/file_bytes.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <utility>

Rgb Rgb::lerp(const Rgb& a, const Rgb& b, double u)
{
    // std::round rounds halves away from zero, which the stored icons rely on.
    const auto channel = [u](int from, int to) {
        return int(std::round(from + (to - from) * u));
    };
    return Rgb{channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue)};
}

namespace appIconImage {

namespace {

struct Rgba {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
};

/// Raster drawing on an RGBA8888 image. Pixel centres sit at integer coordinates; a shape
/// covers a pixel when the pixel's centre lies inside it. Colours with alpha below 255 are
/// blended over what is already there.
class Canvas final {
public:
    explicit Canvas(QImage& image)
        : m_image(image)
    {
    }

    void blend(int x, int y, const Rgba& colour, double coverage = 1.0)
    {
        if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height()) {
            return;
        }
        const double a = colour.alpha / 255.0 * std::clamp(coverage, 0.0, 1.0);
        if (a <= 0.0) {
            return;
        }
        uchar* pixel = m_image.scanLine(y) + x * 4;
        const double below = pixel[3] / 255.0;
        const double outAlpha = a + below * (1.0 - a);
        const auto mix = [&](int top, uchar under) {
            return uchar(std::lround((top * a + under * below * (1.0 - a)) / outAlpha));
        };
        pixel[0] = mix(colour.red, pixel[0]);
        pixel[1] = mix(colour.green, pixel[1]);
        pixel[2] = mix(colour.blue, pixel[2]);
        pixel[3] = uchar(std::lround(outAlpha * 255.0));
    }

    /// The pixels from (x0, y0) to (x1, y1), corners included, with corners rounded by radius
    /// (clamped to half the shorter side, so a huge radius gives fully rounded ends).
    void fillRoundedRect(int x0, int y0, int x1, int y1, double radius, const Rgba& colour)
    {
        const Box box = Box::fromCorners(x0, y0, x1, y1, radius);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (box.contains(x, y)) {
                    blend(x, y, colour);
                }
            }
        }
    }

    /// A band of the given thickness along the inside of the rounded rectangle.
    void strokeRoundedRect(int x0, int y0, int x1, int y1, double radius, int thickness, const Rgba& colour)
    {
        const Box outer = Box::fromCorners(x0, y0, x1, y1, radius);
        const Box inner = outer.inset(thickness);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (outer.contains(x, y) && !inner.contains(x, y)) {
                    blend(x, y, colour);
                }
            }
        }
    }

    /// A one-pixel circle outline without anti-aliasing (midpoint algorithm). Each pixel is
    /// blended once, so translucent outlines have no darker spots where octants meet.
    void strokeCircle(int cx, int cy, int radius, const Rgba& colour)
    {
        std::set<std::pair<int, int>> points;
        int x = radius;
        int y = 0;
        int error = 1 - radius;
        while (x >= y) {
            for (const auto& [dx, dy] : {std::pair{x, y}, std::pair{y, x}}) {
                points.insert({cx + dx, cy + dy});
                points.insert({cx - dx, cy + dy});
                points.insert({cx + dx, cy - dy});
                points.insert({cx - dx, cy - dy});
            }
            ++y;
            if (error < 0) {
                error += 2 * y + 1;
            } else {
                --x;
                error += 2 * (y - x) + 1;
            }
        }
        for (const auto& [px, py] : points) {
            blend(px, py, colour);
        }
    }

    /// A filled, anti-aliased disc: a pixel's coverage falls from 1 to 0 across the one pixel
    /// that straddles the rim.
    void fillCircle(int cx, int cy, int radius, const Rgba& colour)
    {
        for (int y = cy - radius - 1; y <= cy + radius + 1; ++y) {
            for (int x = cx - radius - 1; x <= cx + radius + 1; ++x) {
                const double distance = std::hypot(double(x - cx), double(y - cy));
                const double coverage = radius + 0.5 - distance;
                if (coverage > 0.0) {
                    blend(x, y, colour, coverage);
                }
            }
        }
    }

    /// A thick line with round ends, without anti-aliasing.
    void drawLine(int x0, int y0, int x1, int y1, int thickness, const Rgba& colour)
    {
        // A band of even thickness t around a row of pixel centres would take t + 1 rows or
        // t - 1; moving the line half a pixel up and left makes it exactly t rows (or columns)
        // wide, and keeps the round ends symmetric.
        const double shift = thickness % 2 == 0 ? 0.5 : 0.0;
        const double half = thickness / 2.0;
        const double ax = x0 - shift;
        const double ay = y0 - shift;
        const double dx = x1 - x0;
        const double dy = y1 - y0;
        const double lengthSquared = dx * dx + dy * dy;
        const int reach = int(std::ceil(half)) + 1;
        for (int y = std::min(y0, y1) - reach; y <= std::max(y0, y1) + reach; ++y) {
            for (int x = std::min(x0, x1) - reach; x <= std::max(x0, x1) + reach; ++x) {
                const double px = x - ax;
                const double py = y - ay;
                const double along =
                    lengthSquared > 0 ? std::clamp((px * dx + py * dy) / lengthSquared, 0.0, 1.0) : 0.0;
                const double ox = px - along * dx;
                const double oy = py - along * dy;
                if (ox * ox + oy * oy < half * half) {
                    blend(x, y, colour);
                }
            }
        }
    }

private:
    /// A rounded rectangle in continuous coordinates; pixel (x, y) spans x - 0.5 .. x + 0.5.
    struct Box {
        double left = 0;
        double top = 0;
        double right = 0;
        double bottom = 0;
        double radius = 0;

        static Box fromCorners(int x0, int y0, int x1, int y1, double radius)
        {
            Box box{x0 - 0.5, y0 - 0.5, x1 + 0.5, y1 + 0.5, 0};
            box.radius = std::clamp(radius, 0.0, std::min(box.right - box.left, box.bottom - box.top) / 2.0);
            return box;
        }

        Box inset(double by) const
        {
            return Box{left + by, top + by, right - by, bottom - by, std::max(radius - by, 0.0)};
        }

        bool contains(double x, double y) const
        {
            if (x < left || x > right || y < top || y > bottom) {
                return false;
            }
            const double cx = std::clamp(x, left + radius, right - radius);
            const double cy = std::clamp(y, top + radius, bottom - radius);
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
        }
    };

    QImage& m_image;
};

void fillWith(QImage& image, const QList<Rgb>& stops, double (*position)(int x, int y, int width, int height))
{
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const Rgb colour = sampleGradient(stops, position(x, y, image.width(), image.height()));
            line[x * 4 + 0] = uchar(colour.red);
            line[x * 4 + 1] = uchar(colour.green);
            line[x * 4 + 2] = uchar(colour.blue);
            line[x * 4 + 3] = 255;
        }
    }
}

QImage blankIcon()
{
    QImage image(iconSize, iconSize, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

Rgb sampleGradient(const QList<Rgb>& stops, double t)
{
    if (stops.isEmpty()) {
        return Rgb{};
    }
    if (stops.size() == 1) {
        return stops.front();
    }
    const qsizetype segments = stops.size() - 1;
    t = std::clamp(t, 0.0, 1.0);
    const double c = 1.0 / double(segments);
    const auto d = qsizetype(std::clamp(std::floor(t / c), 0.0, double(segments - 1)));
    return Rgb::lerp(stops[d], stops[d + 1], (t - double(d) * c) / c);
}

void fillVerticalGradient(QImage& image, const QList<Rgb>& stops)
{
    fillWith(image, stops, [](int, int y, int, int height) { return height > 1 ? double(y) / (height - 1) : 0.0; });
}

void fillDiagonalGradient(QImage& image, const QList<Rgb>& stops)
{
    fillWith(image, stops, [](int x, int y, int width, int height) {
        const int span = width + height - 2;
        return span > 0 ? double(x + y) / span : 0.0;
    });
}

QImage renderPresetImage(AppIconPreset preset)
{
    QImage image = blankIcon();
    Canvas canvas(image);
    switch (preset) {
    case AppIconPreset::orbital: {
        fillDiagonalGradient(image, {{49, 92, 255}, {78, 132, 255}, {140, 200, 255}});
        canvas.strokeCircle(128, 128, 78, {255, 255, 255, 170});
        canvas.fillCircle(182, 74, 12, {255, 255, 255, 255});
        canvas.fillRoundedRect(92, 92, 164, 170, 18, {255, 255, 255, 255});
        for (int y : {114, 132, 150}) {
            canvas.drawLine(104, y, 152, y, 8, {49, 92, 255, 255});
        }
        break;
    }
    case AppIconPreset::sunrise: {
        fillVerticalGradient(image, {{255, 242, 216}, {255, 201, 135}, {255, 154, 90}});
        canvas.fillRoundedRect(46, 176, 210, 192, 999, {255, 255, 255, 180});
        canvas.fillCircle(128, 152, 46, {255, 247, 234, 255});
        canvas.fillRoundedRect(92, 78, 164, 156, 18, {255, 247, 234, 255});
        canvas.drawLine(108, 106, 148, 106, 6, {142, 69, 26, 255});
        canvas.drawLine(108, 126, 148, 126, 6, {142, 69, 26, 255});
        break;
    }
    case AppIconPreset::neonPulse: {
        fillDiagonalGradient(image, {{13, 4, 26}, {27, 10, 42}, {41, 13, 58}});
        canvas.strokeRoundedRect(48, 48, 208, 208, 28, 6, {0, 246, 255, 200});
        canvas.fillRoundedRect(42, 42, 90, 58, 0, {255, 71, 166, 255});
        const Rgba bolt{0, 246, 255, 255};
        canvas.drawLine(148, 84, 112, 134, 18, bolt);
        canvas.drawLine(112, 134, 150, 134, 18, bolt);
        canvas.drawLine(150, 134, 108, 188, 18, bolt);
        break;
    }
    case AppIconPreset::terminalCore: {
        fillVerticalGradient(image, {{5, 17, 5}, {8, 24, 8}, {4, 16, 4}});
        canvas.strokeRoundedRect(42, 42, 214, 214, 24, 6, {92, 255, 106, 160});
        const Rgba green{92, 255, 106, 255};
        canvas.drawLine(88, 120, 116, 144, 10, green);
        canvas.drawLine(88, 168, 116, 144, 10, green);
        canvas.drawLine(130, 172, 170, 172, 10, green);
        canvas.drawLine(160, 132, 176, 188, 8, green);
        break;
    }
    case AppIconPreset::navigator: {
        fillDiagonalGradient(image, {{247, 251, 255}, {221, 233, 255}, {183, 209, 255}});
        canvas.strokeRoundedRect(40, 40, 216, 216, 30, 5, {74, 99, 255, 110});
        canvas.strokeCircle(128, 128, 58, {49, 92, 255, 180});
        const Rgba needle{49, 92, 255, 255};
        canvas.drawLine(128, 86, 166, 160, 14, needle);
        canvas.drawLine(166, 160, 126, 142, 14, needle);
        break;
    }
    }
    return image;
}

QImage resizeBilinear(const QImage& image, int width, int height)
{
    const QImage source = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QImage result(width, height, QImage::Format_RGBA8888_Premultiplied);
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    const double scaleX = double(sourceWidth) / width;
    const double scaleY = double(sourceHeight) / height;

    // Where destination pixel i samples the source: centres map onto centres.
    const auto sampleAt = [](int i, double scale, int limit) {
        const double s = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(limit - 1));
        const int low = int(std::floor(s));
        return std::tuple{low, std::min(low + 1, limit - 1), s - low};
    };

    for (int y = 0; y < height; ++y) {
        const auto [y0, y1, fy] = sampleAt(y, scaleY, sourceHeight);
        const uchar* top = source.constScanLine(y0);
        const uchar* bottom = source.constScanLine(y1);
        uchar* out = result.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const auto [x0, x1, fx] = sampleAt(x, scaleX, sourceWidth);
            for (int c = 0; c < 4; ++c) {
                const double upper = top[x0 * 4 + c] + (top[x1 * 4 + c] - top[x0 * 4 + c]) * fx;
                const double lower = bottom[x0 * 4 + c] + (bottom[x1 * 4 + c] - bottom[x0 * 4 + c]) * fx;
                out[x * 4 + c] = uchar(std::lround(upper + (lower - upper) * fy));
            }
        }
    }
    return result.convertToFormat(QImage::Format_RGBA8888);
}

QImage normalizeIcon(const QImage& image)
{
    const int side = std::min(image.width(), image.height());
    const QImage square = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    return resizeBilinear(square, iconSize, iconSize);
}

QImage decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // No format given: the reader recognises the image by its content, not by a file name.
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

QImage readNormalizedIcon(const QString& path, const QString& missingMessage)
{
    if (!QFileInfo(path).isFile()) {
        throw AppException(missingMessage);
    }
    const QImage image = decode(fileBytes::read(path));
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        throw AppException(QStringLiteral("Unsupported image format."));
    }
    return normalizeIcon(image);
}

QByteArray encodePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image.convertToFormat(QImage::Format_RGBA8888))) {
        throw AppException(QStringLiteral("Cannot encode PNG image (%1)").arg(writer.errorString()));
    }
    return bytes;
}

} // namespace appIconImage
