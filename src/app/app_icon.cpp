#include "app/app_icon.h"

#include "app/app_icon_image.h"
#include "core/state/future_utils.h"

#include <QCache>
#include <QCoreApplication>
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

/// A preset's drawing at the given device size, drawn once per preset and size.
QImage presetImage(AppIconPreset preset, int deviceSize)
{
    static QHash<QString, QImage> drawn;
    const QString key = QString::number(static_cast<int>(preset)) + u'#' + QString::number(deviceSize);
    auto it = drawn.find(key);
    if (it == drawn.end()) {
        it = drawn.insert(key, appIconImage::renderPresetImage(preset).scaled(
                                   deviceSize, deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return *it;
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

} // namespace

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
    const QString path = m_selection.iconFilePath.trimmed();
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
    const int deviceSize = qRound(m_size * devicePixelRatioF());
    if (!m_selection.iconFilePath.trimmed().isEmpty() && imageKey() != m_imageKey) {
        // Moved to a screen with another pixel ratio: load at the new size.
        load();
    }
    const QImage image = m_image.isNull() ? presetImage(m_selection.preset, deviceSize) : m_image;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    const qreal radius = 0.28 * m_size;
    clip.addRoundedRect(QRectF(0, 0, m_size, m_size), radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(0, 0, m_size, m_size), image);
}
