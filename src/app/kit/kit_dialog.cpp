/*
 * Shows a frameless modal dialog laid over its parent window and keeps a card inside it at a width
 * the subclass asks for. The base constructor only builds the empty card and watches the parent
 * window. The subclass fills the card and then calls coverParentWindow, which takes over the
 * parent's geometry and has updateCardWidth ask preferredCardWidth. Showing the dialog or moving
 * or resizing the parent runs that path again, while a theme change only measures the card anew.
 * The confirmation dialog adds two texts and two buttons, whose presses end it with different
 * results.
 */
#include "app/kit/kit_dialog.h"

#include "app/kit/kit_control_look.h"
#include "app/kit/kit_pressable.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style.h"
#include "app/theme/diary_theme.h"
#include "core/platform/window_compositing.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

// KitDialog

namespace {

// Measures the text as if it never wrapped, split only at its own line breaks. For "ab\nabcdef"
// the second line decides.
int widestLine(const QLabel* label)
{
    int widest = 0;
    for (const QString& line : label->text().split(u'\n')) {
        widest = std::max(widest, kitTextWidth(label->font(), line));
    }
    return widest;
}

} // namespace

KitDialog::KitDialog(QWidget* parent)
    : KitDialog(parent, Placement())
{
}

// Does not size anything yet: preferredCardWidth is pure virtual and cannot be reached while the
// base is under construction.
KitDialog::KitDialog(QWidget* parent, const Placement& placement)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_placement(placement)
    , m_parentWindow(parent ? parent->window() : nullptr)
{
    // Where windows are not composited (X11 without a compositing manager) a transparent window
    // shows black; the dialog then paints a picture of the window it covers instead.
    m_composited = translucentWindowsSupported();
    setAttribute(Qt::WA_TranslucentBackground, m_composited);
    setModal(true);
    m_card = new QWidget(this);
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(placement.insets);
    // With an alignment the card keeps its own size within the cell; without one the grid would
    // stretch it over the window.
    outer->addWidget(m_card, 0, 0, placement.alignment);
    if (m_parentWindow) {
        // A dialog is a window of its own, so it does not follow the parent window by itself;
        // eventFilter does that.
        m_parentWindow->installEventFilter(this);
    }
}

void KitDialog::paintEvent(QPaintEvent*)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor barrier = colorAt(Qt::black, m_placement.barrierOpacity);
    if (m_composited) {
        // Replaces whatever the style drew: the window itself is the dimmed barrier.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Source mode writes the barrier's alpha as it is instead of blending it with what is
        // there. Without a parent window the area around the card becomes fully transparent.
        painter.fillRect(rect(), m_parentWindow ? barrier : QColor(Qt::transparent));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (m_parentWindow) {
        painter.drawPixmap(rect(), m_parentPicture);
        painter.fillRect(rect(), barrier);
    } else {
        painter.fillRect(rect(), theme.pageBackground);
    }
    paintCard(painter, QRectF(m_card->geometry()));
}

void KitDialog::paintCard(QPainter& painter, const QRectF& card)
{
    const auto& style = appliedDiaryTheme().components.dialog;
    const qreal border = style.border.width;
    painter.setPen(border > 0 ? QPen(style.border.color, border) : QPen(Qt::NoPen));
    painter.setBrush(style.background);
    // A pen is centred on its path, so the rectangle moves in by half the border: a border of 2
    // moves it in by 1 and the stroke stays inside the card.
    painter.drawRoundedRect(card.adjusted(border / 2, border / 2, -border / 2, -border / 2), style.radius,
                            style.radius);
}

void KitDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (isKitThemeChange(event->type())) {
        // A theme can bring other fonts, and the card's width is measured from its texts.
        updateCardWidth();
        update();
    }
}

void KitDialog::showEvent(QShowEvent* event)
{
    // Done before the base handler, so the dialog already has an explicit place when QDialog would
    // otherwise choose one.
    coverParentWindow();
    QDialog::showEvent(event);
}

bool KitDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parentWindow && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        coverParentWindow();
    }
    return QDialog::eventFilter(watched, event);
}

void KitDialog::coverParentWindow()
{
    if (m_parentWindow) {
        setGeometry(m_parentWindow->geometry());
        // The picture is taken again only when the size differs, so a mere move reuses it. Sizes
        // are compared without the pixel ratio: at ratio 2 a window of 800 by 600 gives 1600 by
        // 1200 pixels, which still counts as 800 by 600.
        if (!m_composited && m_parentPicture.deviceIndependentSize() != QSizeF(m_parentWindow->size())) {
            m_parentPicture = m_parentWindow->grab();
        }
    }
    // Must follow setGeometry, because the limit is derived from the dialog's new width.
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
    int maxWidth = m_placement.maxCardWidth;
    if (m_parentWindow) {
        maxWidth = std::min(maxWidth, width() - m_placement.insets.left() - m_placement.insets.right());
    }
    // The lower bound drops with the upper one, as std::clamp needs them in order. With insets of
    // 40 on both sides, a window 300 wide leaves 220, so the card is 220 and not 280; in a window
    // 1000 wide a wish for 200 becomes 280.
    const int cardWidth = std::clamp(preferredCardWidth(), std::min(minCardWidth, maxWidth), maxWidth);
    // A window narrower than its insets gives a negative width, which becomes 0.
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
    // No automatic spacing, so the gaps are just the ones added explicitly below.
    column->setSpacing(0);
    m_title = new QLabel(request.title, card());
    m_title->setObjectName(QStringLiteral("kit-confirmation-title"));
    m_title->setWordWrap(true);
    // Plain text shows markup characters in a title literally instead of interpreting them.
    m_title->setTextFormat(Qt::PlainText);
    setDiaryTextRole(m_title, DiaryTextRole::titleLarge);
    column->addWidget(m_title);
    column->addSpacing(8);
    m_message = new QLabel(request.message, card());
    m_message->setObjectName(QStringLiteral("kit-confirmation-message"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    setDiaryTextRole(m_message, DiaryTextRole::bodyMedium);
    m_message->setVisible(!request.message.isEmpty());
    column->addWidget(m_message);
    column->addSpacing(padding);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = new KitActionButton(request.cancelLabel, KitActionButtonVariant::plain, card());
    m_cancel->setObjectName(QStringLiteral("kit-confirmation-cancel"));
    // The result is 2, distinct from QDialog's Rejected (0) and Accepted (1), so a caller can tell
    // this button from Escape.
    m_cancel->setOnPressed([this] { done(cancelledResult); });
    actions->addWidget(m_cancel);
    m_confirm = new KitActionButton(request.confirmLabel, KitActionButtonVariant::plain, card());
    m_confirm->setObjectName(QStringLiteral("kit-confirmation-confirm"));
    m_confirm->setDanger(request.destructive);
    m_confirm->setOnPressed([this] { accept(); });
    actions->addWidget(m_confirm);
    column->addLayout(actions);
    // A destructive request skips this block, so its confirm action is not given the focus here.
    if (!request.destructive) {
        // The safe action is where Enter and Space land first.
        setFocusProxy(m_confirm);
        m_confirm->setFocus();
    }

    coverParentWindow();
}

int KitConfirmationDialog::preferredCardWidth() const
{
    // The confirm button is created last, so once it is set the labels and the cancel button exist
    // too.
    if (!m_confirm) {
        return minCardWidth; // still being built
    }
    // As wide as the longest line needs; longer texts wrap.
    m_title->ensurePolished();
    m_message->ensurePolished();
    // The 8 repeats the spacing of the button row and has to change with it.
    const int actionsWidth = m_cancel->sizeHint().width() + 8 + m_confirm->sizeHint().width();
    // With a title of 150, a message of 300 and buttons of 180 together, the result is 300 + 2 *
    // 24 = 348; updateCardWidth then applies the limits.
    return std::max({widestLine(m_title), widestLine(m_message), actionsWidth}) + 2 * padding;
}
