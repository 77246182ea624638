#include "app/kit/kit_activity_indicator.h"

#include "app/kit/kit_control_look.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"

#include <QPainter>

KitActivityIndicator::KitActivityIndicator(QWidget* parent, int size)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kit-activity-indicator"));
    setFixedSize(size, size);
    m_spinner.setStartValue(0.0);
    m_spinner.setEndValue(360.0);
    m_spinner.setDuration(turnMs);
    m_spinner.setLoopCount(-1);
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
    if (isKitThemeChange(event->type())) {
        update();
    }
}

void KitActivityIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_spinner.start();
}

void KitActivityIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_spinner.stop();
}
