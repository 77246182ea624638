#include "app/startup_failure_window.h"

#include "app/startup_lock_gate.h"
#include "app/theme/application_theme.h"
#include "core/state/provider_container.h"

#include <QVBoxLayout>

StartupFailureWindow::StartupFailureWindow(ProviderContainer& container, const QString& message, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("startup-failure-window"));
    setWindowTitle(QStringLiteral("日记"));
    setMinimumSize(400, 560);
    resize(720, 560);
    // The chosen theme, as far as its settings can be read; reading them creates nothing.
    container.read(applicationThemeProvider);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new LockErrorView(message, this);
    layout->addWidget(m_view);
}
