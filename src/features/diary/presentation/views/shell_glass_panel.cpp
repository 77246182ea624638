#include "features/diary/presentation/views/shell_glass_panel.h"

#include "app/theme/diary_theme.h"
#include "app/theme/image_blur.h"
#include "app/theme/themed_shell_background.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr qreal backdropBlurSigma = 22;
constexpr qreal shadowBlurRadius = 24;
constexpr qreal shadowOffsetY = 12;

QPainterPath roundedPath(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

ShellGlassPanel::ShellGlassPanel(ThemedShellBackground* backdrop, qreal radius, bool bordered, QWidget* parent)
    : QWidget(parent)
    , m_backdrop(backdrop)
    , m_radius(radius)
    , m_bordered(bordered)
{
    if (backdrop) {
        connect(backdrop, &ThemedShellBackground::backdropChanged, this, qOverload<>(&QWidget::update));
    }
}

ShellGlassPanel::Key ShellGlassPanel::currentKey() const
{
    Key key;
    key.devicePixelRatio = devicePixelRatioF();
    if (m_backdrop) {
        key.place = QRect(mapTo(m_backdrop, QPoint(0, 0)), size());
        key.backdropSize = m_backdrop->size();
        key.preset = m_backdrop->preset();
    } else {
        key.place = QRect(QPoint(0, 0), size());
    }
    return key;
}

const QImage& ShellGlassPanel::frostedImage()
{
    const Key key = currentKey();
    if (m_frostedKey == key) {
        return m_frosted;
    }
    m_frostedKey = key;
    ++m_blurCount;

    // Everything is composed in device pixels and handed out with the pixel ratio set.
    const qreal ratio = key.devicePixelRatio;
    const DiaryTheme& theme = buildDiaryTheme(key.preset);
    const bool dark = theme.isDark();
    const QSize deviceSize(qCeil(width() * ratio), qCeil(height() * ratio));
    m_frosted = QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
    m_frosted.fill(Qt::transparent);
    m_frosted.setDevicePixelRatio(ratio);
    if (deviceSize.isEmpty()) {
        return m_frosted;
    }

    // What lies behind the panel, blurred with a margin of three deviations so that the edges
    // blur against their real surroundings.
    const QColor base = theme.cardColor.isValid() ? theme.cardColor : theme.scheme.surface;
    QImage frosted(deviceSize, QImage::Format_ARGB32_Premultiplied);
    frosted.fill(colorAt(base, 1.0)); // what shows where there is no backdrop
    const QImage backdrop = m_backdrop ? m_backdrop->backdrop() : QImage();
    if (!backdrop.isNull()) {
        const qreal sigma = backdropBlurSigma * ratio;
        const int margin = qCeil(3 * sigma);
        const QRect devicePlace(qFloor(key.place.x() * ratio), qFloor(key.place.y() * ratio), deviceSize.width(),
                                deviceSize.height());
        const QRect region = devicePlace.adjusted(-margin, -margin, margin, margin).intersected(backdrop.rect());
        if (!region.isEmpty()) {
            QImage behind = blurredImage(backdrop.copy(region), sigma);
            behind.setDevicePixelRatio(1);
            QPainter painter(&frosted);
            painter.drawImage(region.topLeft() - devicePlace.topLeft(), behind);
        }
    }

    // The tint: the card colour with a breath of the primary colour, its opacity fading along
    // the diagonal from the top-left to the bottom-right corner. Blended here per pixel rather
    // than painted as a gradient, which would band at these low opacities.
    const QColor tint = blendOver(colorAt(theme.scheme.primary, dark ? 0.06 : 0.018), base);
    const float startAlpha = dark ? 0.62f : 0.5f;
    const float endAlpha = dark ? 0.5f : 0.36f;
    const float tintChannels[3] = {static_cast<float>(tint.red()), static_cast<float>(tint.green()),
                                   static_cast<float>(tint.blue())};
    const float w = static_cast<float>(deviceSize.width());
    const float h = static_cast<float>(deviceSize.height());
    const float lengthSquared = w * w + h * h;
    for (int y = 0; y < deviceSize.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(frosted.scanLine(y));
        for (int x = 0; x < deviceSize.width(); ++x) {
            const float t = std::clamp((x * w + y * h) / lengthSquared, 0.0f, 1.0f);
            const float a = startAlpha + (endAlpha - startAlpha) * t;
            const QRgb below = line[x];
            auto mix = [a](float over, int under) {
                return std::clamp(static_cast<int>(over * a + under * (1.0f - a) + 0.5f), 0, 255);
            };
            line[x] = qRgb(mix(tintChannels[0], qRed(below)), mix(tintChannels[1], qGreen(below)),
                           mix(tintChannels[2], qBlue(below)));
        }
    }

    QPainter painter(&m_frosted);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(1 / ratio, 1 / ratio); // the image's pixel ratio scales the painter; draw in device pixels
    const QRectF area(0, 0, deviceSize.width(), deviceSize.height());
    const qreal radius = m_radius * ratio;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(frosted));
    painter.drawPath(roundedPath(area, radius));
    if (m_bordered) {
        // A hairline: one device pixel wide.
        painter.setPen(QPen(colorAt(theme.scheme.outlineVariant, dark ? 0.2 : 0.12), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedPath(area.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
    }
    return m_frosted;
}

void ShellGlassPanel::paintShadow(QPainter& painter)
{
    if (isHidden() || size().isEmpty()) {
        return;
    }
    const Key key = currentKey();
    const DiaryTheme& theme = buildDiaryTheme(key.preset);
    // A blur radius of 24 is a deviation of about 14.4; the shadow reaches three deviations out.
    const qreal sigma = shadowBlurRadius * 0.57735 + 0.5;
    const int margin = qCeil(3 * sigma);
    Key shadowKey = key;
    shadowKey.place.moveTo(0, 0); // the shadow depends on the size only
    if (m_shadowKey != shadowKey) {
        m_shadowKey = shadowKey;
        const QColor shadow = theme.scheme.shadow.isValid() ? theme.scheme.shadow : QColor(Qt::black);
        m_shadow = roundedShadowImage(size(), m_radius, colorAt(shadow, theme.isDark() ? 0.16 : 0.03), sigma, margin,
                                      key.devicePixelRatio);
    }
    painter.drawImage(QPointF(x() - margin, y() - margin + shadowOffsetY), m_shadow);
}

void ShellGlassPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), frostedImage());
}
