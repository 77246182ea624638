/*
 * Implements the kit's one-line buttons: a shared base that measures, elides and paints a leading
 * piece and a label, an action button with a loading state, and a pill that can also be a plain
 * label. The subclasses supply the font, the leading piece and the colours; the base uses the
 * first two both for its size hints and for painting, so the measured row is the painted one. A
 * click by mouse or key ends in runAction(), which runs the stored action. Each subclass stores
 * that action through the base and then brings its enabled state, or its focus and mouse
 * behaviour, in line with it.
 */
#include "app/kit/kit_pressable.h"

#include "app/icons/material_icons.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr QChar ellipsis(0x2026);

// Focus that comes from a mouse click or from the window becoming active again does not count, so
// a ring shown after Tab is gone once the user has switched windows and come back.
bool isKeyboardFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

bool isActivationKey(const QKeyEvent* event)
{
    // Return is on the main block, Enter on the keypad. Repeats are left out so that holding the
    // key down runs the action once.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat();
}

bool isHoverChange(QEvent::Type type)
{
    return type == QEvent::HoverEnter || type == QEvent::HoverLeave;
}

} // namespace

// KitPressable

KitPressable::KitPressable(const QString& label, const QMargins& insets, QWidget* parent)
    : QAbstractButton(parent)
    , m_insets(insets)
{
    setText(label);
    // Without this attribute Qt sends no HoverEnter and HoverLeave events, and event() would have
    // nothing to repaint on.
    setAttribute(Qt::WA_Hover);
    // Maximum makes the hinted width an upper limit: a layout may squeeze the button down to
    // minimumSizeHint() but not stretch it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Mouse, Space and the click() made for Enter all meet in clicked(). As this is the first
    // connection, the action runs before slots that others connect directly.
    connect(this, &QAbstractButton::clicked, this, &KitPressable::runAction);
}

void KitPressable::setLabel(const QString& label)
{
    if (label == text()) {
        return;
    }
    // QAbstractButton holds the label, and its setText() schedules the repaint.
    setText(label);
    updateGeometry();
}

void KitPressable::setIconName(const QString& name)
{
    if (name == m_iconName) {
        return;
    }
    m_iconName = name;
    // A first icon widens the row by its size and the spacing, 18 + 8 = 26 in an action button.
    updateGeometry();
    update();
}

void KitPressable::setInsets(const QMargins& insets)
{
    m_insets = insets;
    updateGeometry();
    update();
}

// Only stores and repaints. What an empty or a new action means for the control is settled by the
// subclass, right after this call.
void KitPressable::storeOnPressed(std::function<void()> action)
{
    m_onPressed = std::move(action);
    update();
}

int KitPressable::leadingWidth(const Leading& piece) const
{
    switch (piece.kind) {
    case Leading::Kind::none:
        return 0;
    case Leading::Kind::text:
        return kitTextWidth(piece.font, piece.text) + contentSpacing;
    case Leading::Kind::icon:
    case Leading::Kind::spinner:
        break;
    }
    // Icon and spinner are measured alike, so swapping one for the other at the same size leaves
    // the label where it is.
    return piece.size + contentSpacing;
}

QString KitPressable::displayedLabel() const
{
    // A button 120 wide with insets of 16 and an icon of 18 leaves 120 - 16 - 16 - 26 = 62 for the
    // label. A widget narrower than its insets gives a negative number, which is raised to 0
    // below.
    const int available = width() - m_insets.left() - m_insets.right() - leadingWidth(leading());
    return QFontMetricsF(labelFont()).elidedText(text(), Qt::ElideRight, std::max(0, available));
}

QSize KitPressable::sizeHint() const
{
    const Leading piece = leading();
    const QFont font = labelFont();
    // The row is as tall as its tallest part, so a large emoji or an icon can make the button
    // taller than its label needs.
    int contentHeight = QFontMetrics(font).height();
    if (piece.kind == Leading::Kind::text) {
        contentHeight = std::max(contentHeight, QFontMetrics(piece.font).height());
    } else if (piece.kind != Leading::Kind::none) {
        contentHeight = std::max(contentHeight, piece.size);
    }
    return {m_insets.left() + leadingWidth(piece) + kitTextWidth(font, text()) + m_insets.right(),
            m_insets.top() + contentHeight + m_insets.bottom()};
}

QSize KitPressable::minimumSizeHint() const
{
    // The ellipsis stands for the narrowest useful label; an empty label needs no room at all.
    const int labelWidth = text().isEmpty() ? 0 : kitTextWidth(labelFont(), ellipsis);
    return {m_insets.left() + leadingWidth(leading()) + labelWidth + m_insets.right(), sizeHint().height()};
}

void KitPressable::paintContent(QPainter& painter, const QColor& color) const
{
    const QRect box = rect().marginsRemoved(m_insets);
    const Leading piece = leading();
    const QFont font = labelFont();
    const int leadWidth = leadingWidth(piece);
    const int available = std::max(0, box.width() - leadWidth);
    // The label is elided and laid out again only when it, its font or its room changes: a
    // list repaints its buttons at every step of a scroll.
    if (m_label.text != text() || m_label.font != font || m_label.available != available) {
        m_label.text = text();
        m_label.font = font;
        // The cached room starts at -1 while the computed one is at least 0, so the first paint
        // always fills the cache. Colour is no part of the key because the pen supplies it at each
        // paint.
        m_label.available = available;
        const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, available);
        m_label.width = kitTextWidth(font, shown);
        m_label.shown = QStaticText(shown);
        // Left to detect the format itself, QStaticText could take a label containing tags for
        // rich text.
        m_label.shown.setTextFormat(Qt::PlainText);
        // Laid out once just to learn the line's real ascent, which can exceed the font's own when
        // a fallback font supplies some glyphs. The font's ascent stands in if no line results.
        QTextLayout layout(shown, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        m_label.ascent = QFontMetricsF(font).ascent();
        if (line.isValid()) {
            line.setNumColumns(static_cast<int>(shown.size()));
            m_label.ascent = line.ascent();
        }
        layout.endLayout();
    }
    const int rowWidth = leadWidth + m_label.width;
    // In a box 100 wide, a leading width of 26 and a label of 50 leave 24, so the row starts 12 in
    // and the label at 38. A row wider than the box starts at its left edge instead of running out
    // on both sides.
    int x = box.left() + std::max(0, (box.width() - rowWidth) / 2);
    const int centreY = box.top() + box.height() / 2;

    switch (piece.kind) {
    case Leading::Kind::none:
        break;
    case Leading::Kind::icon:
        painter.drawPixmap(x, centreY - piece.size / 2, materialIcon(m_iconName, color, piece.size, this));
        break;
    case Leading::Kind::spinner:
        drawKitSpinner(painter, QRectF(x, centreY - piece.size / 2.0, piece.size, piece.size), piece.spinnerAngle,
                       color);
        break;
    case Leading::Kind::text:
        painter.setFont(piece.font);
        painter.setPen(color);
        // The rectangle includes the spacing, and left alignment keeps that gap between the text
        // and the label.
        painter.drawText(QRect(x, box.top(), leadWidth, box.height()), Qt::AlignVCenter | Qt::AlignLeft, piece.text);
        break;
    }
    x += leadWidth;
    painter.setFont(font);
    painter.setPen(color);
    // The baseline where a centred line of the font would put it, whatever fonts the label
    // falls back to.
    const QFontMetricsF metrics(font);
    const qreal baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    // drawStaticText() takes the top left corner, not the baseline. With the box top at 12, a box
    // height of 20 and a font of height 16 and ascent 12, the baseline is 12 + 2 + 12 = 26; a laid
    // out ascent of 15 then puts the text's top at 11.
    painter.drawStaticText(QPointF(x, baseline - m_label.ascent), m_label.shown);
}

bool KitPressable::event(QEvent* event)
{
    if (isHoverChange(event->type())) {
        update();
    }
    return QAbstractButton::event(event);
}

void KitPressable::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (isKitThemeChange(event->type())) {
        // Sizes follow the theme's text styles, colours are read when painting.
        updateGeometry();
        update();
    }
}

void KitPressable::keyPressEvent(QKeyEvent* event)
{
    if (isActivationKey(event)) {
        // The control is not touched after this call, because the action may have deleted it.
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void KitPressable::focusInEvent(QFocusEvent* event)
{
    // Not reset when focus leaves, which is why hasKeyboardFocus() also asks hasFocus(). Clicking
    // a button that already has focus brings no new focus event, so its ring stays.
    m_keyboardFocus = isKeyboardFocusReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

void KitPressable::runAction()
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (!m_onPressed || !isEnabled()) {
        return;
    }
    // A copy: the action may replace the control's action or delete the control.
    const std::function<void()> action = m_onPressed;
    // Has to stay the last statement, as members may no longer exist when it returns.
    action();
}

// KitActionButton

KitActionButton::KitActionButton(const QString& label, KitActionButtonVariant variant, QWidget* parent)
    : KitPressable(label, QMargins(16, 12, 16, 12), parent)
    , m_variant(variant)
{
    setObjectName(QStringLiteral("kit-action-button"));
    setFocusPolicy(Qt::StrongFocus);
    // One turn takes 900 ms, so 450 ms in the angle is 180. The count of -1 repeats it until
    // stop(), and since 360 looks like 0 the restart does not show.
    m_spinner.setStartValue(0.0);
    m_spinner.setEndValue(360.0);
    m_spinner.setDuration(900);
    m_spinner.setLoopCount(-1);
    connect(&m_spinner, &QVariantAnimation::valueChanged, this, [this] { update(); });
    updateEnabled();
}

void KitActionButton::setOnPressed(std::function<void()> action)
{
    storeOnPressed(std::move(action));
    // An action set during loading does not enable the button yet; the end of loading does.
    updateEnabled();
}

void KitActionButton::setLoading(bool loading)
{
    if (loading == m_loading) {
        return;
    }
    m_loading = loading;
    // Reads m_loading, so the flag is set first. Disabling a focused button makes Qt move the
    // focus elsewhere, and the end of loading does not bring it back.
    updateEnabled();
    updateSpinner();
    // Without an icon, the spinner adds a leading piece that was not there before.
    updateGeometry();
    update();
}

void KitActionButton::setVariant(KitActionButtonVariant variant)
{
    m_variant = variant;
    // A repaint is enough: the variant affects only the colours, as the label's weight is fixed.
    update();
}

void KitActionButton::setDanger(bool danger)
{
    m_danger = danger;
    update();
}

void KitActionButton::setExpand(bool expand)
{
    m_expand = expand;
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    updateGeometry();
}

void KitActionButton::setMinHeight(int height)
{
    // A negative height counts as 0, which leaves the content to decide.
    m_minHeight = std::max(0, height);
    updateGeometry();
}

void KitActionButton::setStadium(bool stadium)
{
    m_stadium = stadium;
    update();
}

void KitActionButton::setSpinnerInPlaceOfLabel(bool replace)
{
    m_spinnerInPlaceOfLabel = replace;
    update();
}

KitControlLook KitActionButton::look() const
{
    return kitActionButtonLook(appliedDiaryTheme(), m_variant, m_danger);
}

QFont KitActionButton::labelFont() const
{
    return appliedDiaryTheme().text.labelLarge.withWeight(700).font(font());
}

KitPressable::Leading KitActionButton::leading() const
{
    Leading piece;
    // Shared by icon and spinner, and ignored while the kind is none.
    piece.size = iconSize;
    // With the indicator in place of the label, the row keeps its idle size.
    if (m_loading && !m_spinnerInPlaceOfLabel) {
        piece.kind = Leading::Kind::spinner;
        piece.spinnerAngle = m_spinner.currentValue().toReal();
    } else if (!iconName().isEmpty()) {
        piece.kind = Leading::Kind::icon;
    }
    return piece;
}

QSize KitActionButton::sizeHint() const
{
    const QSize content = KitPressable::sizeHint();
    // A font height of 20 gives 12 + 20 + 12 = 44, which the default minimum raises to 46; a font
    // height of 30 gives 54 and is kept.
    return {content.width(), std::max(m_minHeight, content.height())};
}

QSize KitActionButton::minimumSizeHint() const
{
    return {KitPressable::minimumSizeHint().width(), sizeHint().height()};
}

void KitActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so box, ring and content are dimmed alike.
    painter.setOpacity(paintOpacity());
    const KitControlLook colors = look();
    const qreal radius = m_stadium ? height() / 2.0 : cornerRadius;
    drawKitControlBox(painter, rect(), radius, colors, kitStateLayer(this, colors.content));
    if (hasKeyboardFocus()) {
        const DiaryColorScheme& scheme = appliedDiaryTheme().scheme;
        drawKitFocusRing(painter, rect(), radius, m_danger ? scheme.error : scheme.primary);
    }
    if (m_loading && m_spinnerInPlaceOfLabel) {
        QRectF box(0, 0, iconSize, iconSize);
        // Centred on the whole button, whatever the insets: at 100 by 46 the box of 18 starts at
        // 41, 14. The return below skips the label, which sizeHint() still counts.
        box.moveCenter(QRectF(rect()).center());
        drawKitSpinner(painter, box, m_spinner.currentValue().toReal(), colors.content);
        return;
    }
    paintContent(painter, colors.content);
}

void KitActionButton::changeEvent(QEvent* event)
{
    KitPressable::changeEvent(event);
    // Also arrives when a parent is disabled or enabled, so the cursor follows the effective
    // state.
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void KitActionButton::showEvent(QShowEvent* event)
{
    KitPressable::showEvent(event);
    // Qt has already updated isVisible() when show and hide events arrive, so loading that began
    // before the first show starts turning here.
    updateSpinner();
}

void KitActionButton::hideEvent(QHideEvent* event)
{
    KitPressable::hideEvent(event);
    updateSpinner();
}

void KitActionButton::updateEnabled()
{
    // Overrides a setEnabled() made from outside at the next change of action or loading.
    setEnabled(hasOnPressed() && !m_loading);
}

void KitActionButton::updateSpinner()
{
    // The indicator only turns while someone can see it.
    const bool spin = m_loading && isVisible();
    if (spin && m_spinner.state() != QAbstractAnimation::Running) {
        m_spinner.start();
    } else if (!spin && m_spinner.state() != QAbstractAnimation::Stopped) {
        m_spinner.stop();
    }
}

// KitPill

KitPill::KitPill(const QString& label, QWidget* parent)
    : KitPressable(label, QMargins(12, 8, 12, 8), parent)
{
    setObjectName(QStringLiteral("kit-pill"));
    // Goes through the setter so that focus policy, mouse transparency and cursor match the
    // missing action from the start.
    setOnPressed({});
}

void KitPill::setLeading(const QString& leading)
{
    m_leading = leading;
    updateGeometry();
    update();
}

void KitPill::setLeadingPixelSize(int pixelSize)
{
    m_leadingPixelSize = std::max(0, pixelSize);
    updateGeometry();
    update();
}

void KitPill::setOnPressed(std::function<void()> action)
{
    storeOnPressed(std::move(action));
    // Asked after storing, since it looks at the stored action.
    const bool pressable = isPressable();
    // A plain label neither takes focus nor keeps clicks from what lies below it.
    setFocusPolicy(pressable ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, !pressable);
    setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void KitPill::setSelected(bool selected)
{
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    // The weight changes with the selection, and with it the width.
    updateGeometry();
    update();
}

KitControlLook KitPill::look() const
{
    return kitPillLook(appliedDiaryTheme(), m_selected);
}

QFont KitPill::labelFont() const
{
    // Taking the weight from look() makes measuring and painting follow the selection together.
    return appliedDiaryTheme().text.labelLarge.withWeight(look().weight).font(font());
}

KitPressable::Leading KitPill::leading() const
{
    Leading piece;
    if (!m_leading.isEmpty()) {
        piece.kind = Leading::Kind::text;
        piece.text = m_leading;
        // Derived from the label's font, so the text has the label's size unless a pixel size
        // above 0 replaces it.
        piece.font = kitEmojiFont(labelFont());
        if (m_leadingPixelSize > 0) {
            piece.font.setPixelSize(m_leadingPixelSize);
        }
    } else if (!iconName().isEmpty()) {
        piece.kind = Leading::Kind::icon;
        piece.size = iconSize;
    }
    return piece;
}

void KitPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KitControlLook colors = look();
    const QColor layer = isPressable() ? kitStateLayer(this, colors.content) : QColor(Qt::transparent);
    // A stadium: the radius is half the height.
    drawKitControlBox(painter, rect(), height() / 2.0, colors, layer);
    // A pill can lose its action while it holds the focus; it then shows no ring.
    if (isPressable() && hasKeyboardFocus()) {
        drawKitFocusRing(painter, rect(), height() / 2.0, appliedDiaryTheme().scheme.primary);
    }
    paintContent(painter, colors.content);
}
