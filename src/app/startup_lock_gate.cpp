#include "app/startup_lock_gate.h"

#include <QVBoxLayout>

AppStartupLockGate::AppStartupLockGate(ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_child(child)
{
    setObjectName(QStringLiteral("startup-lock-gate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
}
