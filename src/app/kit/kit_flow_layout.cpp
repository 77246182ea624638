/*
 * Places items in rows and starts a new row when the next item would pass the right edge. One
 * routine, arrange, both measures and places, so the height promised by heightForWidth matches
 * what setGeometry lays out for the same width. Empty items, such as hidden widgets, take neither
 * room nor spacing. The layout owns its items until takeAt hands one out.
 */
#include "app/kit/kit_flow_layout.h"

#include <QWidget>

#include <algorithm>

KitFlowLayout::KitFlowLayout(QWidget* parent, int spacing, int runSpacing)
    : QLayout(parent)
    , m_spacing(spacing)
    , m_runSpacing(runSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

KitFlowLayout::~KitFlowLayout()
{
    // QLayout leaves deleting the items to its subclass; takeAt returns null once the list is
    // empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void KitFlowLayout::setRunSpacing(int spacing)
{
    m_runSpacing = spacing;
    invalidate();
}

void KitFlowLayout::setHorizontalSpacing(int spacing)
{
    m_spacing = spacing;
    invalidate();
}

void KitFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem* KitFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

// The item passes to the caller, who must delete it.
QLayoutItem* KitFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int KitFlowLayout::heightForWidth(int width) const
{
    // The rectangle's height can be 0, because arrange reads just its position and width.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize KitFlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        // A gap is added before each shown item but the first: widths 50, 60 and 40 with spacing 8
        // give 166.
        width += hint.width() + (shown++ > 0 ? m_spacing : 0);
        height = std::max(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width, height).grownBy(margins);
}

QSize KitFlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            size = size.expandedTo(item->minimumSize());
        }
    }
    return size.grownBy(contentsMargins());
}

void KitFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int KitFlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    bool rowStarted = false;
    // Items of one row share its top; a row's height is its tallest item.
    QList<std::pair<QLayoutItem*, QPoint>> row;
    // A row is placed only once it is complete, since centring needs the height of its tallest
    // item: an item 24 high in a row of 36 moves down by 6.
    auto flushRow = [&] {
        if (apply) {
            for (const auto& [item, position] : std::as_const(row)) {
                const QSize hint = item->sizeHint();
                // Centred on the row's cross axis, as pills of different heights line up best.
                item->setGeometry(QRect(QPoint(position.x(), position.y() + (rowHeight - hint.height()) / 2),
                                        QSize(std::min(hint.width(), area.width()), hint.height())));
            }
        }
        row.clear();
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        // QRect::right() is one less than the true edge, hence the + 1. In a width of 200 with
        // spacing 8, items of 90 and 100 end at 198 and share a row; 90 and 104 would end at 202
        // and do not. The first item of a row is never moved on, so one that is too wide gets a
        // row of its own.
        if (rowStarted && x + m_spacing + hint.width() > area.right() + 1) {
            // Has to come before rowHeight is reset, as the finished row is centred with it.
            flushRow();
            y += rowHeight + m_runSpacing;
            x = area.x();
            rowHeight = 0;
            rowStarted = false;
        }
        if (rowStarted) {
            x += m_spacing;
        }
        row.append({item, QPoint(x, y)});
        x += hint.width();
        rowHeight = std::max(rowHeight, hint.height());
        rowStarted = true;
    }
    flushRow();
    // There is no run spacing after the last row, and without shown items just the margins remain.
    const int used = rowStarted ? y + rowHeight - area.y() : 0;
    return used + contentsMargins().top() + contentsMargins().bottom();
}
