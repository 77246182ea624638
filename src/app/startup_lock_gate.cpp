#include "app/startup_lock_gate.h"

#include "app/icons/material_icons.h"
#include "app/localization/app_strings.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style.h"
#include "app/theme/diary_theme.h"
#include "app/ui_kit.h"
#include "core/state/future_utils.h"
#include "features/diary/services/password_settings.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool isThemeChange(QEvent::Type type)
{
    return type == QEvent::StyleChange || type == QEvent::PaletteChange || type == QEvent::FontChange;
}

/// The layer a lock view lies on. It fills the gate and keeps every key and pointer event that
/// the lock view leaves alone from travelling on to what lies behind the gate (the router takes
/// Escape and the mouse's back button to pop a page, for one).
class LockOverlay final : public QWidget {
public:
    LockOverlay(const QString& identity, QWidget* view, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(identity);
        setAttribute(Qt::WA_NoMousePropagation);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
    void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
};

/// A widget that fills itself with the theme's page colour.
void makePlainPage(QWidget* page)
{
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Window);
}

} // namespace

// PasswordDialogField

PasswordDialogField::PasswordDialogField(QWidget* parent)
    : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    // A passcode is no text to complete, correct or capitalise.
    setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_visibility = addAction(QIcon(), QLineEdit::TrailingPosition);
    m_visibility->setObjectName(QStringLiteral("passcode-visibility-action"));
    connect(m_visibility, &QAction::triggered, this, [this] { setTextVisible(!isTextVisible()); });
    if (QWidget* button = visibilityButton()) {
        button->setObjectName(QStringLiteral("passcode-visibility-toggle"));
        button->setCursor(Qt::PointingHandCursor);
    }
    updateVisibilityIcon();
}

QWidget* PasswordDialogField::visibilityButton() const
{
    for (QObject* object : m_visibility->associatedObjects()) {
        if (auto* widget = qobject_cast<QWidget*>(object); widget && widget != this) {
            return widget;
        }
    }
    return nullptr;
}

void PasswordDialogField::setTextVisible(bool visible)
{
    if (visible == isTextVisible()) {
        return;
    }
    setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    // Plain text or not, the passcode is never offered to suggestions.
    setInputMethodHints(inputMethodHints() | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    updateVisibilityIcon();
}

void PasswordDialogField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (isThemeChange(event->type())) {
        updateVisibilityIcon();
    }
}

void PasswordDialogField::updateVisibilityIcon()
{
    const DiaryTheme& theme = appliedDiaryTheme();
    const QColor color = theme.components.textField.icon;
    const QString name = isTextVisible() ? QStringLiteral("visibility_off") : QStringLiteral("visibility");
    m_visibility->setIcon(materialQIcon(name, color, colorAt(color, 0.38), eyeIconSize, devicePixelRatioF()));
    m_visibility->setProperty("iconName", name);
}

// PasscodeErrorLabel

PasscodeErrorLabel::PasscodeErrorLabel(QWidget* parent)
    : QLabel(parent)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setVisible(false);
    applyTheme();
}

void PasscodeErrorLabel::setError(const QString& text)
{
    setText(text);
    setVisible(!text.isEmpty());
}

void PasscodeErrorLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (isThemeChange(event->type())) {
        applyTheme();
    }
}

void PasscodeErrorLabel::applyTheme()
{
    // Set directly rather than through a style sheet role: the error colour is not a text role's.
    // Both setters ignore a value equal to the current one, so the change events they send end here.
    const DiaryTheme& theme = appliedDiaryTheme();
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, theme.scheme.error);
    setPalette(palette);
    setFont(theme.text.bodyMedium.font(QWidget::font()));
}

// LockLoadingView and LockErrorView

LockLoadingView::LockLoadingView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("lock-loading-view"));
    makePlainPage(this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new KitActivityIndicator(this), 0, 0, Qt::AlignCenter);
}

LockErrorView::LockErrorView(const QString& message, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("lock-error-view"));
    makePlainPage(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("lock-error-message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setDiaryTextRole(m_message, DiaryTextRole::bodyLarge);
    layout->addWidget(m_message);
}

QString LockErrorView::message() const
{
    return m_message->text();
}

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
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The page paints the card and its shadow, which reaches past the card's own area.
    m_card->installEventFilter(this);
    // In the middle, as wide as the page allows up to the card's limit.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    outer->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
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
    setFocusProxy(m_field);
    updateTexts();
}

void StartupLockScreen::unlock()
{
    if (m_busy) {
        return;
    }
    const AppStrings strings(locale());
    const QString passcode = m_field->text();
    if (!isValidPassword(passcode)) {
        m_error->setError(strings.passcodeCannotBeEmpty());
        return;
    }
    setBusy(true);
    continueOn(this, m_session->unlock(passcode), [this](QFuture<bool> done) {
        setBusy(false);
        const AppStrings strings(locale());
        try {
            if (!takeResult(done)) {
                m_error->setError(strings.unlockFailed());
            }
            // Unlocked: the gate takes this screen away.
        } catch (const AppException& error) {
            m_error->setError(strings.passwordInitializationFailed(error.toString()));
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
    const AppStrings strings(locale());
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
    const QRectF card = QRectF(m_card->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::max<qreal>(style.radius, 16);

    // A soft shadow: rings of fading colour under the card, a little lower than it.
    constexpr int shadowSteps = 12;
    for (int step = shadowSteps; step >= 1; --step) {
        const qreal grow = step * 1.5;
        QColor ring = style.shadow;
        ring.setAlphaF(style.shadow.alphaF() * (1.0 - qreal(step) / (shadowSteps + 1)) / 3.0);
        QPainterPath path;
        path.addRoundedRect(card.adjusted(-grow, -grow + 6, grow, grow + 6), radius + grow, radius + grow);
        painter.fillPath(path, ring);
    }

    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    painter.fillPath(shape, style.background);
    const bool hasBorder = style.border.width > 0 && style.border.color.alpha() > 0;
    painter.setPen(QPen(hasBorder ? style.border.color : colorAt(theme.scheme.outlineVariant, 0.42),
                        hasBorder ? style.border.width : 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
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

AppStartupLockGate::AppStartupLockGate(ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_settings(container.read(passwordSettingsControllerProvider))
    , m_session(container.read(startupUnlockSessionControllerProvider))
    , m_child(child)
{
    setObjectName(QStringLiteral("startup-lock-gate"));
    // The screen and the overlay layer share the one cell; the layer lies on top.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child, 0, 0);

    connect(m_settings.get(), &AsyncStateHolderBase::changed, this, &AppStartupLockGate::scheduleEvaluate);
    connect(m_session.get(), &AsyncStateHolderBase::changed, this, &AppStartupLockGate::scheduleEvaluate);
    evaluate();
}

QString AppStartupLockGate::overlayIdentity() const
{
    return m_overlay ? m_overlay->objectName() : QString();
}

void AppStartupLockGate::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        // The error view's message is in the interface language.
        scheduleEvaluate();
    }
}

void AppStartupLockGate::scheduleEvaluate()
{
    if (m_evaluateScheduled) {
        return;
    }
    m_evaluateScheduled = true;
    QMetaObject::invokeMethod(this, &AppStartupLockGate::evaluate, Qt::QueuedConnection);
}

void AppStartupLockGate::evaluate()
{
    m_evaluateScheduled = false;
    const AppStrings strings(locale());
    const auto showLoading = [this] {
        showOverlay(QStringLiteral("lock-overlay:LockLoadingView"), [] { return new LockLoadingView; });
    };
    const auto showError = [this, &strings](const AppException& error) {
        const QString message = strings.passwordInitializationFailed(error.toString());
        showOverlay(QStringLiteral("lock-error:") + message, [message] { return new LockErrorView(message); });
    };

    const AsyncValue<PasswordSettingsState>& settings = m_settings->state();
    if (settings.isLoading()) {
        showLoading();
        return;
    }
    if (settings.hasError()) {
        showError(*settings.error());
        return;
    }
    if (!settings.value() || !settings.value()->hasPassword()) {
        revealChild();
        return;
    }
    const AsyncValue<bool>& session = m_session->state();
    if (session.isLoading()) {
        showLoading();
    } else if (session.hasError()) {
        showError(*session.error());
    } else if (session.value().value_or(false)) {
        revealChild();
    } else {
        showOverlay(QStringLiteral("lock-overlay:StartupLockScreen"),
                    [this] { return new StartupLockScreen(m_container); });
    }
}

void AppStartupLockGate::showOverlay(const QString& identity, const std::function<QWidget*()>& buildView)
{
    if (m_overlay && m_overlay->objectName() == identity) {
        return;
    }
    QPointer<QWidget> previous = m_overlay;
    m_overlay = new LockOverlay(identity, buildView(), this);
    static_cast<QGridLayout*>(layout())->addWidget(m_overlay, 0, 0);
    m_overlay->raise();
    m_overlay->show();

    if (!m_child->isHidden()) {
        // Hidden, the screen is neither painted nor under the pointer, and its shortcuts do not
        // fire. Hiding alone does not keep the focus out: Qt lets a hidden widget take it when
        // asked (a screen finishing a load may well ask) and leaves it on a hidden widget when
        // nothing else can take it. Disabled, nothing in the screen can have the focus or get
        // keys. What had the focus gets it back when the screen returns.
        if (QWidget* focus = m_child->focusWidget(); focus && m_child->isAncestorOf(focus)) {
            m_childFocus = focus;
        }
        m_child->setEnabled(false);
        m_child->hide();
    }
    if (previous) {
        previous->hide();
        previous->deleteLater();
    }
}

void AppStartupLockGate::revealChild()
{
    const bool wasCovered = m_child->isHidden();
    // Widgets that disabled themselves stay disabled.
    m_child->setEnabled(true);
    m_child->show();
    if (m_overlay) {
        QWidget* overlay = m_overlay;
        m_overlay = nullptr;
        overlay->hide();
        overlay->deleteLater();
    }
    if (wasCovered && isVisible() && m_childFocus && m_childFocus->isVisible() && m_childFocus->isEnabled()) {
        m_childFocus->setFocus(Qt::OtherFocusReason);
    }
    m_childFocus = nullptr;
}
