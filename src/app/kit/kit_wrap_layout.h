#pragma once

#include <QLayout>
#include <QList>

/// Lays its items out left to right and starts a new row when the next one does not fit, with
/// the given spacing between items and between rows; items in a row are centred vertically.
/// Its height follows its width, so it sits in scrolling columns.
class KitWrapLayout final : public QLayout {
public:
    explicit KitWrapLayout(QWidget* parent = nullptr, int spacing = 8, int runSpacing = 8);
    ~KitWrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    /// Places the items (when apply) in rect and returns the height they take.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
    int m_runSpacing;
};
