#pragma once

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class QAbstractScrollArea;
class QScrollBar;

/// A thin scroll indicator laid over a scroll area's edge in place of its scroll bar, the way
/// touch platforms show them: invisible at rest, it appears while the content scrolls and fades
/// out shortly after. Pages that appear (and lists that grow) show none, so nothing flashes on a
/// transition. While it shows, its handle can be dragged with the mouse, and it stays while the
/// pointer is on it.
///
/// The scroll area keeps its own scroll bars for the wheel and the keyboard; they are only
/// hidden. The colour is the palette's text colour, faint.
class KitScrollIndicator final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitScrollIndicator)

public:
    /// Width of the handle at rest and while hovered or dragged, and the strip that takes the
    /// pointer while it shows.
    static constexpr int thickness = 4;
    static constexpr int activeThickness = 7;
    static constexpr int stripWidth = 12;
    static constexpr int edgeMargin = 3;
    static constexpr int minHandleLength = 32;
    static constexpr int appearMs = 120;
    static constexpr int holdMs = 900;
    static constexpr int fadeMs = 300;

    KitScrollIndicator(QAbstractScrollArea* area, Qt::Orientation orientation);

    /// Lays indicators over the scroll area (once; again is harmless) for each direction in which
    /// it may scroll, and hides its scroll bars.
    static void attach(QAbstractScrollArea* area);
    static KitScrollIndicator* of(const QAbstractScrollArea* area, Qt::Orientation orientation);

    Qt::Orientation orientation() const { return m_orientation; }
    /// 0 at rest, 1 while fully shown.
    qreal opacity() const { return m_opacity; }
    bool isShowing() const { return m_opacity > 0; }
    /// The handle in this widget's coordinates; empty when there is nothing to scroll.
    QRectF handleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollBar* bar() const;
    void relayout();
    /// Shows the indicator and starts the wait before it fades.
    void flash();
    void fadeTo(qreal opacity, int duration);
    void setOpacity(qreal opacity);
    int position(const QPoint& point) const;

    QAbstractScrollArea* m_area;
    /// The area's viewport when the indicator was made (an area may be given another one).
    QPointer<QWidget> m_viewport;
    Qt::Orientation m_orientation;
    qreal m_opacity = 0;
    QVariantAnimation m_fade;
    QTimer m_hold;
    bool m_hovered = false;
    bool m_dragging = false;
    /// Where along the handle it was grabbed.
    qreal m_grabOffset = 0;
};
