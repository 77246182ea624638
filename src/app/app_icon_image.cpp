#include "app/app_icon_image.h"

#include "core/errors/app_exception.h"
#include "core/imaging/image_decoding.h"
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

    void fillDiagonalGradient(const QList<Rgb>& stops) { appIconImage::fillDiagonalGradient(m_image, stops); }
    void fillVerticalGradient(const QList<Rgb>& stops) { appIconImage::fillVerticalGradient(m_image, stops); }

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

/// Writes the shapes a Canvas paints as SVG elements on a 256-unit square. A Canvas puts pixel
/// centres at integer coordinates, so every point moves by half a unit; the fills and strokes
/// cover the same areas as the pixels they stand for, and a viewer draws them anti-aliased at
/// any size.
class SvgSurface final {
public:
    void fillDiagonalGradient(const QList<Rgb>& stops) { fillGradient(stops, iconSize - 0.5); }
    void fillVerticalGradient(const QList<Rgb>& stops) { fillGradient(stops, 0.5); }

    void strokeCircle(int cx, int cy, int radius, const Rgba& colour)
    {
        m_body += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"none\" stroke-width=\"1\" %4/>\n")
                      .arg(number(cx + 0.5), number(cy + 0.5), number(radius), paint(u"stroke", colour));
    }

    /// The Canvas disc covers a pixel partly out to half a pixel beyond its radius.
    void fillCircle(int cx, int cy, int radius, const Rgba& colour)
    {
        m_body += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" %4/>\n")
                      .arg(number(cx + 0.5), number(cy + 0.5), number(radius + 0.5), paint(u"fill", colour));
    }

    void fillRoundedRect(int x0, int y0, int x1, int y1, double radius, const Rgba& colour)
    {
        m_body += rect(x0, y0, x1 + 1.0, y1 + 1.0, radius) + paint(u"fill", colour) + QStringLiteral("/>\n");
    }

    /// The band is drawn as a stroke along the middle of the band.
    void strokeRoundedRect(int x0, int y0, int x1, int y1, double radius, int thickness, const Rgba& colour)
    {
        const double half = thickness / 2.0;
        m_body += rect(x0 + half, y0 + half, x1 + 1.0 - half, y1 + 1.0 - half, std::max(radius - half, 0.0)) +
                  QStringLiteral("fill=\"none\" stroke-width=\"%1\" ").arg(thickness) + paint(u"stroke", colour) +
                  QStringLiteral("/>\n");
    }

    void drawLine(int x0, int y0, int x1, int y1, int thickness, const Rgba& colour)
    {
        // The same half-pixel shift as the Canvas gives lines of even thickness.
        const double offset = 0.5 - (thickness % 2 == 0 ? 0.5 : 0.0);
        m_body += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke-width=\"%5\" "
                                 "stroke-linecap=\"round\" %6/>\n")
                      .arg(number(x0 + offset), number(y0 + offset), number(x1 + offset), number(y1 + offset))
                      .arg(thickness)
                      .arg(paint(u"stroke", colour));
    }

    QByteArray document() const
    {
        return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                              "viewBox=\"0 0 %1 %1\">\n")
                   .arg(iconSize)
                   .toUtf8() +
               m_defs.toUtf8() + m_body.toUtf8() + "</svg>\n";
    }

private:
    static QString number(double value) { return QString::number(value, 'g', 10); }

    static QString paint(QStringView attribute, const Rgba& colour)
    {
        QString text = QStringLiteral("%1=\"#%2%3%4\" ")
                           .arg(attribute)
                           .arg(colour.red, 2, 16, QLatin1Char('0'))
                           .arg(colour.green, 2, 16, QLatin1Char('0'))
                           .arg(colour.blue, 2, 16, QLatin1Char('0'));
        if (colour.alpha < 255) {
            text += QStringLiteral("%1-opacity=\"%2\" ").arg(attribute, number(colour.alpha / 255.0));
        }
        return text;
    }

    /// The opening of a rect element from (left, top) to (right, bottom) in SVG units, with the
    /// radius clamped to half the shorter side as the Canvas does.
    static QString rect(double left, double top, double right, double bottom, double radius)
    {
        const double r = std::clamp(radius, 0.0, std::min(right - left, bottom - top) / 2.0);
        return QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" ")
            .arg(number(left), number(top), number(right - left), number(bottom - top), number(r));
    }

    /// The gradient runs from the first pixel centre to the last one, as the Canvas samples it:
    /// from (0.5, 0.5) to (endX, 255.5), endX = 0.5 for a vertical one.
    void fillGradient(const QList<Rgb>& stops, double endX)
    {
        const QString id = QStringLiteral("gradient%1").arg(++m_gradients);
        m_defs += QStringLiteral("<defs><linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" x1=\"0.5\" "
                                 "y1=\"0.5\" x2=\"%2\" y2=\"%3\">\n")
                      .arg(id, number(endX), number(iconSize - 0.5));
        for (qsizetype i = 0; i < stops.size(); ++i) {
            const double offset = stops.size() > 1 ? double(i) / double(stops.size() - 1) : 0.0;
            m_defs += QStringLiteral("<stop offset=\"%1\" ").arg(number(offset)) +
                      paint(u"stop-color", Rgba{stops[i].red, stops[i].green, stops[i].blue}) + QStringLiteral("/>\n");
        }
        m_defs += QStringLiteral("</linearGradient></defs>\n");
        m_body += QStringLiteral("<rect width=\"%1\" height=\"%1\" fill=\"url(#%2)\"/>\n").arg(iconSize).arg(id);
    }

    QString m_defs;
    QString m_body;
    int m_gradients = 0;
};

/// The drawing of each preset on a 256 × 256 surface: a Canvas paints its pixels, an SvgSurface
/// writes the same shapes as vector elements, so the two never drift apart.
template <typename Surface>
void drawPreset(AppIconPreset preset, Surface& surface)
{
    const PresetGradient gradient = presetGradient(preset);
    if (gradient.direction == GradientDirection::vertical) {
        surface.fillVerticalGradient(gradient.stops);
    } else {
        surface.fillDiagonalGradient(gradient.stops);
    }
    switch (preset) {
    case AppIconPreset::orbital: {
        surface.strokeCircle(128, 128, 78, {255, 255, 255, 170});
        surface.fillCircle(182, 74, 12, {255, 255, 255, 255});
        surface.fillRoundedRect(92, 92, 164, 170, 18, {255, 255, 255, 255});
        for (int y : {114, 132, 150}) {
            surface.drawLine(104, y, 152, y, 8, {49, 92, 255, 255});
        }
        break;
    }
    case AppIconPreset::sunrise: {
        surface.fillRoundedRect(46, 176, 210, 192, 999, {255, 255, 255, 180});
        surface.fillCircle(128, 152, 46, {255, 247, 234, 255});
        surface.fillRoundedRect(92, 78, 164, 156, 18, {255, 247, 234, 255});
        surface.drawLine(108, 106, 148, 106, 6, {142, 69, 26, 255});
        surface.drawLine(108, 126, 148, 126, 6, {142, 69, 26, 255});
        break;
    }
    case AppIconPreset::neonPulse: {
        surface.strokeRoundedRect(48, 48, 208, 208, 28, 6, {0, 246, 255, 200});
        surface.fillRoundedRect(42, 42, 90, 58, 0, {255, 71, 166, 255});
        const Rgba bolt{0, 246, 255, 255};
        surface.drawLine(148, 84, 112, 134, 18, bolt);
        surface.drawLine(112, 134, 150, 134, 18, bolt);
        surface.drawLine(150, 134, 108, 188, 18, bolt);
        break;
    }
    case AppIconPreset::terminalCore: {
        surface.strokeRoundedRect(42, 42, 214, 214, 24, 6, {92, 255, 106, 160});
        const Rgba green{92, 255, 106, 255};
        surface.drawLine(88, 120, 116, 144, 10, green);
        surface.drawLine(88, 168, 116, 144, 10, green);
        surface.drawLine(130, 172, 170, 172, 10, green);
        surface.drawLine(160, 132, 176, 188, 8, green);
        break;
    }
    case AppIconPreset::navigator: {
        surface.strokeRoundedRect(40, 40, 216, 216, 30, 5, {74, 99, 255, 110});
        surface.strokeCircle(128, 128, 58, {49, 92, 255, 180});
        const Rgba needle{49, 92, 255, 255};
        surface.drawLine(128, 86, 166, 160, 14, needle);
        surface.drawLine(166, 160, 126, 142, 14, needle);
        break;
    }
    }
}

} // namespace

PresetGradient presetGradient(AppIconPreset preset)
{
    switch (preset) {
    case AppIconPreset::orbital:
        return {GradientDirection::diagonal, {{49, 92, 255}, {78, 132, 255}, {140, 200, 255}}};
    case AppIconPreset::sunrise:
        return {GradientDirection::vertical, {{255, 242, 216}, {255, 201, 135}, {255, 154, 90}}};
    case AppIconPreset::neonPulse:
        return {GradientDirection::diagonal, {{13, 4, 26}, {27, 10, 42}, {41, 13, 58}}};
    case AppIconPreset::terminalCore:
        return {GradientDirection::vertical, {{5, 17, 5}, {8, 24, 8}, {4, 16, 4}}};
    case AppIconPreset::navigator:
        return {GradientDirection::diagonal, {{247, 251, 255}, {221, 233, 255}, {183, 209, 255}}};
    }
    return {};
}

QImage renderPresetGradient(AppIconPreset preset, int side)
{
    QImage image(side, side, QImage::Format_RGBA8888);
    const PresetGradient gradient = presetGradient(preset);
    if (gradient.direction == GradientDirection::vertical) {
        fillVerticalGradient(image, gradient.stops);
    } else {
        fillDiagonalGradient(image, gradient.stops);
    }
    return image;
}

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
    drawPreset(preset, canvas);
    return image;
}

QByteArray renderPresetSvg(AppIconPreset preset)
{
    SvgSurface surface;
    drawPreset(preset, surface);
    return surface.document();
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
    // The icon is a few hundred pixels: a phone photo is decoded at a fraction of its size.
    return imageDecoding::readLimited(reader, imageDecoding::shownPixels);
}

QImage readNormalizedIcon(const QString& path, const QString& missingMessage)
{
    if (!QFileInfo(path).isFile()) {
        throw AppException(missingMessage);
    }
    const QImage image = decode(fileBytes::read(path, fileBytes::imageLimit));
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
