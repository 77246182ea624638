/*
 * Paints one media item (picture, video or audio) as a rounded tile, with overlays for videos, a
 * delete mark and a hover highlight. paintEvent drives the loading: it asks the thumbnail service
 * for a picture in the tile's current pixel size and draws what is there, and onThumbnailReady
 * repaints when the awaited one arrives. Hover runs through one animated value, m_highlight, from
 * 0 to 1, which scales and tints the drawing. highlightChanged reports its steps to the outside,
 * since the shadow lies beyond the tile and is drawn through paintShadow with a painter passed in.
 */
#include "features/diary/presentation/views/visual_media_tile.h"

#include "app/icons/material_icons.h"
#include "app/kit/kit_control_look.h"
#include "app/localization/app_strings.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "app/theme/image_blur.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/views/media_thumbnails.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <algorithm>

namespace {

bool compact(MediaTileDensity density)
{
    return density == MediaTileDensity::compact;
}

qreal lerp(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

QPainterPath roundedRect(const QRectF& box, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

/// The part of a picture that covers box with the box's aspect, from the middle: a picture of
/// an older size (the tile was resized and the new one is on its way) is drawn without
/// stretching.
QRectF coverSource(const QSize& picture, const QSizeF& box)
{
    if (box.isEmpty() || picture.isEmpty()) {
        return QRectF(QPointF(0, 0), picture);
    }
    // The larger ratio makes the picture fill the box in both directions; dividing the box by it
    // gives the part to cut out. For a 400 x 200 picture in a 100 x 100 box the ratios are 0.25
    // and 0.5, so the part is 200 x 200, starting at (100, 0).
    const qreal scale = std::max(box.width() / picture.width(), box.height() / picture.height());
    const QSizeF part(box.width() / scale, box.height() / scale);
    return QRectF(QPointF((picture.width() - part.width()) / 2, (picture.height() - part.height()) / 2), part);
}

// The shadow of the hover look: offset 8 down, a blur of 12 (compact) or 18 (regular).
constexpr qreal shadowOffsetY = 8;
constexpr qreal shadowAlpha = 0.22;

} // namespace

VisualMediaTile::VisualMediaTile(ProviderContainer& container, const DiaryMedia& media, VideoTimestampStyle style,
                                 MediaTileDensity density, bool enableHover, QWidget* parent)
    : QWidget(parent)
    , m_thumbnails(container.read(mediaThumbnailsProvider))
    , m_media(media)
    , m_style(style)
    , m_density(density)
    , m_enableHover(enableHover)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_hoverAnimation.setDuration(hoverMs);
    m_hoverAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_highlight = value.toReal();
        update();
        Q_EMIT highlightChanged();
    });
    // The signal can concern any path and size; onThumbnailReady keeps only what this tile waits
    // for.
    connect(m_thumbnails.get(), &MediaThumbnails::thumbnailReady, this, &VisualMediaTile::onThumbnailReady);
    setMedia(media);
    updateInteraction();
}

VisualMediaTile::~VisualMediaTile() = default;

void VisualMediaTile::setMedia(const DiaryMedia& media)
{
    // Compared before m_media is overwritten. With path and type unchanged the loaded picture
    // stays, so an update of the capture time or duration does not make the tile blink.
    const bool samePicture = media.path == m_media.path && media.type == m_media.type;
    m_media = media;
    if (!samePicture || objectName().isEmpty()) {
        setObjectName(mediaTypeName(media.type) + u"-media-tile-" + media.id);
    }
    // Clearing the requested size makes the next paint ask again, and the file check is repeated
    // for the new path.
    if (!samePicture) {
        m_picture = {};
        m_pictureSize = {};
        m_pictureFailed = false;
        m_videoExists.reset();
    }
    updateAccessibleName();
    update();
}

void VisualMediaTile::setOnTap(std::function<void()> action)
{
    m_onTap = std::move(action);
    updateInteraction();
}

void VisualMediaTile::setOnDelete(std::function<void()> action)
{
    m_onDelete = std::move(action);
    updateInteraction();
    update();
}

// Derives mouse, focus and cursor behaviour from the callbacks, so each setter of a callback has
// to call it. A tile with only a delete action takes focus and clicks but keeps the ordinary
// cursor.
void VisualMediaTile::updateInteraction()
{
    const bool actionable = m_onTap || m_onDelete;
    // A display-only tile lets the pointer through to the card below it; hover still needs the
    // enter and leave events.
    setAttribute(Qt::WA_TransparentForMouseEvents, !actionable && !m_enableHover);
    setAttribute(Qt::WA_Hover, m_enableHover);
    setFocusPolicy(actionable ? Qt::StrongFocus : Qt::NoFocus);
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
    if (!m_enableHover) {
        setHovered(false);
    }
}

void VisualMediaTile::updateAccessibleName()
{
    setAccessibleName(DiaryRecordStrings(locale()).mediaLabel(m_media, QFileInfo(m_media.path).fileName()));
}

qreal VisualMediaTile::defaultBorderRadius(MediaTileDensity density)
{
    return compact(density) ? 18 : 20;
}

qreal VisualMediaTile::overlayInset(MediaTileDensity density)
{
    return compact(density) ? 8 : 12;
}

qreal VisualMediaTile::deleteBoxExtent(MediaTileDensity density)
{
    return compact(density) ? 48 : 56;
}

qreal VisualMediaTile::deleteTapZoneExtent(MediaTileDensity density)
{
    return compact(density) ? 44 : 52;
}

QString VisualMediaTile::videoTimestampText() const
{
    if (m_media.type != MediaType::video || !m_media.capturedAt) {
        return {};
    }
    const AppStrings strings(locale());
    return m_style == VideoTimestampStyle::day ? strings.formatDay(*m_media.capturedAt)
                                               : strings.formatDateTime(*m_media.capturedAt);
}

QString VisualMediaTile::videoDurationText() const
{
    if (m_media.type != MediaType::video || !m_media.durationLabel) {
        return {};
    }
    return m_media.durationLabel->trimmed();
}

bool VisualMediaTile::isDeleteTapZone(const QPointF& position, const QSizeF& size) const
{
    if (!m_onDelete) {
        return false;
    }
    const qreal zone = deleteTapZoneExtent(m_density);
    // With compact density the zone is 44: on a tile 200 wide it covers x from 156 and y down to
    // 44. It is larger than the drawn mark, so a near miss still deletes.
    return position.x() >= size.width() - zone && position.y() <= zone;
}

QSize VisualMediaTile::thumbnailPixelSize() const
{
    const qreal ratio = devicePixelRatioF();
    // Device pixels keep the thumbnail sharp on scaled screens: 120 x 80 at a ratio of 1.5 asks
    // for 180 x 120.
    return QSize(qRound(width() * ratio), qRound(height() * ratio));
}

bool VisualMediaTile::videoFileExists() const
{
    // The answer is kept because painting a video asks more than once per frame, and the hover
    // animation paints many frames. setMedia drops it for another file, onThumbnailReady when an
    // awaited picture is reported.
    if (!m_videoExists) {
        m_videoExists = QFileInfo(m_media.path).isFile();
    }
    return *m_videoExists;
}

void VisualMediaTile::requestPicture()
{
    const QSize wanted = thumbnailPixelSize();
    // m_pictureSize is the size last asked for, not the size of m_picture. An equal size means the
    // request is already made or answered, so repeated paints do not ask again, and a failed size
    // is not retried at each paint.
    if (m_media.type == MediaType::audio || wanted.isEmpty() || wanted == m_pictureSize) {
        return;
    }
    m_pictureSize = wanted;
    const QImage picture = m_thumbnails->thumbnail(m_media, wanted);
    if (!picture.isNull()) {
        m_picture = picture;
        m_pictureFailed = false;
    } else if (m_thumbnails->hasFailed(m_media.path, wanted)) {
        m_picture = {};
        m_pictureFailed = true;
    }
    // Otherwise the picture of the older size (if any) stays until the new one arrives.
}

void VisualMediaTile::onThumbnailReady(const QString& path, QSize pixelSize)
{
    // A picture for another path, or for a size the tile has since stopped waiting for, is
    // ignored.
    if (path != m_media.path || pixelSize != m_pictureSize) {
        return;
    }
    m_videoExists.reset();
    // Without this, requestPicture would see its own last size and return at once. If the tile was
    // resized meanwhile, the call asks for the new size instead.
    m_pictureSize = {};
    requestPicture();
    update();
}

void VisualMediaTile::setHovered(bool hovered)
{
    hovered = hovered && m_enableHover;
    if (hovered == m_hovered) {
        return;
    }
    m_hovered = hovered;
    m_hoverAnimation.stop();
    // Starts from the present value, so turning back midway does not jump: leaving at 0.4 fades
    // from 0.4 to 0.
    m_hoverAnimation.setStartValue(m_highlight);
    m_hoverAnimation.setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnimation.start();
}

void VisualMediaTile::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void VisualMediaTile::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void VisualMediaTile::mousePressEvent(QMouseEvent* event)
{
    // Ignoring the event lets Qt pass it to the parent, so a tile that only hovers does not block
    // the card below. Any other button also clears m_pressed, so a right press during a left one
    // cancels the tap.
    if (event->button() != Qt::LeftButton || (!m_onTap && !m_onDelete)) {
        m_pressed = false;
        event->ignore();
        return;
    }
    m_pressed = true;
    event->accept();
}

void VisualMediaTile::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag is read and cleared in one step, before any action runs, because the tile may be
    // gone afterwards.
    const bool wasPressed = std::exchange(m_pressed, false);
    if (!wasPressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (!rect().contains(event->position().toPoint())) {
        return;
    }
    // Copies: an action may replace the tile's actions or delete the tile.
    if (isDeleteTapZone(event->position(), size())) {
        const std::function<void()> action = m_onDelete;
        action();
    } else if (m_onTap) {
        const std::function<void()> action = m_onTap;
        action();
    }
}

void VisualMediaTile::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Auto-repeat is left out so that holding a key acts once. The event is accepted before the
    // action, which may delete the tile.
    if (!event->isAutoRepeat() && m_onTap && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        const std::function<void()> action = m_onTap;
        event->accept();
        action();
        return;
    }
    if (!event->isAutoRepeat() && m_onDelete && key == Qt::Key_Delete) {
        const std::function<void()> action = m_onDelete;
        event->accept();
        action();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VisualMediaTile::focusInEvent(QFocusEvent* event)
{
    // The ring is for keyboard users: a mouse click also gives focus, but leaves this false.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QWidget::focusInEvent(event);
    update();
}

void VisualMediaTile::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        updateAccessibleName();
        update();
    } else if (isKitThemeChange(event->type())) {
        update();
    }
}

void VisualMediaTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The picture for the new size is asked for at the next paint: only tiles on screen ask.
    update();
}

QFont VisualMediaTile::overlayFont() const
{
    const DiaryTheme& theme = appliedDiaryTheme();
    DiaryTextStyle style = theme.text.labelMedium.withWeight(600);
    if (compact(m_density)) {
        // The small label style: one pixel below the medium one.
        style.pixelSize = std::max(1, style.pixelSize - 1);
    }
    return style.font(font());
}

void VisualMediaTile::drawOverlayText(QPainter& painter, const QRectF& area, const QString& text,
                                      Qt::Alignment alignment) const
{
    if (area.width() <= 0 || text.isEmpty()) {
        return;
    }
    const QFont textFont = overlayFont();
    const QString shown = QFontMetricsF(textFont).elidedText(text, Qt::ElideRight, area.width());
    painter.setFont(textFont);
    // A soft dark shadow keeps white text readable on bright pictures.
    painter.setPen(colorAt(Qt::black, 0.18));
    painter.drawText(area.translated(0, 1.5), alignment | Qt::TextSingleLine, shown);
    painter.setPen(colorAt(Qt::black, 0.32));
    painter.drawText(area.translated(0, 0.75), alignment | Qt::TextSingleLine, shown);
    painter.setPen(Qt::white);
    painter.drawText(area, alignment | Qt::TextSingleLine, shown);
}

// Goes through the cases by priority: audio, a video whose file is missing, a loaded picture, then
// what to show without one. The missing file comes before the picture, so a video known to be gone
// shows the crossed-out camera even if its frame is still loaded.
void VisualMediaTile::paintBackground(QPainter& painter, const QRectF& box) const
{
    const DiaryTheme& theme = appliedDiaryTheme();
    const QColor neutral = theme.scheme.surfaceContainerHighest;
    const QColor iconColor = theme.scheme.onSurfaceVariant;
    const bool small = compact(m_density);
    auto drawIcon = [&](const QString& name, int size) {
        const QPixmap icon = materialIcon(name, iconColor, size, this);
        painter.drawPixmap(QPointF(box.center().x() - size / 2.0, box.center().y() - size / 2.0), icon);
    };

    if (m_media.type == MediaType::audio) {
        painter.fillRect(box, neutral);
        drawIcon(QStringLiteral("mic"), small ? 30 : 36);
        return;
    }
    if (m_media.type == MediaType::video && !videoFileExists()) {
        painter.fillRect(box, neutral);
        drawIcon(QStringLiteral("videocam_off"), small ? 30 : 36);
        return;
    }
    if (!m_picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, m_picture, coverSource(m_picture.size(), box.size()));
        return;
    }
    if (m_media.type == MediaType::video) {
        // A video's picture is a frame of it: black while it comes, and black when the video
        // cannot be read, as its player shows it.
        painter.fillRect(box, Qt::black);
        return;
    }
    painter.fillRect(box, neutral);
    if (m_pictureFailed) {
        drawIcon(QStringLiteral("broken_image"), small ? 32 : 36);
    }
}

void VisualMediaTile::paintVideoOverlay(QPainter& painter, const QRectF& box) const
{
    const qreal inset = overlayInset(m_density);
    const QFont textFont = overlayFont();
    const qreal lineHeight = QFontMetricsF(textFont).height();

    const QString stamp = videoTimestampText();
    if (!stamp.isEmpty()) {
        const qreal right = m_onDelete ? stampRightInsetBesideDelete : inset;
        drawOverlayText(painter, QRectF(box.left() + inset, box.top() + inset, box.width() - inset - right, lineHeight),
                        stamp, Qt::AlignLeft | Qt::AlignVCenter);
    }
    const QString duration = videoDurationText();
    if (!duration.isEmpty()) {
        drawOverlayText(
            painter, QRectF(box.left() + inset, box.bottom() - inset - lineHeight, box.width() - 2 * inset, lineHeight),
            duration, Qt::AlignLeft | Qt::AlignVCenter);
    }

    // The play badge: a dark translucent circle with a play arrow (compact) or a filled play
    // circle (regular), growing a little while highlighted. A video whose file is gone has
    // nothing to play, and its crossed-out camera would hide under the badge.
    if (!videoFileExists()) {
        return;
    }
    const bool small = compact(m_density);
    const int iconSize = small ? 28 : 58;
    // 44 for compact (28 + 16), 66 for regular (58 + 8). At full highlight the scale of 1.08
    // brings them to about 47.5 and 71.3.
    const qreal diameter = iconSize + (small ? 16 : 8);
    const qreal grow = lerp(1.0, 1.08, m_highlight);
    painter.save();
    painter.translate(box.center());
    painter.scale(grow, grow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorAt(Qt::black, lerp(0.18, 0.28, m_highlight)));
    painter.drawEllipse(QPointF(0, 0), diameter / 2, diameter / 2);
    const QPixmap icon =
        materialIcon(small ? QStringLiteral("play_arrow") : QStringLiteral("play_circle"), Qt::white, iconSize, this);
    painter.drawPixmap(QPointF(-iconSize / 2.0, -iconSize / 2.0), icon);
    painter.restore();
}

void VisualMediaTile::paintDeleteBox(QPainter& painter, const QRectF& box) const
{
    // The close mark sits in the top-right corner of the delete square (inset by the overlay
    // inset), inside the zone where a tap deletes.
    const bool small = compact(m_density);
    const qreal inset = overlayInset(m_density);
    const int iconSize = small ? 18 : 20;
    // Compact: 18 + 12 = 30, so the mark lies 8 to 38 from the right and top edges, within the tap
    // zone of 44. Regular: 20 + 14 = 34, so 12 to 46, within 52.
    const qreal extent = iconSize + (small ? 12 : 14);
    const QRectF mark(box.right() - inset - extent, box.top() + inset, extent, extent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorAt(Qt::black, 0.42));
    painter.drawRoundedRect(mark, 16, 16);
    painter.drawPixmap(QPointF(mark.center().x() - iconSize / 2.0, mark.center().y() - iconSize / 2.0),
                       materialIcon(QStringLiteral("close"), Qt::white, iconSize, this));
}

void VisualMediaTile::paintEvent(QPaintEvent*)
{
    requestPicture();

    const DiaryTheme& theme = appliedDiaryTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const qreal radius = defaultBorderRadius(m_density);

    // The highlighted tile grows to 101 %, around its centre.
    const qreal scale = lerp(1.0, 1.01, m_highlight);
    if (scale != 1.0) {
        painter.translate(box.center());
        painter.scale(scale, scale);
        painter.translate(-box.center());
    }

    const QPainterPath shape = roundedRect(box, radius);
    // The clip holds for picture, shade and overlays only. The border and focus ring follow after
    // restore, unclipped, but the hover scale set before this save still applies to them.
    painter.save();
    painter.setClipPath(shape);
    paintBackground(painter, box);

    // The shade goes over the picture but under the overlays, so white text and icons keep their
    // full brightness.
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, colorAt(Qt::black, lerp(0.08, 0.18, m_highlight)));
    shade.setColorAt(1, colorAt(Qt::black, lerp(0.22, 0.36, m_highlight)));
    painter.fillRect(box, shade);

    if (m_media.type == MediaType::video) {
        paintVideoOverlay(painter, box);
    }
    if (m_onDelete) {
        paintDeleteBox(painter, box);
    }
    painter.restore();

    if (m_highlight > 0) {
        painter.setPen(QPen(colorAt(theme.scheme.primary, 0.45 * m_highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Half the pen width of 1.5 is taken off each side, so the whole stroke lies inside the
        // box; the radius shrinks by the same amount to keep the curves parallel.
        painter.drawPath(roundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), radius - 0.75));
    }
    if (hasFocus() && m_keyboardFocus) {
        drawKitFocusRing(painter, box, radius, theme.scheme.primary);
    }
}

// The painter has to use the coordinates of the tile's parent, as x() and y() place the image; the
// shadow reaches past the tile's own rectangle. A tile at rest casts none.
void VisualMediaTile::paintShadow(QPainter& painter) const
{
    if (m_highlight <= 0 || isHidden() || size().isEmpty()) {
        return;
    }
    const qreal blur = compact(m_density) ? 12 : 18;
    const qreal sigma = blur * 0.57735 + 0.5;
    // Three sigmas hold nearly all of a Gaussian blur. Compact: 12 * 0.57735 + 0.5 = 7.43, margin
    // 23; regular: 10.89, margin 33.
    const int margin = qCeil(3 * sigma);
    const qreal ratio = devicePixelRatioF();
    // Made once per size at full strength and drawn at the highlight's opacity, so that the
    // animation does not blur anew at every frame.
    static thread_local QImage cached;
    static thread_local QSizeF cachedFor;
    static thread_local qreal cachedRatio = 0;
    static thread_local qreal cachedBlur = 0;
    // One image per thread serves all tiles, and a tile with another size, ratio or blur replaces
    // it. The corner radius is not compared because it follows from the density, as the blur does:
    // a blur of 12 goes with a radius of 18, a blur of 18 with 20.
    if (cached.isNull() || cachedFor != QSizeF(size()) || cachedRatio != ratio || cachedBlur != blur) {
        cached = roundedShadowImage(size(), defaultBorderRadius(m_density), colorAt(Qt::black, shadowAlpha), sigma,
                                    margin, ratio);
        cachedFor = size();
        cachedRatio = ratio;
        cachedBlur = blur;
    }
    painter.save();
    painter.setOpacity(painter.opacity() * m_highlight);
    // The image is larger than the tile by the margin on each side, hence the shift back, and then
    // 8 down.
    painter.drawImage(QPointF(x() - margin, y() - margin + shadowOffsetY), cached);
    painter.restore();
}
