#pragma once

#include "app/kit/kit_control_look.h"

#include <QAbstractButton>
#include <QVariantAnimation>

/// One end of a date range in the range picker: a box with corner radius 20 holding a small
/// caption (the field's name) over the date. The field being edited is highlighted (a primary
/// tint, the date in the primary colour); the change between the two looks runs over 180 ms,
/// easing out. A click or Space makes the field the active one.
class KitRangeFieldButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitRangeFieldButton)

public:
    static constexpr qreal cornerRadius = 20;
    static constexpr int transitionMs = 180;
    static constexpr int paddingHorizontal = 14;
    static constexpr int paddingVertical = 10;
    static constexpr int captionSpacing = 4;

    KitRangeFieldButton(const QString& caption, QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    /// The date as shown.
    QString dateText() const { return text(); }
    void setDateText(const QString& date);

    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

    /// The colours of the box at rest in either look, in the theme in effect.
    static KitControlLook restingLook(bool highlighted);
    /// The colours now: between the two looks while the change runs.
    KitControlLook look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QFont captionFont() const;
    QFont dateFont() const;
    void updateAccessibleName();

    QString m_caption;
    bool m_highlighted = false;
    bool m_keyboardFocus = false;
    /// 0 at rest in the plain look, 1 highlighted.
    QVariantAnimation m_highlight;
};
