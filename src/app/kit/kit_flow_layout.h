#pragma once

#include <QLayout>
#include <QList>

/// Lays its items out in rows like words on a line: left to right at their size hints, a new
/// row when the next item does not fit, spacing between items in a row and runSpacing between
/// rows. Its height follows its width, so it sits in scrolling columns and in layouts that ask
/// for height for width (pills of tags or moods, groups of small buttons).
class KitFlowLayout final : public QLayout {
public:
    explicit KitFlowLayout(QWidget* parent = nullptr, int spacing = 8, int runSpacing = 8);
    ~KitFlowLayout() override;

    int horizontalSpacing() const { return m_spacing; }
    int runSpacing() const { return m_runSpacing; }
    void setRunSpacing(int spacing);
    void setHorizontalSpacing(int spacing);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    /// The width of all items in one row (the height of that row).
    QSize sizeHint() const override;
    /// The widest item.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    /// Places the items in rect (or only measures when apply is false); gives the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
    int m_runSpacing;
};
