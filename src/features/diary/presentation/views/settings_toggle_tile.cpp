/*
 * Keeps m_checked as the value that counts and treats the check box as a view of it. A click runs
 * the toggled handler, which puts the check box back and emits toggledByUser; the owner answers
 * with setChecked, which moves the switch, the chip's text and its selected look together. The
 * label, hint and chip stay empty until the owner sets their texts, which may be set again at any
 * time.
 */
#include "features/diary/presentation/views/settings_toggle_tile.h"

#include "app/context_tooltip.h"
#include "app/kit/kit_pressable.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style.h"
#include "app/theme/diary_theme.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>

SettingsToggleTile::SettingsToggleTile(const QString& name, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);

    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    m_label = new QLabel(this);
    m_label->setObjectName(name + u"-label");
    m_label->setTextFormat(Qt::PlainText);
    setDiaryTextRole(m_label, DiaryTextRole::titleSmall);
    heading->addWidget(m_label);
    m_tooltip = new ContextTooltip(QString(), this);
    m_tooltip->setObjectName(name + u"-tooltip");
    heading->addWidget(m_tooltip, 0, Qt::AlignVCenter);
    heading->addStretch(1);
    column->addLayout(heading);
    m_hint = new QLabel(this);
    m_hint->setObjectName(name + u"-hint");
    m_hint->setWordWrap(true);
    m_hint->setTextFormat(Qt::PlainText);
    setDiaryTextRole(m_hint, DiaryTextRole::bodySmall);
    column->addWidget(m_hint);
    m_status = new KitPill(QString(), this);
    m_status->setObjectName(name + u"-status");
    column->addWidget(m_status, 0, Qt::AlignLeft);
    row->addLayout(column, 1);

    m_switch = new QCheckBox(this);
    m_switch->setObjectName(name + u"-switch");
    m_switch->setCursor(Qt::PointingHandCursor);
    setDiaryStyleRole(m_switch, DiaryStyleRole::switchToggle);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(m_switch, &QCheckBox::toggled, this, [this](bool checked) {
        // Back to the value shown until the owner publishes the new one: the switch only ever
        // shows what the setting holds.
        {
            // Without the blocker, setChecked would emit toggled again and this handler would
            // report the old value as a second change.
            const QSignalBlocker blocker(m_switch);
            m_switch->setChecked(m_checked);
        }
        // Emitted after the switch is back, so an owner that calls setChecked straight from this
        // signal has the last word. With m_checked false, a click shows false again and reports
        // true.
        Q_EMIT toggledByUser(checked);
    });
    updateStatus();
}

void SettingsToggleTile::setLabel(const QString& label)
{
    m_label->setText(label);
    // The check box has no text of its own, so screen readers need the label as its name.
    m_switch->setAccessibleName(label);
}

void SettingsToggleTile::setHint(const QString& hint)
{
    m_hint->setText(hint);
    m_tooltip->setHelpText(hint);
}

void SettingsToggleTile::setStatusTexts(const QString& on, const QString& off)
{
    m_on = on;
    m_off = off;
    updateStatus();
}

QString SettingsToggleTile::label() const
{
    return m_label->text();
}

QString SettingsToggleTile::hint() const
{
    return m_hint->text();
}

QString SettingsToggleTile::status() const
{
    return m_status->label();
}

void SettingsToggleTile::setChecked(bool checked)
{
    // Stored before updateStatus, which reads it to pick the chip's text. The blocker keeps a
    // value set by the owner from coming back as a user's change.
    m_checked = checked;
    const QSignalBlocker blocker(m_switch);
    m_switch->setChecked(checked);
    updateStatus();
}

void SettingsToggleTile::setBusy(bool busy)
{
    m_busy = busy;
    m_switch->setEnabled(!busy);
}

void SettingsToggleTile::updateStatus()
{
    m_status->setLabel(m_checked ? m_on : m_off);
    m_status->setSelected(m_checked);
}

void SettingsToggleTile::paintEvent(QPaintEvent*)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The outline, one unit wide, is centred on the path, so half a unit of inset keeps it whole:
    // at a width of 200 the path runs from 0.5 to 199.5 and the line covers 0 to 200.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    painter.fillPath(shape, colorAt(theme.scheme.surface, theme.pick(0.42, 0.66)));
    painter.setPen(QPen(colorAt(theme.scheme.outlineVariant, 0.5), 1));
    painter.drawPath(shape);
}

void SettingsToggleTile::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        // The colours are read from the applied theme on painting, so a repaint is enough to take
        // up a new one.
        update();
    }
}
