#pragma once

#include <QWidget>

class ContextTooltip;
class KitPill;
class QCheckBox;
class QLabel;

/// The settings page's switch tile: a rounded box holding the label with an information tooltip
/// that carries the hint, the hint again in small type, a status chip ("On" / "Off") and the
/// switch at the right. The switch is disabled while its change runs (setBusy).
///
/// setChecked only shows a value; a change by the user is reported by toggledByUser, and the
/// switch keeps showing the value it was given until the owner sets another, so a failed write
/// never leaves the switch standing on the value that was not stored.
class SettingsToggleTile final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsToggleTile)

public:
    /// The switch is named "{name}-switch".
    explicit SettingsToggleTile(const QString& name, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setHint(const QString& hint);
    void setStatusTexts(const QString& on, const QString& off);

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    QString label() const;
    QString hint() const;
    /// The text of the status chip.
    QString status() const;
    QCheckBox* toggle() const { return m_switch; }
    ContextTooltip* tooltip() const { return m_tooltip; }

Q_SIGNALS:
    void toggledByUser(bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateStatus();

    QLabel* m_label = nullptr;
    ContextTooltip* m_tooltip = nullptr;
    QLabel* m_hint = nullptr;
    KitPill* m_status = nullptr;
    QCheckBox* m_switch = nullptr;
    QString m_on;
    QString m_off;
    bool m_checked = false;
    bool m_busy = false;
};
