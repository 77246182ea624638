/*
 * Shows short messages as a toast card over a window, one at a time for the whole application.
 * showAppSnackBar() removes the toast on screen, makes a new KitToastOverlay as a child of the
 * window and starts it. From then on one animation covers the entire life: each step turns the
 * elapsed time into opacity and slide, moves the widget, renders and blurs what lies behind it if
 * its place changed, and repaints. The end of the animation and an early removal meet in finish(),
 * which clears the shared pointer, announces the removal and schedules deletion.
 */
#include "app/themed_snackbar.h"

#include "app/icons/material_icons.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "app/theme/image_blur.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

/// The kit's one piece of global state: the toast on screen, shared by every screen.
QPointer<KitToastOverlay> s_currentToast;

constexpr QChar ellipsis(0x2026);
constexpr int cardPaddingHorizontal = 14;
constexpr int cardPaddingVertical = 12;
constexpr qreal cardRadius = 22;
constexpr int bubblePadding = 10;
constexpr int bubbleIconSize = 18;
// 18 + 2 * 10 = 38, which is also the least height of the card's content.
constexpr int bubbleSize = bubbleIconSize + 2 * bubblePadding;
constexpr qreal bubbleRadius = 14;
constexpr int bubbleSpacing = 12;
// With these two values shadowMargins comes to 18 left, 18 - 12 = 6 above, 18 right and 18 + 12 =
// 30 below.
constexpr int shadowBlur = 18;
constexpr int shadowOffset = 12;
/// The frosted backdrop: what lies behind the card, blurred as behind the shell's glass panels.
constexpr qreal backdropBlurSigma = 22;
/// Room around the card for its shadow, which falls 12 below it and spreads 18 around.
constexpr QMargins shadowMargins(shadowBlur, shadowBlur - shadowOffset, shadowBlur, shadowBlur + shadowOffset);

QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// Fast at first, then slowing: progress 0.5 gives 1 - 0.125 = 0.875. The clamp holds the result at
// 1 once a transition is over, which keeps the toast at rest.
qreal easeOutCubic(qreal progress)
{
    const qreal rest = 1.0 - std::clamp<qreal>(progress, 0, 1);
    return 1.0 - rest * rest * rest;
}

/// The text broken into lines of at most width: at line breaks of its own, then between words
/// (or anywhere in a word longer than a line).
QStringList wrapLines(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    for (QString paragraph : text.split(u'\n')) {
        // Splitting at \n leaves the \r of a \r\n line end behind.
        if (paragraph.endsWith(u'\r')) {
            paragraph.chop(1);
        }
        // A blank line is kept and counts towards the line limit.
        if (paragraph.isEmpty()) {
            lines.append(QString());
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // In a very narrow window the width can be negative (see relayout()); at least 1 keeps
            // the layout valid.
            line.setLineWidth(std::max(1, width));
            QString part = paragraph.mid(line.textStart(), line.textLength());
            // The space at which a line was broken belongs to that line; it is dropped here so
            // that it neither takes up width nor stands before an ellipsis.
            while (!part.isEmpty() && part.back().isSpace()) {
                part.chop(1);
            }
            lines.append(part);
        }
        layout.endLayout();
    }
    return lines;
}

/// The first maxLines lines; when there are more, the last one kept ends in an ellipsis.
QStringList limitLines(QStringList lines, int maxLines, const QFontMetrics& metrics, int width)
{
    if (lines.size() <= maxLines) {
        return lines;
    }
    lines = lines.mid(0, maxLines);
    // Elided to the width less one ellipsis, so there is room to append one when the line fits and
    // elidedText() adds none. A line that was shortened already ends in an ellipsis and gets no
    // second one.
    QString last = metrics.elidedText(lines.back(), Qt::ElideRight, width - metrics.horizontalAdvance(ellipsis));
    if (!last.endsWith(ellipsis)) {
        last += ellipsis;
    }
    lines.back() = last;
    return lines;
}

} // namespace

const SnackBarPalette& snackBarPalette(DiaryThemePreset preset)
{
    // Indexed by the preset's value, so the entries must stay in the order of DiaryThemePreset.
    // Within an entry the order is that of the SnackBarPalette fields: gradient start, gradient
    // end, surface, border, text, shadow.
    static const std::array<SnackBarPalette, 9> palettes = {{
        // daylight
        {argb(0xFFFFFBF6), argb(0xFFF2FBFB), argb(0xFFF8FEFE), argb(0xFF8CBEC1), argb(0xFF24464B), argb(0x1F28666E)},
        // girlPink
        {argb(0xFFFFFCFE), argb(0xFFFFEAF4), argb(0xFFFFF7FB), argb(0xFFE2A7C4), argb(0xFF4C233A), argb(0x1FD46BA7)},
        // barbieShockPink
        {argb(0xFFFF3FA4), argb(0xFFFF7BC4), argb(0xFFFF5CB4), argb(0x66FFFFFF), argb(0xFFFFFFFF), argb(0x33FF1493)},
        // kidPink
        {argb(0xFFFFFDF6), argb(0xFFFFEDF7), argb(0xFFFFFBF1), argb(0xFFF3C4D7), argb(0xFF5A3346), argb(0x1FFF7DB8)},
        // happyBoy
        {argb(0xFFF7FCFF), argb(0xFFE7F4FF), argb(0xFFF5FBFF), argb(0xFFBDD8F3), argb(0xFF173B57), argb(0x1F2395FF)},
        // night
        {argb(0xFF1B2433), argb(0xFF101826), argb(0xFF182131), argb(0xFF35506F), argb(0xFFEAF1FF), argb(0x33000000)},
        // cyberpunk
        {argb(0xFF160A24), argb(0xFF241038), argb(0xFF180C2C), argb(0x66FF47A6), argb(0xFFF8EDFF), argb(0x33000000)},
        // hacker
        {argb(0xFF081008), argb(0xFF041004), argb(0xFF0A120A), argb(0xFF245C2A), argb(0xFFB9FFB3), argb(0x33000000)},
        // spaceLines
        {argb(0xFFFDFEFF), argb(0xFFF1F6FF), argb(0xFFF8FBFF), argb(0xFFC8D4E8), argb(0xFF142033), argb(0x1F4A63FF)},
    }};
    return palettes[static_cast<std::size_t>(preset)];
}

QColor snackBarToneColor(const DiaryTheme& theme, AppSnackBarTone tone)
{
    switch (tone) {
    case AppSnackBarTone::success:
        return theme.scheme.primary;
    case AppSnackBarTone::warning:
        return theme.isDark() ? argb(0xFFFFC857) : argb(0xFFC97A00);
    case AppSnackBarTone::error:
        // Error leaves the switch and shares the final return with values outside the enum;
        // snackBarToneIcon() does the same.
        break;
    }
    return theme.scheme.error;
}

QString snackBarToneIcon(AppSnackBarTone tone)
{
    switch (tone) {
    case AppSnackBarTone::success:
        return QStringLiteral("check_circle");
    case AppSnackBarTone::warning:
        return QStringLiteral("warning");
    case AppSnackBarTone::error:
        break;
    }
    return QStringLiteral("cancel");
}

// Works on 8-bit channels, rounded to the nearest step: alpha 102 towards 255 at t = 0.32 gives
// 150.96, so 151. A t outside 0 to 1 extrapolates, and the clamp keeps each channel within 0 to
// 255.
QColor lerpColor(const QColor& a, const QColor& b, qreal t)
{
    const QRgb from = a.rgba();
    const QRgb to = b.rgba();
    auto channel = [t](int x, int y) {
        return std::clamp(static_cast<int>(std::lround(x + (y - x) * t)), 0, 255);
    };
    return QColor(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)), channel(qBlue(from), qBlue(to)),
                  channel(qAlpha(from), qAlpha(to)));
}

KitToastAppearance kitToastAppearanceAt(int elapsedMs)
{
    constexpr int life = KitToastOverlay::lifeMs;
    constexpr int transition = KitToastOverlay::transitionMs;
    // Must be tested first, because the exit branch below would treat any later time as a finished
    // transition that is not yet removed.
    if (elapsedMs >= life + transition) {
        return {0, -KitToastOverlay::slideDistance, true};
    }
    // shown runs from 0 to 1 on entry and back to 0 on exit. At 110 ms it is 0.875, which gives
    // slide -0.12 * 0.125 = -0.015; at 3110 ms it is 0.125, which gives slide -0.105. Times below
    // 0 count as 0.
    const qreal shown = elapsedMs >= life ? 1.0 - easeOutCubic(qreal(elapsedMs - life) / transition)
                                          : easeOutCubic(qreal(std::max(0, elapsedMs)) / transition);
    return {shown, -KitToastOverlay::slideDistance * (1.0 - shown), false};
}

// m_palette is initialised from m_preset, so m_preset must stay declared before it in the class.
KitToastOverlay::KitToastOverlay(const QString& message, AppSnackBarTone tone, QWidget* window)
    : QWidget(window)
    , m_message(message)
    , m_tone(tone)
    , m_preset(appliedThemePreset())
    , m_palette(snackBarPalette(m_preset))
    , m_window(window)
{
    setObjectName(QStringLiteral("app-snack-bar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(message);
    hide();

    // Read once, not followed: a preset change while it shows leaves it as it is.
    const DiaryTheme& theme = appliedDiaryTheme();
    m_toneColor = snackBarToneColor(theme, tone);
    m_messageFont = theme.text.bodyMedium.withWeight(600).font(font());

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(shadowBlur);
    shadow->setOffset(0, shadowOffset);
    shadow->setColor(m_palette.shadow);
    setGraphicsEffect(shadow);

    // The value runs linearly from 0 to 3220 in as many milliseconds, so it changes as time passes
    // and valueChanged keeps firing, even at rest. applyAppearance() ignores the value and reads
    // currentTime().
    const int total = lifeMs + transitionMs;
    m_life.setStartValue(0);
    m_life.setEndValue(total);
    m_life.setDuration(total);
    connect(&m_life, &QVariantAnimation::valueChanged, this, &KitToastOverlay::applyAppearance);
    connect(&m_life, &QAbstractAnimation::finished, this, &KitToastOverlay::finish);

    if (window) {
        window->installEventFilter(this);
    }
    m_appearance = kitToastAppearanceAt(0);
    // Needs the font set above for wrapping. It also places the hidden widget, so the geometry is
    // ready before start().
    relayout();
}

void KitToastOverlay::start()
{
    // A toast lives once: after finish() it cannot be started again, and a second call while it
    // runs changes nothing.
    if (m_finished || m_life.state() == QAbstractAnimation::Running) {
        return;
    }
    raise();
    // Must come before captureBackdrop(), which returns at once while the toast is hidden.
    show();
    captureBackdrop();
    m_life.start();
}

void KitToastOverlay::removeNow()
{
    // Stopping an animation before its end does not emit finished(), so finish() is called
    // directly.
    m_life.stop();
    finish();
}

int KitToastOverlay::elapsed() const
{
    return m_life.currentTime();
}

// Undoes the marginsAdded() of applyAppearance(); the widget is larger than the card by the room
// for the shadow.
QRect KitToastOverlay::cardGeometry() const
{
    return geometry().marginsRemoved(shadowMargins);
}

void KitToastOverlay::paintEvent(QPaintEvent*)
{
    // Rendering the window in captureBackdrop() also calls this method, as the toast is one of its
    // children. Drawing nothing then leaves the area behind the card visible to the capture.
    if (m_capturing) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_appearance.opacity);

    const QRectF card = QRectF(rect().marginsRemoved(shadowMargins));
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setColorAt(0, m_palette.gradientStart);
    gradient.setColorAt(1, m_palette.gradientEnd);
    QPainterPath shape;
    // The pen is 1 wide and centred on the path. Half a pixel inwards it covers whole pixels: with
    // the card's left edge at 18, the line runs at 18.5 and fills 18 to 19.
    shape.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
    if (!m_backdrop.isNull()) {
        // The card lies on the blurred backdrop; both fade together.
        painter.save();
        painter.setClipPath(shape);
        // Both positions are in window coordinates, so their difference is the place within this
        // widget. Away from the window's sides the x offset is 18 - 66 = -48, and the clip cuts
        // the surplus off.
        painter.drawImage(QPointF(m_backdropGeometry.topLeft() - geometry().topLeft()), m_backdrop);
        painter.restore();
    }
    painter.fillPath(shape, gradient);
    painter.setPen(QPen(lerpColor(m_palette.border, m_toneColor, 0.32), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    const QRectF bubble(card.left() + cardPaddingHorizontal, card.center().y() - bubbleSize / 2.0, bubbleSize,
                        bubbleSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(lerpColor(m_palette.surface, m_toneColor, 0.2));
    painter.drawRoundedRect(bubble, bubbleRadius, bubbleRadius);
    painter.drawPixmap(bubble.topLeft() + QPointF(bubblePadding, bubblePadding),
                       materialIcon(snackBarToneIcon(m_tone), m_toneColor, bubbleIconSize, this));

    const QFontMetricsF metrics(m_messageFont);
    // Relies on a font sized in pixels; pixelSize() returns -1 for one sized in points. relayout()
    // uses the same product for the card's height, so the two must change together.
    const qreal linePixels = m_messageFont.pixelSize() * lineHeight;
    const qreal textLeft = bubble.right() + bubbleSpacing;
    const qreal textWidth = card.right() - cardPaddingHorizontal - textLeft;
    qreal lineTop = card.center().y() - m_lines.size() * linePixels / 2.0;
    painter.setFont(m_messageFont);
    painter.setPen(m_palette.text);
    for (const QString& line : m_lines) {
        // Centres the font's own height within the taller line box, then goes down by the ascent
        // to the baseline that drawText() expects.
        const qreal baseline = lineTop + (linePixels - metrics.height()) / 2.0 + metrics.ascent();
        painter.save();
        painter.setClipRect(QRectF(textLeft, lineTop, textWidth, linePixels));
        painter.drawText(QPointF(textLeft, baseline), line);
        painter.restore();
        lineTop += linePixels;
    }
}

bool KitToastOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize) {
            relayout();
        } else if ((event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) &&
                   static_cast<QChildEvent*>(event)->child() != this) {
            // Whatever the window gains later still lies below the toast.
            raise();
        }
    }
    // The base class does not consume the event, so the window still handles it.
    return QWidget::eventFilter(watched, event);
}

void KitToastOverlay::relayout()
{
    if (!m_window) {
        return;
    }
    const int available = m_window->width() - 2 * sideSpacing;
    const int cardWidth = std::max(0, std::min(maxCardWidth, available));
    // Must equal the textWidth in paintEvent(), or lines would be cut off there. A window 1000
    // wide gives a card of 460 and 460 - 28 - 38 - 12 = 382 for the text; one 80 wide gives a card
    // of 48 and -30, which wrapLines() copes with.
    const int textWidth = cardWidth - 2 * cardPaddingHorizontal - bubbleSize - bubbleSpacing;
    const QFontMetrics metrics(m_messageFont);
    m_lines = limitLines(wrapLines(m_message, m_messageFont, textWidth), maxLines, metrics, textWidth);
    const int textHeight = static_cast<int>(std::ceil(m_lines.size() * m_messageFont.pixelSize() * lineHeight));
    // With a 14-pixel font, one line needs 19 and the bubble's 38 decides: 24 + 38 = 62. Three
    // lines need 56, so the card is 80 high.
    const int cardHeight = 2 * cardPaddingVertical + std::max(bubbleSize, textHeight);
    m_restingCard = QRect((m_window->width() - cardWidth) / 2, topSpacing, cardWidth, cardHeight);
    // Places the card from the new resting rectangle at the current point of its life, so a resize
    // during a transition does not restart it.
    applyAppearance();
}

void KitToastOverlay::applyAppearance()
{
    if (m_finished) {
        return;
    }
    m_appearance = kitToastAppearanceAt(m_life.currentTime());
    // The slide is a fraction of the card's height: a card of 62 starts at -0.12 * 62 = -7.44,
    // rounded to 7 pixels above its resting place.
    const int slide = static_cast<int>(std::lround(m_appearance.slide * m_restingCard.height()));
    // Has to precede captureBackdrop(), which takes its area from the current geometry.
    setGeometry(m_restingCard.translated(0, slide).marginsAdded(shadowMargins));
    captureBackdrop();
    update();
}

void KitToastOverlay::captureBackdrop()
{
    if (!m_window || !isVisible()) {
        return;
    }
    // The card's place with a margin of three deviations, so that its edges blur against what
    // really surrounds them.
    const int margin = qCeil(3 * backdropBlurSigma);
    const QRect area = cardGeometry().adjusted(-margin, -margin, margin, margin).intersected(m_window->rect());
    // Rendering and blurring run again when the area moves or changes size, not on each animation
    // step. At rest the image is therefore kept, even if the content behind the card changes.
    if (area.isEmpty() || area == m_backdropGeometry) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    QImage behind(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    behind.setDevicePixelRatio(ratio);
    behind.fill(Qt::transparent);
    m_capturing = true;
    // The top left of area lands at the image's origin, which is why m_backdropGeometry must be
    // stored along with the image.
    m_window->render(&behind, QPoint(), QRegion(area), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    m_capturing = false;
    // The image is in device pixels, so the deviation grows with the ratio: 22 becomes 44 at ratio
    // 2.
    m_backdrop = blurredImage(behind, backdropBlurSigma * ratio);
    m_backdropGeometry = area;
}

void KitToastOverlay::finish()
{
    if (m_finished) {
        return;
    }
    // Set before anything else, so that a further call to finish() or applyAppearance() returns at
    // once.
    m_finished = true;
    m_appearance = kitToastAppearanceAt(lifeMs + transitionMs);
    hide();
    // Cleared before removed() is emitted, so a slot that asks for the current toast or shows
    // another does not meet this one.
    if (s_currentToast == this) {
        s_currentToast = nullptr;
    }
    Q_EMIT removed();
    // Deletion waits for the event loop because this may run inside a signal of m_life, a member
    // that an immediate delete would destroy in the middle of its own call.
    deleteLater();
}

void showAppSnackBar(QWidget* context, const QString& message, AppSnackBarTone tone)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window) {
        return;
    }
    if (s_currentToast) {
        s_currentToast->removeNow();
    }
    auto* toast = new KitToastOverlay(message, tone, window);
    // Held in a QPointer, so it turns null by itself if the window is destroyed and takes the
    // toast with it.
    s_currentToast = toast;
    toast->start();
}

KitToastOverlay* currentAppSnackBar()
{
    // Null from finish() on, even while the toast object still awaits its deferred deletion.
    return s_currentToast;
}
