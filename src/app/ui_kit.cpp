#include "app/ui_kit.h"

#include "app/icons/material_icons.h"
#include "app/modal_dialogs.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style.h"
#include "app/theme/diary_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr QChar ellipsis(0x2026);

bool isKeyboardFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

bool isActivationKey(const QKeyEvent* event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat();
}

bool isHoverChange(QEvent::Type type)
{
    return type == QEvent::HoverEnter || type == QEvent::HoverLeave;
}

bool isThemeChange(QEvent::Type type)
{
    return type == QEvent::StyleChange || type == QEvent::PaletteChange || type == QEvent::FontChange;
}

/// The whole pixels a line of text takes (its exact advance rounded up), so that a control sized
/// to its text never elides it.
int textWidth(const QFont& font, const QString& text)
{
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

/// The leading piece of a control's content row: the icon, an activity indicator or some text.
struct LeadingContent {
    enum class Kind { none, icon, spinner, text } kind = Kind::none;
    QString iconName;
    qreal spinnerAngle = 0;
    QString text;
    QFont textFont;
    int size = 0;
};

/// Draws the leading piece and the label as one row centred in the box, the label elided to
/// what is left of the box's width.
void drawContentRow(QPainter& painter, const QWidget* widget, const QRect& box, const LeadingContent& leading,
                       int spacing, const QString& label, const QFont& labelFont, const QColor& color)
{
    const QFontMetricsF metrics(labelFont);
    int leadingWidth = 0;
    if (leading.kind == LeadingContent::Kind::text) {
        leadingWidth = textWidth(leading.textFont, leading.text);
    } else if (leading.kind != LeadingContent::Kind::none) {
        leadingWidth = leading.size;
    }
    const int gap = leading.kind == LeadingContent::Kind::none ? 0 : spacing;
    const QString shown = metrics.elidedText(label, Qt::ElideRight, std::max(0, box.width() - leadingWidth - gap));
    const int rowWidth = leadingWidth + gap + textWidth(labelFont, shown);
    int x = box.left() + std::max(0, (box.width() - rowWidth) / 2);
    const int centreY = box.top() + box.height() / 2;

    switch (leading.kind) {
    case LeadingContent::Kind::none:
        break;
    case LeadingContent::Kind::icon:
        painter.drawPixmap(x, centreY - leading.size / 2, materialIcon(leading.iconName, color, leading.size, widget));
        break;
    case LeadingContent::Kind::spinner: {
        painter.save();
        QPen pen(color, 2.0);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF arc(x + 2.0, centreY - leading.size / 2.0 + 2.0, leading.size - 4.0, leading.size - 4.0);
        // Qt angles are in 1/16 degree and turn counter-clockwise; the arc spins clockwise.
        painter.drawArc(arc, qRound(-leading.spinnerAngle * 16), 270 * 16);
        painter.restore();
        break;
    }
    case LeadingContent::Kind::text: {
        painter.save();
        painter.setFont(leading.textFont);
        painter.setPen(color);
        painter.drawText(QRect(x, box.top(), leadingWidth, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         leading.text);
        painter.restore();
        break;
    }
    }
    x += leadingWidth + gap;
    painter.setFont(labelFont);
    painter.setPen(color);
    painter.drawText(QRect(x, box.top(), box.right() + 1 - x, box.height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

/// Fills the shape, lays the hover or press layer over it and strokes its 1-wide border.
void drawControlBox(QPainter& painter, const QRectF& bounds, qreal radius, const KitControlLook& look,
                    const QColor& stateLayer)
{
    const QRectF box = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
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
    const QRectF ring = bounds.adjusted(1.5, 1.5, -1.5, -1.5);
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
    font.setFamilies({QStringLiteral("Noto Color Emoji"), base.family()});
    return font;
}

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

KitControlLook kitPillLook(const DiaryTheme& theme, bool selected)
{
    const DiaryColorScheme& s = theme.scheme;
    if (selected) {
        return {colorAt(s.primary, theme.pick(0.2, 0.08)), s.primary, colorAt(s.primary, theme.pick(0.28, 0.16)), 700};
    }
    return {colorAt(theme.cardColor, theme.pick(0.58, 0.48)), s.onSurfaceVariant,
            colorAt(s.outlineVariant, theme.pick(0.42, 0.28)), 600};
}

// KitActionButton

KitActionButton::KitActionButton(const QString& label, KitActionButtonVariant variant, QWidget* parent)
    : QAbstractButton(parent)
    , m_variant(variant)
{
    setObjectName(QStringLiteral("kit-action-button"));
    setText(label);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &KitActionButton::runAction);

    m_spinner.setStartValue(0.0);
    m_spinner.setEndValue(360.0);
    m_spinner.setDuration(900);
    m_spinner.setLoopCount(-1);
    connect(&m_spinner, &QVariantAnimation::valueChanged, this, [this] { update(); });
    updateEnabled();
}

void KitActionButton::setLabel(const QString& label)
{
    if (label == text()) {
        return;
    }
    setText(label);
    updateGeometry();
}

void KitActionButton::setOnPressed(std::function<void()> action)
{
    m_onPressed = std::move(action);
    updateEnabled();
}

void KitActionButton::setIconName(const QString& name)
{
    if (name == m_iconName) {
        return;
    }
    m_iconName = name;
    updateGeometry();
    update();
}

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
    m_minHeight = std::max(0, height);
    updateGeometry();
}

void KitActionButton::setInsets(const QMargins& insets)
{
    m_insets = insets;
    updateGeometry();
    update();
}

KitControlLook KitActionButton::look() const
{
    return kitActionButtonLook(appliedDiaryTheme(), m_variant, m_danger);
}

QString KitActionButton::displayedLabel() const
{
    const int available = width() - m_insets.left() - m_insets.right() - leadingWidth();
    return QFontMetricsF(labelFont()).elidedText(text(), Qt::ElideRight, std::max(0, available));
}

QFont KitActionButton::labelFont() const
{
    return appliedDiaryTheme().text.labelLarge.withWeight(700).font(font());
}

int KitActionButton::leadingWidth() const
{
    return m_loading || !m_iconName.isEmpty() ? iconSize + iconSpacing : 0;
}

QSize KitActionButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    const int contentHeight = std::max(metrics.height(), leadingWidth() > 0 ? int(iconSize) : 0);
    const int width = m_insets.left() + leadingWidth() + textWidth(labelFont(), text()) + m_insets.right();
    return {width, std::max(m_minHeight, m_insets.top() + contentHeight + m_insets.bottom())};
}

QSize KitActionButton::minimumSizeHint() const
{
    const int labelWidth = text().isEmpty() ? 0 : textWidth(labelFont(), ellipsis);
    return {m_insets.left() + leadingWidth() + labelWidth + m_insets.right(), sizeHint().height()};
}

bool KitActionButton::event(QEvent* event)
{
    if (isHoverChange(event->type())) {
        update();
    }
    return QAbstractButton::event(event);
}

void KitActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(paintOpacity());
    const KitControlLook colors = look();
    drawControlBox(painter, rect(), cornerRadius, colors, stateLayer(this, colors.content));
    if (hasFocus() && m_keyboardFocus) {
        drawFocusRing(painter, rect(), cornerRadius,
                      m_danger ? appliedDiaryTheme().scheme.error : appliedDiaryTheme().scheme.primary);
    }

    LeadingContent leading;
    leading.size = iconSize;
    if (m_loading) {
        leading.kind = LeadingContent::Kind::spinner;
        leading.spinnerAngle = m_spinner.currentValue().toReal();
    } else if (!m_iconName.isEmpty()) {
        leading.kind = LeadingContent::Kind::icon;
        leading.iconName = m_iconName;
    }
    drawContentRow(painter, this, rect().marginsRemoved(m_insets), leading, iconSpacing, text(), labelFont(),
                   colors.content);
}

void KitActionButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (isThemeChange(event->type())) {
        updateGeometry();
        update();
    } else if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void KitActionButton::keyPressEvent(QKeyEvent* event)
{
    if (isActivationKey(event)) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void KitActionButton::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = isKeyboardFocusReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

void KitActionButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    updateSpinner();
}

void KitActionButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    updateSpinner();
}

void KitActionButton::runAction()
{
    if (!m_onPressed || m_loading) {
        return;
    }
    // A copy: the action may replace the button's action or delete the button.
    const std::function<void()> action = m_onPressed;
    action();
}

void KitActionButton::updateEnabled()
{
    setEnabled(m_onPressed && !m_loading);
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
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("kit-pill"));
    setText(label);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &KitPill::runAction);
    setOnPressed({});
}

void KitPill::setLabel(const QString& label)
{
    if (label == text()) {
        return;
    }
    setText(label);
    updateGeometry();
}

void KitPill::setIconName(const QString& name)
{
    m_iconName = name;
    updateGeometry();
    update();
}

void KitPill::setLeading(const QString& leading)
{
    m_leading = leading;
    updateGeometry();
    update();
}

void KitPill::setOnPressed(std::function<void()> action)
{
    m_onPressed = std::move(action);
    const bool pressable = isPressable();
    // A plain label neither takes focus nor keeps clicks from what lies below it.
    setFocusPolicy(pressable ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, !pressable);
    setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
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

void KitPill::setInsets(const QMargins& insets)
{
    m_insets = insets;
    updateGeometry();
    update();
}

KitControlLook KitPill::look() const
{
    return kitPillLook(appliedDiaryTheme(), m_selected);
}

QFont KitPill::labelFont() const
{
    return appliedDiaryTheme().text.labelLarge.withWeight(look().weight).font(font());
}

QFont KitPill::leadingFont() const
{
    return kitEmojiFont(labelFont());
}

int KitPill::leadingWidth() const
{
    if (!m_leading.isEmpty()) {
        return textWidth(leadingFont(), m_leading) + spacing;
    }
    return m_iconName.isEmpty() ? 0 : iconSize + spacing;
}

QSize KitPill::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    int contentHeight = metrics.height();
    if (!m_leading.isEmpty()) {
        contentHeight = std::max(contentHeight, QFontMetrics(leadingFont()).height());
    } else if (!m_iconName.isEmpty()) {
        contentHeight = std::max(contentHeight, int(iconSize));
    }
    return {m_insets.left() + leadingWidth() + textWidth(labelFont(), text()) + m_insets.right(),
            m_insets.top() + contentHeight + m_insets.bottom()};
}

QSize KitPill::minimumSizeHint() const
{
    const int labelWidth = text().isEmpty() ? 0 : textWidth(labelFont(), ellipsis);
    return {m_insets.left() + leadingWidth() + labelWidth + m_insets.right(), sizeHint().height()};
}

bool KitPill::event(QEvent* event)
{
    if (isHoverChange(event->type())) {
        update();
    }
    return QAbstractButton::event(event);
}

void KitPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KitControlLook colors = look();
    const QColor layer = isPressable() ? stateLayer(this, colors.content) : QColor(Qt::transparent);
    // A stadium: the radius is half the height.
    drawControlBox(painter, rect(), height() / 2.0, colors, layer);
    if (isPressable() && hasFocus() && m_keyboardFocus) {
        drawFocusRing(painter, rect(), height() / 2.0, appliedDiaryTheme().scheme.primary);
    }

    LeadingContent leading;
    if (!m_leading.isEmpty()) {
        leading.kind = LeadingContent::Kind::text;
        leading.text = m_leading;
        leading.textFont = leadingFont();
    } else if (!m_iconName.isEmpty()) {
        leading.kind = LeadingContent::Kind::icon;
        leading.iconName = m_iconName;
        leading.size = iconSize;
    }
    drawContentRow(painter, this, rect().marginsRemoved(m_insets), leading, spacing, text(), labelFont(),
                   colors.content);
}

void KitPill::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (isThemeChange(event->type())) {
        updateGeometry();
        update();
    }
}

void KitPill::keyPressEvent(QKeyEvent* event)
{
    if (isPressable() && isActivationKey(event)) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void KitPill::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = isKeyboardFocusReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

void KitPill::runAction()
{
    if (!m_onPressed) {
        return;
    }
    const std::function<void()> action = m_onPressed;
    action();
}

// KitConfirmationDialog

namespace {

constexpr int dialogPadding = 24;
constexpr int dialogMinWidth = 280;
constexpr int dialogMaxWidth = 560;
/// Space kept free between the card and the window's edges.
constexpr int dialogInsetHorizontal = 40;
constexpr int dialogInsetVertical = 24;

int widestLine(const QLabel* label)
{
    int widest = 0;
    for (const QString& line : label->text().split(u'\n')) {
        widest = std::max(widest, textWidth(label->font(), line));
    }
    return widest;
}

} // namespace

KitConfirmationDialog::KitConfirmationDialog(const KitConfirmationRequest& request, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_request(request)
    , m_parentWindow(parent ? parent->window() : nullptr)
{
    setObjectName(QStringLiteral("kit-confirmation-dialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    setWindowTitle(request.title);

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("kit-confirmation-card"));
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(dialogInsetHorizontal, dialogInsetVertical, dialogInsetHorizontal, dialogInsetVertical);
    outer->addWidget(m_card, 0, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(dialogPadding, dialogPadding, dialogPadding, dialogPadding);
    column->setSpacing(0);
    m_title = new QLabel(request.title, m_card);
    m_title->setObjectName(QStringLiteral("kit-confirmation-title"));
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    setDiaryTextRole(m_title, DiaryTextRole::titleLarge);
    column->addWidget(m_title);
    column->addSpacing(8);
    m_message = new QLabel(request.message, m_card);
    m_message->setObjectName(QStringLiteral("kit-confirmation-message"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    setDiaryTextRole(m_message, DiaryTextRole::bodyMedium);
    m_message->setVisible(!request.message.isEmpty());
    column->addWidget(m_message);
    column->addSpacing(dialogPadding);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = new KitActionButton(request.cancelLabel, KitActionButtonVariant::plain, m_card);
    m_cancel->setObjectName(QStringLiteral("kit-confirmation-cancel"));
    m_cancel->setOnPressed([this] { reject(); });
    actions->addWidget(m_cancel);
    m_confirm = new KitActionButton(request.confirmLabel, KitActionButtonVariant::plain, m_card);
    m_confirm->setObjectName(QStringLiteral("kit-confirmation-confirm"));
    m_confirm->setDanger(true);
    m_confirm->setOnPressed([this] { accept(); });
    actions->addWidget(m_confirm);
    column->addLayout(actions);

    if (m_parentWindow) {
        m_parentWindow->installEventFilter(this);
    }
    coverParentWindow();
}

void KitConfirmationDialog::paintEvent(QPaintEvent*)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    const auto& style = theme.components.dialog;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Replaces whatever the style drew: the window itself is the dimmed barrier.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), m_parentWindow ? colorAt(Qt::black, barrierOpacity) : QColor(Qt::transparent));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const qreal border = style.border.width;
    const QRectF card = QRectF(m_card->geometry()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(border > 0 ? QPen(style.border.color, border) : QPen(Qt::NoPen));
    painter.setBrush(style.background);
    painter.drawRoundedRect(card, style.radius, style.radius);
}

void KitConfirmationDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (isThemeChange(event->type())) {
        updateCardWidth();
        update();
    }
}

void KitConfirmationDialog::showEvent(QShowEvent* event)
{
    coverParentWindow();
    QDialog::showEvent(event);
}

bool KitConfirmationDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parentWindow && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        coverParentWindow();
    }
    return QDialog::eventFilter(watched, event);
}

void KitConfirmationDialog::coverParentWindow()
{
    if (m_parentWindow) {
        setGeometry(m_parentWindow->geometry());
    }
    updateCardWidth();
    if (!m_parentWindow) {
        adjustSize();
    }
}

void KitConfirmationDialog::updateCardWidth()
{
    // As wide as the longest line needs, within the dialog's bounds; longer texts wrap.
    m_title->ensurePolished();
    m_message->ensurePolished();
    const int actionsWidth = m_cancel->sizeHint().width() + 8 + m_confirm->sizeHint().width();
    const int content = std::max({widestLine(m_title), widestLine(m_message), actionsWidth});
    int maxWidth = dialogMaxWidth;
    if (m_parentWindow) {
        maxWidth = std::min(maxWidth, width() - 2 * dialogInsetHorizontal);
    }
    const int cardWidth = std::clamp(content + 2 * dialogPadding, std::min(dialogMinWidth, maxWidth), maxWidth);
    m_card->setFixedWidth(std::max(0, cardWidth));
}

QFuture<bool> showKitConfirmationDialog(ProviderContainer& container, QWidget* context, const QString& title,
                                        const QString& message, const QString& confirmLabel, const QString& cancelLabel)
{
    return container.read(modalDialogsProvider)->confirm(context, {title, message, confirmLabel, cancelLabel});
}
