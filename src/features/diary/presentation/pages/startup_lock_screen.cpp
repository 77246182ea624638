/*
 * Shows a passcode card in the middle of the page and runs the check behind it. The button and
 * Enter both end in unlock(), which turns invalid text away, marks the screen busy, hands the text
 * to the session and returns through a continuation that clears the busy state and reports a
 * failure. The page, not the card widget, paints the card's ground and shadow, so the page watches
 * the card's geometry to know when to repaint. The blurred shadow is kept between paints under a
 * key made of its varying inputs.
 */
#include "features/diary/presentation/pages/startup_lock_screen.h"

#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style.h"
#include "app/theme/diary_theme.h"
#include "app/theme/image_blur.h"
#include "core/state/future_utils.h"
#include "features/diary/presentation/localization/passcode_strings.h"
#include "features/diary/presentation/views/passcode_fields.h"
#include "features/diary/services/password_settings.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace {

// One soft shadow like the shell's panels: a blur radius of 24 (a deviation of about 14.4),
// falling 10 below the card.
constexpr qreal shadowSigma = 24 * 0.57735 + 0.5;
constexpr qreal shadowOffsetY = 10;

} // namespace

namespace {

// paintEvent() takes its colours and radius from the applied theme, so changeEvent() answers each
// of these three with a repaint.
bool isThemeChange(QEvent::Type type)
{
    return type == QEvent::StyleChange || type == QEvent::PaletteChange || type == QEvent::FontChange;
}

/// A widget that fills itself with the theme's page colour.
void makePlainPage(QWidget* page)
{
    // Qt does this fill before paintEvent() runs, so the shadow and the card are drawn on top of
    // it.
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Window);
}

} // namespace

// StartupLockScreen

StartupLockScreen::StartupLockScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_session(container.read(startupUnlockSessionControllerProvider))
{
    setObjectName(QStringLiteral("startup-lock-screen"));
    makePlainPage(this);

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("startup-lock-card"));
    m_card->setMaximumWidth(maxCardWidth);
    // Maximum makes the size hint the card's greatest height, so spare height goes to the
    // stretches above and below it.
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The page paints the card and its shadow, which reaches past the card's own area.
    m_card->installEventFilter(this);
    // In the middle, as wide as the page allows up to the card's limit.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    outer->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The stretch of 1000 against 1 gives the card nearly all the width until it meets its limit.
    // On a page 1000 wide, 952 is left inside the margins; the card takes 420 and each side gets
    // 266.
    row->addWidget(m_card, 1000);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    column->setSpacing(0);
    m_title = new QLabel(m_card);
    m_title->setObjectName(QStringLiteral("startup-lock-title"));
    m_title->setWordWrap(true);
    setDiaryTextRole(m_title, DiaryTextRole::headlineMedium);
    column->addWidget(m_title);
    column->addSpacing(8);
    m_hint = new QLabel(m_card);
    m_hint->setObjectName(QStringLiteral("startup-lock-hint"));
    m_hint->setWordWrap(true);
    setDiaryTextRole(m_hint, DiaryTextRole::bodyMedium);
    column->addWidget(m_hint);
    column->addSpacing(20);
    m_field = new PasswordDialogField(m_card);
    m_field->setObjectName(QStringLiteral("startup-passcode-field"));
    column->addWidget(m_field);
    column->addSpacing(12);
    m_error = new PasscodeErrorLabel(m_card);
    m_error->setObjectName(QStringLiteral("startup-lock-error"));
    // The space under the error goes with it.
    m_error->setContentsMargins(0, 0, 0, 12);
    column->addWidget(m_error);
    m_unlock = new KitActionButton(QString(), KitActionButtonVariant::filled, m_card);
    m_unlock->setObjectName(QStringLiteral("startup-unlock-button"));
    m_unlock->setExpand(true);
    m_unlock->setStadium(true);
    m_unlock->setSpinnerInPlaceOfLabel(true);
    m_unlock->setOnPressed([this] { unlock(); });
    column->addWidget(m_unlock);

    connect(m_field, &QLineEdit::returnPressed, this, &StartupLockScreen::unlock);
    connect(m_field, &QLineEdit::textChanged, m_error, [this] { m_error->setError({}); });
    // Focus given to the screen as a whole lands in the field.
    setFocusProxy(m_field);
    updateTexts();
}

QString StartupLockScreen::errorText() const
{
    return m_error->error();
}

void StartupLockScreen::unlock()
{
    // Enter reaches this method without going through the button, so the button's loading state
    // alone could not keep a second check from starting.
    if (m_busy) {
        return;
    }
    // setBusy() leaves the field alone, so the text may change while a check runs; the check works
    // on this copy.
    const QString passcode = m_field->text();
    if (!isValidPassword(passcode)) {
        m_error->setError(PasscodeStrings(locale()).passcodeCannotBeEmpty());
        return;
    }
    setBusy(true);
    continueOn(this, m_session->unlock(passcode), [this](QFuture<bool> done) {
        // Cleared before takeResult(), which may throw, so a wrong passcode and a read failure
        // both leave the screen ready for another try.
        setBusy(false);
        try {
            if (!takeResult(done)) {
                m_error->setError(PasscodeStrings(locale()).unlockFailed());
            }
            // Unlocked: the gate takes this screen away.
        } catch (const AppException& error) {
            m_error->setError(AppStrings(locale()).passwordInitializationFailed(error.toString()));
        }
    });
}

void StartupLockScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_unlock->setLoading(busy);
}

void StartupLockScreen::updateTexts()
{
    const PasscodeStrings strings(locale());
    m_title->setText(strings.unlockAppTitle());
    m_hint->setText(strings.unlockAppHint());
    m_field->setPlaceholderText(strings.passcodeHint());
    m_unlock->setLabel(strings.unlockAction());
}

void StartupLockScreen::paintEvent(QPaintEvent*)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    const auto& style = theme.components.card;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts a stroke of width 1 on whole pixels. A card from x 100 to 520
    // becomes 100.5 to 519.5, and its left stroke covers exactly 100 to 101.
    const QRectF card = QRectF(m_card->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A theme radius below 16 is raised to 16; a larger one is kept.
    const qreal radius = std::max<qreal>(style.radius, 16);

    // A soft shadow: the card's shape in the shadow colour, blurred, a little lower than it.
    const int margin = shadowMargin();
    // The image carries the margin on each side, so its corner lies that far up and left of the
    // card, then 10 lower. For a card rectangle starting at (100.5, 200.5) and a margin of 44 it
    // is drawn at (56.5, 166.5).
    painter.drawImage(QPointF(card.x() - margin, card.y() - margin + shadowOffsetY),
                      cardShadow(card.size(), radius, style.shadow));

    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    painter.fillPath(shape, style.background);
    // A theme border without width or with a fully transparent colour counts as none, and a line
    // of width 1 in the outline colour takes its place.
    const bool hasBorder = style.border.width > 0 && style.border.color.alpha() > 0;
    painter.setPen(QPen(hasBorder ? style.border.color : colorAt(theme.scheme.outlineVariant, 0.42),
                        hasBorder ? style.border.width : 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

int StartupLockScreen::shadowMargin()
{
    // A Gaussian blur has all but faded out at three deviations: 3 * 14.36 is about 43.07, rounded
    // up to 44.
    return qCeil(3 * shadowSigma);
}

const QImage& StartupLockScreen::cardShadow(const QSizeF& size, qreal radius, const QColor& color)
{
    const qreal ratio = devicePixelRatioF();
    // Whatever changes the picture has to be in the key, or a stale shadow would be drawn. HexArgb
    // includes the alpha, so colours that differ only in opacity get different keys; the pixel
    // ratio covers a move to another screen.
    const QString key = QStringLiteral("%1x%2@%3/%4/%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio)
                            .arg(radius)
                            .arg(color.name(QColor::HexArgb));
    if (key == m_shadowKey) {
        return m_shadow;
    }
    // Only the latest shadow is kept. The returned reference is to the member, so a later call
    // with another key changes what it shows.
    m_shadowKey = key;
    m_shadow = roundedShadowImage(size, radius, color, shadowSigma, shadowMargin(), ratio);
    return m_shadow;
}

void StartupLockScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
    } else if (isThemeChange(event->type())) {
        update();
    }
}

bool StartupLockScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and then passed on, so the card still handles its own move or
    // resize.
    if (watched == m_card && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void StartupLockScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a lock screen that is on screen takes the focus: the gates of covered pages have
    // theirs too, hidden, and must not pull the focus away.
    m_field->setFocus(Qt::OtherFocusReason);
}

// AppStartupLockGate
