#pragma once

#include "app/kit/kit_control_look.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

/// A small spinning activity indicator of a fixed size, in the theme's primary colour unless
/// given a colour of its own. It turns only while it is shown.
class KitActivityIndicator final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitActivityIndicator)

public:
    static constexpr int defaultSize = 24;
    /// The time of one turn unless set otherwise.
    static constexpr int turnMs = 900;

    explicit KitActivityIndicator(QWidget* parent = nullptr, int size = defaultSize);

    /// Whether it is turning now.
    bool isSpinning() const { return m_spinner.state() == QAbstractAnimation::Running; }

    /// The arc's width and inset; 2 and 2 unless set.
    void setStroke(const KitSpinnerStroke& stroke);
    KitSpinnerStroke stroke() const { return m_stroke; }

    /// The time of one turn in milliseconds.
    void setTurnDuration(int ms);
    int turnDuration() const { return m_spinner.duration(); }

    /// A colour of its own, for an indicator that follows something other than the applied
    /// theme; an invalid colour (the default) paints in the applied theme's primary colour.
    void setColor(const QColor& color);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation m_spinner;
    KitSpinnerStroke m_stroke;
    QColor m_color;
};
