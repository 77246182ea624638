#include "app/app_icon.h"

#include "app/app_icon_image.h"
#include "app/icons/material_icons.h"
#include "core/state/future_utils.h"

#include <QCache>
#include <QCoreApplication>
#include <QFont>
#include <QFuture>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {

/// Decoded badge pictures by selection key and device size. Small, so a few dozen are kept.
QCache<QString, QImage>& imageCache()
{
    static QCache<QString, QImage> cache(48);
    return cache;
}

/// The icon file scaled to cover a square of the given device size; null when it cannot be read.
QImage readBadgeImage(const QString& path, int deviceSize)
{
    QImage image(path);
    if (image.isNull()) {
        return {};
    }
    image = image.scaled(deviceSize, deviceSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect square((image.width() - deviceSize) / 2, (image.height() - deviceSize) / 2, deviceSize, deviceSize);
    return image.copy(square);
}

/// A Material glyph of side fraction × size, centred.
void drawGlyph(QPainter& painter, const QString& name, const QColor& colour, qreal size, qreal fraction, qreal ratio)
{
    const int side = qRound(size * fraction);
    const QPixmap glyph = materialIcon(name, colour, side, ratio);
    painter.drawPixmap(QPointF((size - side) / 2.0, (size - side) / 2.0), glyph);
}

/// The box inset by fraction × size from every edge of the square.
QRectF insetBox(qreal size, qreal fraction)
{
    const qreal inset = fraction * size;
    return QRectF(inset, inset, size - 2 * inset, size - 2 * inset);
}

/// A thin outline of the box; the pen sits on the box's edge, as a stroked shape does.
void strokeFrame(QPainter& painter, const QRectF& box, qreal radius, const QColor& colour)
{
    painter.setPen(QPen(colour, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, radius, radius);
}

QColor withAlpha(QRgb rgb, qreal alpha)
{
    QColor colour = QColor::fromRgb(rgb);
    colour.setAlphaF(float(alpha));
    return colour;
}

/// The layers of each preset above its gradient, back to front; lengths are fractions of s.
void drawPresetLayers(QPainter& painter, AppIconPreset preset, qreal s, qreal ratio)
{
    switch (preset) {
    case AppIconPreset::orbital: {
        painter.setPen(QPen(withAlpha(0xFFFFFFFF, 0.58), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(insetBox(s, 0.18));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(s - 0.14 * s - 0.12 * s, 0.22 * s, 0.12 * s, 0.12 * s));
        drawGlyph(painter, QStringLiteral("auto_stories"), Qt::white, s, 0.48, ratio);
        break;
    }
    case AppIconPreset::sunrise: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(0xFFFFFFFF, 0.62));
        const QRectF bar(0.18 * s, s - 0.2 * s - 0.08 * s, s - 0.36 * s, 0.08 * s);
        painter.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
        const QRectF box(0.27 * s, s - 0.24 * s - 0.28 * s, s - 0.54 * s, 0.28 * s);
        const qreal diameter = std::min(box.width(), box.height());
        QRectF disc(0, 0, diameter, diameter);
        disc.moveCenter(box.center());
        painter.setBrush(QColor::fromRgb(0xFFFFF7EA));
        painter.drawEllipse(disc);
        drawGlyph(painter, QStringLiteral("edit_note"), QColor::fromRgb(0xFF8E451A), s, 0.46, ratio);
        break;
    }
    case AppIconPreset::neonPulse: {
        strokeFrame(painter, insetBox(s, 0.18), 0.18 * s, withAlpha(0xFF00F6FF, 0.68));
        painter.setPen(Qt::NoPen);
        painter.fillRect(QRectF(0.16 * s, 0.16 * s, 0.18 * s, 0.06 * s), QColor::fromRgb(0xFFFF47A6));
        drawGlyph(painter, QStringLiteral("bolt"), QColor::fromRgb(0xFF00F6FF), s, 0.48, ratio);
        break;
    }
    case AppIconPreset::terminalCore: {
        strokeFrame(painter, insetBox(s, 0.16), 0.14 * s, withAlpha(0xFF5CFF6A, 0.56));
        QFont font = painter.font();
        font.setPixelSize(std::max(1, qRound(0.26 * s)));
        font.setWeight(QFont::ExtraBold);
        painter.setFont(font);
        painter.setPen(QColor::fromRgb(0xFF5CFF6A));
        painter.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral(">_"));
        break;
    }
    case AppIconPreset::navigator: {
        strokeFrame(painter, insetBox(s, 0.16), 0.2 * s, withAlpha(0xFF4A63FF, 0.38));
        drawGlyph(painter, QStringLiteral("explore"), QColor::fromRgb(0xFF315CFF), s, 0.46, ratio);
        break;
    }
    }
}

} // namespace

QImage AppIconBadge::presetSquare(AppIconPreset preset, int size, qreal devicePixelRatio)
{
    static QHash<QString, QImage> drawn;
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QString key =
        QString::number(static_cast<int>(preset)) + u'#' + QString::number(size) + u'#' + QString::number(ratio);
    if (const auto it = drawn.constFind(key); it != drawn.constEnd()) {
        return *it;
    }
    const int deviceSize = std::max(1, qRound(size * ratio));
    // The gradient is filled pixel by pixel as in the window icon, so both show the same colours.
    QImage image =
        appIconImage::renderPresetGradient(preset, deviceSize).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawPresetLayers(painter, preset, deviceSize / ratio, ratio);
    }
    drawn.insert(key, image);
    return image;
}

AppIconBadge::AppIconBadge(int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setObjectName(QStringLiteral("app-icon-badge"));
    setFixedSize(size, size);
}

void AppIconBadge::setSelection(const AppIconSelection& selection)
{
    if (selection == m_selection && !m_imageKey.isEmpty()) {
        return;
    }
    m_selection = selection;
    load();
    update();
}

QString AppIconBadge::imageKey() const
{
    const int deviceSize = qRound(m_size * devicePixelRatioF());
    return m_selection.cacheKey() + u'#' + QString::number(deviceSize);
}

void AppIconBadge::load()
{
    // Only a custom icon is a picture; a preset is drawn at the badge's size.
    const QString path = m_selection.isCustom() ? m_selection.customImagePath.value_or(QString()).trimmed() : QString();
    const QString key = imageKey();
    m_imageKey = key;
    const quint64 generation = ++m_loadGeneration;
    if (path.isEmpty()) {
        m_image = {};
        return;
    }
    if (const QImage* cached = imageCache().object(key)) {
        m_image = *cached;
        return;
    }
    // Reading a file is kept off the UI thread; the previous picture stays until this one is in.
    const int deviceSize = qRound(m_size * devicePixelRatioF());
    continueOn(this, QtConcurrent::run([path, deviceSize] { return readBadgeImage(path, deviceSize); }),
               [this, key, generation](QFuture<QImage> done) {
                   const QImage image = takeResult(done);
                   if (!image.isNull()) {
                       imageCache().insert(key, new QImage(image));
                   }
                   if (generation != m_loadGeneration) {
                       return;
                   }
                   m_image = image;
                   update();
               });
}

void AppIconBadge::paintEvent(QPaintEvent*)
{
    if (m_selection.isCustom() && imageKey() != m_imageKey) {
        // Moved to a screen with another pixel ratio: load at the new size.
        load();
    }
    const QImage image = m_image.isNull() ? presetSquare(m_selection.preset, m_size, devicePixelRatioF()) : m_image;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    const qreal radius = 0.28 * m_size;
    clip.addRoundedRect(QRectF(0, 0, m_size, m_size), radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(0, 0, m_size, m_size), image);
}
