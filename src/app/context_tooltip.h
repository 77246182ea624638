#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

/// A small information icon (an outlined "i" in a circle) that explains the control next to
/// it. Clicking it (or Enter or Space when it has focus) shows the help text at once, above the
/// icon, for 4 seconds; hovering shows it while the pointer stays. Help text that is empty after
/// trimming shows nothing at all: the view then has no size and takes no input.
///
/// The tip is painted from the theme in effect (the theme's tooltip colours, radius, padding and
/// small body text) and, like the toast, lives over the window, taking no pointer input; its
/// 4 seconds run on a Qt animation, paced by the animation driver in effect.
class ContextTooltip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContextTooltip)

public:
    static constexpr int iconSize = 18;
    static constexpr int padding = 4;
    static constexpr int showMs = 4000;
    /// Distance from the icon's centre to the near edge of the tip.
    static constexpr int tipOffset = 24;
    /// Space kept between the tip and the window's edges.
    static constexpr int tipMargin = 8;
    static constexpr int maxTipWidth = 360;

    explicit ContextTooltip(const QString& helpText, QWidget* parent = nullptr);
    ~ContextTooltip() override;

    QString helpText() const { return m_helpText; }
    void setHelpText(const QString& helpText);
    /// Whether the help text is blank, so that nothing shows.
    bool isBlank() const { return m_helpText.trimmed().isEmpty(); }

    /// What a click does: shows the trimmed help text for 4 seconds (again from the start when
    /// it already shows).
    void showTip();
    void hideTip();
    bool isTipShown() const;
    /// The tip while it shows (object name "context-tooltip-tip"), else null.
    QWidget* tip() const;
    /// The text the tip shows.
    QString tipText() const { return m_helpText.trimmed(); }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateShape();
    void openTip();

    QString m_helpText;
    QPointer<QWidget> m_tip;
    QVariantAnimation m_showTime;
    /// Shown by a click: stays its 4 seconds even when the pointer leaves.
    bool m_pinned = false;
    bool m_keyboardFocus = false;
};
