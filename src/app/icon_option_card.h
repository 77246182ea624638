#pragma once

#include "app/app_icon_preset.h"

#include <QAbstractButton>

#include <functional>

class AppIconBadge;

/// A pressable card that offers one icon preset: its badge at size 52, 10 of space and the label
/// (at most two lines, cut with an ellipsis; bold when selected). Selected, it is outlined in the
/// primary colour over a primary-to-secondary tint with a soft shadow; otherwise it has a faint
/// outline. Pressing (click, Space or Enter) runs the action; without one the card is disabled.
class IconOptionCard final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconOptionCard)

public:
    static constexpr int cardWidth = 134;
    static constexpr int padding = 14;
    static constexpr qreal radius = 22;
    static constexpr int badgeSize = 52;
    static constexpr int gap = 10;

    IconOptionCard(AppIconPreset preset, const QString& label, QWidget* parent = nullptr);

    AppIconPreset preset() const { return m_preset; }
    QString label() const { return m_label; }
    void setLabel(const QString& label);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setOnPressed(std::function<void()> action);
    bool hasOnPressed() const { return static_cast<bool>(m_onPressed); }
    AppIconBadge* badge() const { return m_badge; }
    /// The label as drawn: at most two lines, the second ending in an ellipsis when cut.
    QStringList labelLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    AppIconPreset m_preset;
    QString m_label;
    bool m_selected = false;
    std::function<void()> m_onPressed;
    AppIconBadge* m_badge = nullptr;
};
