#include "app/startup_lock_gate.h"

#include "app/icons/material_icons.h"
#include "app/kit/kit_activity_indicator.h"
#include "app/localization/app_strings.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style.h"
#include "app/theme/diary_theme.h"
#include "core/state/future_utils.h"
#include "features/diary/presentation/pages/startup_lock_screen.h"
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
AppStartupLockGate::AppStartupLockGate(ProviderContainer& container, QWidget* child, QWidget* parent)
    : AppStartupLockGate(
          container, [child](QWidget*) { return child; }, parent)
{
}

AppStartupLockGate::AppStartupLockGate(ProviderContainer& container,
                                       const std::function<QWidget*(QWidget* gate)>& buildChild, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_settings(container.read(passwordSettingsControllerProvider))
    , m_session(container.read(startupUnlockSessionControllerProvider))
{
    setObjectName(QStringLiteral("startup-lock-gate"));
    m_child = buildChild(this);
    // The screen and the overlay layer share the one cell; the layer lies on top.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_child, 0, 0);

    connect(m_settings.get(), &AsyncStateHolderBase::changed, this, &AppStartupLockGate::evaluate);
    connect(m_session.get(), &AsyncStateHolderBase::changed, this, &AppStartupLockGate::evaluate);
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
        evaluate();
    }
}

void AppStartupLockGate::evaluate()
{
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
