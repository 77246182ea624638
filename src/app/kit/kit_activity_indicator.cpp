/*
 * Runs an endless animation whose value is the arc's angle; every new value asks for a repaint,
 * and paintEvent hands the current angle to drawKitSpinner. Showing and hiding the widget start
 * and stop the animation, so a hidden indicator causes no repaints.
 */
#include "app/kit/kit_activity_indicator.h"

#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"

#include <QPainter>

KitActivityIndicator::KitActivityIndicator(QWidget* parent, int size)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kit-activity-indicator"));
    setFixedSize(size, size);
    m_spinner.setStartValue(0.0);
    // 360 degrees looks the same as 0, so the loop joins without a jump. At the default 900 ms,
    // the angle is 90 after 225 ms.
    m_spinner.setEndValue(360.0);
    m_spinner.setDuration(turnMs);
    m_spinner.setLoopCount(-1);
    connect(&m_spinner, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void KitActivityIndicator::setStroke(const KitSpinnerStroke& stroke)
{
    m_stroke = stroke;
    update();
}

void KitActivityIndicator::setTurnDuration(int ms)
{
    m_spinner.setDuration(ms);
}

void KitActivityIndicator::setColor(const QColor& color)
{
    if (color == m_color) {
        return;
    }
    m_color = color;
    update();
}

void KitActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Looked up at each paint, so an indicator without its own colour follows a theme change.
    const QColor color = m_color.isValid() ? m_color : appliedDiaryTheme().scheme.primary;
    drawKitSpinner(painter, rect(), m_spinner.currentValue().toReal(), color, m_stroke);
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
