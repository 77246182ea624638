#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

/// Lays its items out left to right, starting a new row when the next one does not fit. Items
/// take their preferred width, or, with an item width range, share each row evenly: as many
/// columns as fit at the smallest width, each as wide as the row allows up to the largest.
class WrapPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WrapPanel)

public:
    explicit WrapPanel(QWidget* parent = nullptr, int spacing = 10);

    /// Takes the widget as a child and places it after the others.
    void addItem(QWidget* item);
    /// Removes and deletes every item.
    void clear();
    QList<QWidget*> items() const;
    void setItemWidthRange(int minimum, int maximum);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    /// Places the items for the width (when apply is set) and returns the height they take.
    int arrange(int width, bool apply) const;

    QList<QPointer<QWidget>> m_items;
    int m_spacing;
    int m_minItemWidth = 0;
    int m_maxItemWidth = 0;
};
