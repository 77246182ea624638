/*
 * Paints the app's buttons, pills, spinner and modal dialogs by hand, taking colours and fonts
 * from the applied theme at the moment of painting. The pressable base measures and draws one row,
 * an optional leading piece followed by an elided label, while its subclasses supply the font, the
 * piece and the colours. A click by mouse or key ends in one stored callback, and whether there is
 * one decides if the control reacts. The dialog base covers its parent window, dims it and paints
 * a card, whose width it derives from what the subclass asks for and the room there is.
 */
#include "app/ui_kit.h"

#include "app/icons/material_icons.h"
#include "app/modal_dialogs.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style.h"
#include "app/theme/diary_theme.h"
#include "core/platform/window_compositing.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr QChar ellipsis(0x2026);

// Focus gained by mouse, popup or window activation does not count, so such focus brings no ring.
bool isKeyboardFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// Auto-repeat is left out, so holding Enter down clicks once and not again for each repeat.
bool isActivationKey(const QKeyEvent* event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat();
}

bool isHoverChange(QEvent::Type type)
{
    return type == QEvent::HoverEnter || type == QEvent::HoverLeave;
}

// A font change counts too, because the label fonts are built on the widget's own font().
bool isThemeChange(QEvent::Type type)
{
    return type == QEvent::StyleChange || type == QEvent::PaletteChange || type == QEvent::FontChange;
}

/// The whole pixels a line of text takes (its exact advance rounded up), so that a control sized
/// to its text never elides it.
int textWidth(const QFont& font, const QString& text)
{
    // An advance of 41.2 gives 42; cut to 41, the label would be wider than its room and lose its
    // end to an ellipsis.
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

/// Fills the shape, lays the hover or press layer over it and strokes its 1-wide border.
void drawControlBox(QPainter& painter, const QRectF& bounds, qreal radius, const KitControlLook& look,
                    const QColor& stateLayer)
{
    // A 1-wide pen is centred on its path, so the path runs half a pixel inside: for a width of 40
    // it lies at 0.5 and 39.5, and the stroke fills exactly the first and the last pixel.
    const QRectF box = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    // The cap makes a stadium fit the reduced box: a height of 40 asks for radius 20, but the box
    // is 39 high and gets 19.5.
    const qreal r = std::min(radius, box.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, r, r);
    painter.fillPath(shape, look.background);
    if (stateLayer.alpha() > 0) {
        painter.fillPath(shape, stateLayer);
    }
    if (look.border.alpha() > 0) {
        painter.setPen(QPen(look.border, 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
}

/// A ring just inside the bounds that shows keyboard focus.
void drawFocusRing(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& color)
{
    // The 2-wide stroke centred 1.5 inside covers 0.5 to 2.5 from the edge, so it is not clipped
    // by the widget.
    const QRectF ring = bounds.adjusted(1.5, 1.5, -1.5, -1.5);
    // Taking the same 1.5 off the radius keeps the ring parallel to the box in the corners. A
    // stadium 40 high gives 18.5, just half of the ring's height of 37. Small radii stop at 0.
    const qreal r = std::max<qreal>(0, std::min(radius, bounds.height() / 2) - 1.5);
    painter.setPen(QPen(colorAt(color, 0.6), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, r, r);
}

/// The hover or press layer of an enabled control: the content colour at 0.12 when pressed,
/// 0.08 under the mouse.
QColor stateLayer(const QAbstractButton* button, const QColor& content)
{
    if (!button->isEnabled()) {
        return Qt::transparent;
    }
    // Pressed is tested before hover, since a button held down with the mouse is under it as well
    // and would otherwise get the weaker layer.
    if (button->isDown()) {
        return colorAt(content, 0.12);
    }
    if (button->underMouse()) {
        return colorAt(content, 0.08);
    }
    return Qt::transparent;
}

} // namespace

QFont kitEmojiFont(const QFont& base)
{
    QFont font(base);
    // The emoji family comes first and the base family catches the characters it lacks; size and
    // weight stay those of the base font.
    font.setFamilies({QStringLiteral("Noto Color Emoji"), base.family()});
    return font;
}

// Danger swaps the accent for the error colour. In the outline variant it changes the content and
// the border but leaves the card-coloured fill alone. The plain variant leaves the switch and gets
// no fill and no border, which drawControlBox() skips by their zero alpha.
KitControlLook kitActionButtonLook(const DiaryTheme& theme, KitActionButtonVariant variant, bool danger)
{
    const DiaryColorScheme& s = theme.scheme;
    const QColor accent = danger ? s.error : s.primary;
    const QColor none(Qt::transparent);
    switch (variant) {
    case KitActionButtonVariant::filled:
        return {accent, danger ? s.onError : s.onPrimary, none, 700};
    case KitActionButtonVariant::tinted:
        return {colorAt(accent, theme.pick(0.18, 0.08)), accent, colorAt(accent, theme.pick(0.24, 0.14)), 700};
    case KitActionButtonVariant::outline:
        return {colorAt(theme.cardColor, theme.pick(0.6, 0.52)), danger ? s.error : s.onSurface,
                danger ? colorAt(s.error, 0.2) : colorAt(s.outlineVariant, 0.42), 700};
    case KitActionButtonVariant::plain:
        break;
    }
    return {none, accent, none, 700};
}

// Selection changes the weight from 600 to 700 as well as the colours, so a caller that switches
// it has to lay out again, not just repaint.
KitControlLook kitPillLook(const DiaryTheme& theme, bool selected)
{
    const DiaryColorScheme& s = theme.scheme;
    if (selected) {
        return {colorAt(s.primary, theme.pick(0.2, 0.08)), s.primary, colorAt(s.primary, theme.pick(0.28, 0.16)), 700};
    }
    return {colorAt(theme.cardColor, theme.pick(0.58, 0.48)), s.onSurfaceVariant,
            colorAt(s.outlineVariant, theme.pick(0.42, 0.28)), 600};
}

// Draws three quarters of a circle, leaving a gap of 90 degrees. A larger angle starts the arc
// further clockwise: 90 becomes a start of -1440 sixteenths. The arc sits 2 inside the box, so its
// 2-wide stroke stays clear of the edge.
void drawKitSpinner(QPainter& painter, const QRectF& box, qreal angle, const QColor& color)
{
    // Callers go on painting after this call, so the pen, brush and render hint are put back at
    // the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Qt angles are in 1/16 degree and turn counter-clockwise; the arc spins clockwise.
    painter.drawArc(box.adjusted(2.0, 2.0, -2.0, -2.0), qRound(-angle * 16), 270 * 16);
    painter.restore();
}

// KitActivityIndicator

KitActivityIndicator::KitActivityIndicator(QWidget* parent, int size)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kit-activity-indicator"));
    setFixedSize(size, size);
    m_spinner.setStartValue(0.0);
    // 0 and 360 draw the same arc, so the endless loop shows no jump where it starts over.
    m_spinner.setEndValue(360.0);
    m_spinner.setDuration(turnMs);
    m_spinner.setLoopCount(-1);
    // The animation only asks for a repaint; paintEvent() reads the current angle itself.
    connect(&m_spinner, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void KitActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawKitSpinner(painter, rect(), m_spinner.currentValue().toReal(), appliedDiaryTheme().scheme.primary);
}

void KitActivityIndicator::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (isThemeChange(event->type())) {
        update();
    }
}

void KitActivityIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs only between show and hide, so a hidden indicator costs no timer ticks. Each start
    // begins again at angle 0.
    m_spinner.start();
}

void KitActivityIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_spinner.stop();
}

// KitPressable

KitPressable::KitPressable(const QString& label, const QMargins& insets, QWidget* parent)
    : QAbstractButton(parent)
    , m_insets(insets)
{
    setText(label);
    // With this attribute Qt sends the hover enter and leave events that event() turns into
    // repaints; without it the hover layer would appear late or stay behind.
    setAttribute(Qt::WA_Hover);
    // Maximum lets a layout squeeze the control below its size hint, down to minimumSizeHint(),
    // but not stretch it. The label elides on the way down.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Mouse, Space and Enter all arrive as clicked, so the stored action has this single way in.
    connect(this, &QAbstractButton::clicked, this, &KitPressable::runAction);
}

void KitPressable::setLabel(const QString& label)
{
    if (label == text()) {
        return;
    }
    setText(label);
    updateGeometry();
}

void KitPressable::setIconName(const QString& name)
{
    if (name == m_iconName) {
        return;
    }
    m_iconName = name;
    updateGeometry();
    update();
}

void KitPressable::setInsets(const QMargins& insets)
{
    m_insets = insets;
    updateGeometry();
    update();
}

// Changes no enabled, focus or cursor state. The subclasses call it from their own setOnPressed()
// and then derive that state from whether an action is there.
void KitPressable::storeOnPressed(std::function<void()> action)
{
    m_onPressed = std::move(action);
    update();
}

// The result includes the gap to the label, so sizeHint(), displayedLabel() and paintContent() can
// use it as the label's offset without adding spacing again. With no piece it is 0 and the label
// starts right at the inset.
int KitPressable::leadingWidth(const Leading& piece) const
{
    switch (piece.kind) {
    case Leading::Kind::none:
        return 0;
    case Leading::Kind::text:
        return textWidth(piece.font, piece.text) + contentSpacing;
    case Leading::Kind::icon:
    case Leading::Kind::spinner:
        break;
    }
    return piece.size + contentSpacing;
}

// Gives the label as the current width shows it. The room is worked out as in paintContent(), so a
// change to one has to be made in the other, or this text no longer matches what is drawn.
QString KitPressable::displayedLabel() const
{
    const int available = width() - m_insets.left() - m_insets.right() - leadingWidth(leading());
    return QFontMetricsF(labelFont()).elidedText(text(), Qt::ElideRight, std::max(0, available));
}

// Adds up insets, leading piece and the full label. A button with insets of 16 at each side, no
// piece and a label 60 wide asks for 92. The height is that of the taller of label and piece, a
// text piece being measured in its own font.
QSize KitPressable::sizeHint() const
{
    const Leading piece = leading();
    const QFont font = labelFont();
    int contentHeight = QFontMetrics(font).height();
    if (piece.kind == Leading::Kind::text) {
        contentHeight = std::max(contentHeight, QFontMetrics(piece.font).height());
    } else if (piece.kind != Leading::Kind::none) {
        contentHeight = std::max(contentHeight, piece.size);
    }
    return {m_insets.left() + leadingWidth(piece) + textWidth(font, text()) + m_insets.right(),
            m_insets.top() + contentHeight + m_insets.bottom()};
}

// Keeps room for the leading piece and a lone ellipsis, or for no label at all when the text is
// empty. The height does not shrink, since only the label gives way.
QSize KitPressable::minimumSizeHint() const
{
    const int labelWidth = text().isEmpty() ? 0 : textWidth(labelFont(), ellipsis);
    return {m_insets.left() + leadingWidth(leading()) + labelWidth + m_insets.right(), sizeHint().height()};
}

void KitPressable::paintContent(QPainter& painter, const QColor& color) const
{
    const QRect box = rect().marginsRemoved(m_insets);
    const Leading piece = leading();
    const QFont font = labelFont();
    const int leadWidth = leadingWidth(piece);
    // The piece keeps its full width and the label alone is shortened; max() stops the room from
    // going negative in a very narrow control.
    const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, std::max(0, box.width() - leadWidth));
    const int rowWidth = leadWidth + textWidth(font, shown);
    // Centres piece and label as one row. In a box that starts at 16 and is 100 wide, a piece of
    // 28 and a label of 40 leave 32 over, so the row starts at 32. If the row is too wide it
    // starts at the left inset.
    int x = box.left() + std::max(0, (box.width() - rowWidth) / 2);
    const int centreY = box.top() + box.height() / 2;

    switch (piece.kind) {
    case Leading::Kind::none:
        break;
    case Leading::Kind::icon:
        // The icon is requested in the content colour, so it follows variant, danger and selection
        // along with the label.
        painter.drawPixmap(x, centreY - piece.size / 2, materialIcon(m_iconName, color, piece.size, this));
        break;
    case Leading::Kind::spinner:
        drawKitSpinner(painter, QRectF(x, centreY - piece.size / 2.0, piece.size, piece.size), piece.spinnerAngle,
                       color);
        break;
    case Leading::Kind::text:
        painter.setFont(piece.font);
        painter.setPen(color);
        // leadWidth includes the spacing, and the left alignment leaves that part empty before the
        // label.
        painter.drawText(QRect(x, box.top(), leadWidth, box.height()), Qt::AlignVCenter | Qt::AlignLeft, piece.text);
        break;
    }
    x += leadWidth;
    painter.setFont(font);
    painter.setPen(color);
    // QRect::right() is the last pixel inside, hence the + 1: a box from 16 with width 100 has
    // right() 115, and a label at 32 gets the full 84.
    painter.drawText(QRect(x, box.top(), box.right() + 1 - x, box.height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

// Hover only marks the control for repainting; stateLayer() then looks at underMouse(). The event
// still goes to the base class.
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
    if (isThemeChange(event->type())) {
        // Sizes follow the theme's text styles, colours are read when painting.
        updateGeometry();
        update();
    }
}

// The base class handles Space on its own; this adds Enter and Return.
void KitPressable::keyPressEvent(QKeyEvent* event)
{
    if (isActivationKey(event)) {
        // The action run by this click may delete the control, so afterwards only the event is
        // touched and no member.
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void KitPressable::focusInEvent(QFocusEvent* event)
{
    // Set anew at each focus gain, so focus that comes back by mouse replaces the value an earlier
    // Tab left.
    m_keyboardFocus = isKeyboardFocusReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

void KitPressable::runAction()
{
    // Calling an empty std::function would throw, so a control without an action ignores the
    // click.
    if (!m_onPressed || !isEnabled()) {
        return;
    }
    // A copy: the action may replace the control's action or delete the control.
    const std::function<void()> action = m_onPressed;
    // Has to stay the last statement, as the control may no longer exist when the action returns.
    action();
}

// KitActionButton

KitActionButton::KitActionButton(const QString& label, KitActionButtonVariant variant, QWidget* parent)
    : KitPressable(label, QMargins(16, 12, 16, 12), parent)
    , m_variant(variant)
{
    setObjectName(QStringLiteral("kit-action-button"));
    setFocusPolicy(Qt::StrongFocus);
    m_spinner.setStartValue(0.0);
    m_spinner.setEndValue(360.0);
    m_spinner.setDuration(900);
    m_spinner.setLoopCount(-1);
    connect(&m_spinner, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // No action has been stored yet, so the button starts out disabled until setOnPressed() gives
    // it one.
    updateEnabled();
}

void KitActionButton::setOnPressed(std::function<void()> action)
{
    storeOnPressed(std::move(action));
    updateEnabled();
}

// Loading disables the button, so a second press cannot start the work again while it runs. The
// flag is set first because the calls after it read it, and the layout is renewed since a spinner
// beside the label widens the row.
void KitActionButton::setLoading(bool loading)
{
    if (loading == m_loading) {
        return;
    }
    m_loading = loading;
    updateEnabled();
    updateSpinner();
    updateGeometry();
    update();
}

// A repaint is enough, as the label has the same weight in every variant and the size stays the
// same.
void KitActionButton::setVariant(KitActionButtonVariant variant)
{
    m_variant = variant;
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
    // Takes effect through sizeHint(), which the fixed vertical policy follows. Negative heights
    // count as 0.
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
    // The weight is fixed at 700, the value kitActionButtonLook() gives for each variant; the two
    // should change together.
    return appliedDiaryTheme().text.labelLarge.withWeight(700).font(font());
}

// While loading, the spinner takes the place of the icon at the same size, so a button with an
// icon keeps its width and one without grows by the spinner and its gap.
KitPressable::Leading KitActionButton::leading() const
{
    Leading piece;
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

// The minimum only raises the height: content of 44 with a minimum of 48 gives 48, with a minimum
// of 40 it stays 44.
QSize KitActionButton::sizeHint() const
{
    const QSize content = KitPressable::sizeHint();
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
    // Set before anything is drawn, so box, ring and content fade together.
    painter.setOpacity(paintOpacity());
    const KitControlLook colors = look();
    const qreal radius = m_stadium ? height() / 2.0 : cornerRadius;
    drawControlBox(painter, rect(), radius, colors, stateLayer(this, colors.content));
    if (hasKeyboardFocus()) {
        const DiaryColorScheme& scheme = appliedDiaryTheme().scheme;
        drawFocusRing(painter, rect(), radius, m_danger ? scheme.error : scheme.primary);
    }
    if (m_loading && m_spinnerInPlaceOfLabel) {
        QRectF box(0, 0, iconSize, iconSize);
        // Uses QRectF because QRect::center() works in whole pixels: for a width of 40 it gives
        // 19, while the true middle is 20.
        box.moveCenter(QRectF(rect()).center());
        drawKitSpinner(painter, box, m_spinner.currentValue().toReal(), colors.content);
        // Leaves before paintContent(), so neither icon nor label shows under the indicator.
        return;
    }
    paintContent(painter, colors.content);
}

void KitActionButton::changeEvent(QEvent* event)
{
    KitPressable::changeEvent(event);
    // Also arrives when a parent widget is enabled or disabled, so the cursor stays right without
    // a call to updateEnabled().
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void KitActionButton::showEvent(QShowEvent* event)
{
    KitPressable::showEvent(event);
    updateSpinner();
}

void KitActionButton::hideEvent(QHideEvent* event)
{
    KitPressable::hideEvent(event);
    updateSpinner();
}

// The enabled state is derived from action and loading alone. A setEnabled() from elsewhere lasts
// only until one of the two is next updated.
void KitActionButton::updateEnabled()
{
    setEnabled(hasOnPressed() && !m_loading);
}

// Called when loading changes and on show and hide; Qt has updated isVisible() before those events
// arrive. A button set to loading while hidden therefore starts to turn once it is shown, and
// stops again when hidden.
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
    // Brings focus policy, mouse handling and cursor into the state of a plain label until an
    // action is set.
    setOnPressed({});
}

void KitPill::setLeading(const QString& leading)
{
    m_leading = leading;
    updateGeometry();
    update();
}

// Unlike the button, a pill without an action is not disabled: it steps out of focus and mouse
// handling and keeps its usual colours.
void KitPill::setOnPressed(std::function<void()> action)
{
    storeOnPressed(std::move(action));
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
    // The weight comes from look(), so measuring and painting both follow the selection.
    return appliedDiaryTheme().text.labelLarge.withWeight(look().weight).font(font());
}

KitPressable::Leading KitPill::leading() const
{
    Leading piece;
    // A leading text wins over an icon when both are set. Its font is built from the label's, so
    // the two match in size.
    if (!m_leading.isEmpty()) {
        piece.kind = Leading::Kind::text;
        piece.text = m_leading;
        piece.font = kitEmojiFont(labelFont());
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
    // A plain label gets no hover or press layer, whatever the mouse does.
    const QColor layer = isPressable() ? stateLayer(this, colors.content) : QColor(Qt::transparent);
    // A stadium: the radius is half the height.
    drawControlBox(painter, rect(), height() / 2.0, colors, layer);
    if (isPressable() && hasKeyboardFocus()) {
        drawFocusRing(painter, rect(), height() / 2.0, appliedDiaryTheme().scheme.primary);
    }
    paintContent(painter, colors.content);
}

// KitDialog

namespace {

// Measures the lines between explicit line breaks, before any word wrap. Empty text counts as one
// empty line and gives 0.
int widestLine(const QLabel* label)
{
    int widest = 0;
    for (const QString& line : label->text().split(u'\n')) {
        widest = std::max(widest, textWidth(label->font(), line));
    }
    return widest;
}

} // namespace

KitDialog::KitDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_parentWindow(parent ? parent->window() : nullptr)
{
    // Where windows are not composited (X11 without a compositing manager) a transparent window
    // shows black; the dialog then paints a picture of the window it covers instead.
    m_composited = translucentWindowsSupported();
    // Has to be set before the native window is created, which is why it is decided in the
    // constructor and kept in m_composited for painting.
    setAttribute(Qt::WA_TranslucentBackground, m_composited);
    setModal(true);
    m_card = new QWidget(this);
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(insetHorizontal, insetVertical, insetHorizontal, insetVertical);
    // Centres the card; the margins keep a strip of the dimmed window visible around it.
    outer->addWidget(m_card, 0, 0, Qt::AlignCenter);
    if (m_parentWindow) {
        // Lets eventFilter() follow the window when it is moved or resized while the dialog is up.
        m_parentWindow->installEventFilter(this);
    }
}

void KitDialog::paintEvent(QPaintEvent*)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    const auto& style = theme.components.dialog;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_composited) {
        // Replaces whatever the style drew: the window itself is the dimmed barrier.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Source mode writes colour and alpha as they are instead of blending them, so the window
        // behind shows through the half-transparent black. The mode is set back before the card is
        // drawn.
        painter.fillRect(rect(), m_parentWindow ? colorAt(Qt::black, barrierOpacity) : QColor(Qt::transparent));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (m_parentWindow) {
        // Without compositing, the barrier is laid over the stored picture of the parent window
        // instead of over the window itself.
        painter.drawPixmap(rect(), m_parentPicture);
        painter.fillRect(rect(), colorAt(Qt::black, barrierOpacity));
    } else {
        painter.fillRect(rect(), theme.pageBackground);
    }

    const qreal border = style.border.width;
    // The pen is centred on the outline, so half its width is taken off each side: a border of 2
    // moves the outline in by 1 and stays within the card.
    const QRectF card = QRectF(m_card->geometry()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    // A QPen of width 0 still draws a one-pixel line, so no border needs NoPen.
    painter.setPen(border > 0 ? QPen(style.border.color, border) : QPen(Qt::NoPen));
    painter.setBrush(style.background);
    painter.drawRoundedRect(card, style.radius, style.radius);
}

void KitDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (isThemeChange(event->type())) {
        // New fonts change how wide the texts run, so the card is measured again.
        updateCardWidth();
        update();
    }
}

void KitDialog::showEvent(QShowEvent* event)
{
    // Placed before the base class runs, because QDialog centres a dialog that has no position of
    // its own yet.
    coverParentWindow();
    QDialog::showEvent(event);
}

bool KitDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parentWindow && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        coverParentWindow();
    }
    // The filter only watches; the window still gets its own move and resize events.
    return QDialog::eventFilter(watched, event);
}

void KitDialog::coverParentWindow()
{
    if (m_parentWindow) {
        setGeometry(m_parentWindow->geometry());
        // The picture is taken on the first call, while it is still empty, and again only after a
        // change of size; a mere move keeps it. Sizes are compared free of the pixel ratio: at
        // ratio 2 a window of 800 by 600 gives 1600 by 1200 pixels, yet counts as equal.
        if (!m_composited && m_parentPicture.deviceIndependentSize() != QSizeF(m_parentWindow->size())) {
            m_parentPicture = m_parentWindow->grab();
        }
    }
    // Comes after setGeometry(), since the width limit is taken from the dialog's own new width.
    updateCardWidth();
    if (!m_parentWindow) {
        // Without a window to dim, just the card, in the middle of the screen.
        adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect placed = geometry();
            placed.moveCenter(screen->availableGeometry().center());
            setGeometry(placed);
        }
    }
}

void KitDialog::updateCardWidth()
{
    int maxWidth = maxCardWidth;
    if (m_parentWindow) {
        maxWidth = std::min(maxWidth, width() - 2 * insetHorizontal);
    }
    // std::clamp() needs its lower bound not to exceed the upper one. If the minimum were 280 and
    // the window left only 200, both bounds would become 200 and the card would take 200.
    const int cardWidth = std::clamp(preferredCardWidth(), std::min(minCardWidth, maxWidth), maxWidth);
    // In a window narrower than the two insets the limit is negative, so the width stops at 0.
    m_card->setFixedWidth(std::max(0, cardWidth));
}

// KitConfirmationDialog

KitConfirmationDialog::KitConfirmationDialog(const KitConfirmationRequest& request, QWidget* parent)
    : KitDialog(parent)
    , m_request(request)
{
    setObjectName(QStringLiteral("kit-confirmation-dialog"));
    setWindowTitle(request.title);
    card()->setObjectName(QStringLiteral("kit-confirmation-card"));

    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
    m_title = new QLabel(request.title, card());
    m_title->setObjectName(QStringLiteral("kit-confirmation-title"));
    m_title->setWordWrap(true);
    // Plain text shows markup characters as typed, and it keeps widestLine() right, which measures
    // the raw string.
    m_title->setTextFormat(Qt::PlainText);
    setDiaryTextRole(m_title, DiaryTextRole::titleLarge);
    column->addWidget(m_title);
    column->addSpacing(8);
    m_message = new QLabel(request.message, card());
    m_message->setObjectName(QStringLiteral("kit-confirmation-message"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    setDiaryTextRole(m_message, DiaryTextRole::bodyMedium);
    // A hidden label takes no room in the layout, though the fixed spacing around it remains.
    m_message->setVisible(!request.message.isEmpty());
    column->addWidget(m_message);
    column->addSpacing(padding);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = new KitActionButton(request.cancelLabel, KitActionButtonVariant::plain, card());
    m_cancel->setObjectName(QStringLiteral("kit-confirmation-cancel"));
    // Giving the button an action is also what enables it; the same goes for the confirm button.
    m_cancel->setOnPressed([this] { reject(); });
    actions->addWidget(m_cancel);
    m_confirm = new KitActionButton(request.confirmLabel, KitActionButtonVariant::plain, card());
    m_confirm->setObjectName(QStringLiteral("kit-confirmation-confirm"));
    m_confirm->setDanger(true);
    m_confirm->setOnPressed([this] { accept(); });
    actions->addWidget(m_confirm);
    column->addLayout(actions);

    // Sizes the card now that its content exists. From the base constructor the call could not
    // reach this class's preferredCardWidth().
    coverParentWindow();
}

int KitConfirmationDialog::preferredCardWidth() const
{
    // The confirm button is the last widget made, so once it is set the title, message and cancel
    // button exist too. A theme event may ask for the width before that.
    if (!m_confirm) {
        return minCardWidth; // still being built
    }
    // As wide as the longest line needs; longer texts wrap.
    m_title->ensurePolished();
    m_message->ensurePolished();
    // The 8 is the spacing of the button row and has to change with it.
    const int actionsWidth = m_cancel->sizeHint().width() + 8 + m_confirm->sizeHint().width();
    // Lines of 180 and 260 and buttons of 150 give 260 plus the padding on both sides;
    // updateCardWidth() then limits the result.
    return std::max({widestLine(m_title), widestLine(m_message), actionsWidth}) + 2 * padding;
}

QFuture<bool> showKitConfirmationDialog(ProviderContainer& container, QWidget* context, const QString& title,
                                        const QString& message, const QString& confirmLabel, const QString& cancelLabel)
{
    // All four texts are of the same type, so a swap would compile unnoticed; the order is title,
    // message, confirm, cancel.
    return container.read(modalDialogsProvider)->confirm(context, {title, message, confirmLabel, cancelLabel});
}
