/*
 * Flows items into rows, with one routine, arrange, doing both the measuring and the placing.
 * heightForWidth runs it without applying and setGeometry runs it with applying, so the height
 * promised for a width matches the rows later laid out. Items reporting themselves empty, such as
 * hidden widgets, take neither room nor spacing.
 */
#include "app/kit/kit_wrap_layout.h"

#include <QWidget>

#include <algorithm>

KitWrapLayout::KitWrapLayout(QWidget* parent, int spacing, int runSpacing)
    : QLayout(parent)
    , m_spacing(spacing)
    , m_runSpacing(runSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

KitWrapLayout::~KitWrapLayout()
{
    // QLayout leaves its items to the subclass, so they are deleted here.
    qDeleteAll(m_items);
}

void KitWrapLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int KitWrapLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* KitWrapLayout::itemAt(int index) const
{
    // An index out of range gives null, which is how Qt's layout code finds the end of the items.
    return m_items.value(index, nullptr);
}

QLayoutItem* KitWrapLayout::takeAt(int index)
{
    // The item leaves the list, so from here the caller owns it.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations KitWrapLayout::expandingDirections() const
{
    return {};
}

int KitWrapLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

void KitWrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize KitWrapLayout::sizeHint() const
{
    // One row of everything; the height for a given width comes from heightForWidth.
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize size = item->sizeHint();
        width += (width > 0 ? m_spacing : 0) + size.width();
        height = std::max(height, size.height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

QSize KitWrapLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            // The widest single item sets the minimum width, as each can have a row to itself.
            size = size.expandedTo(item->minimumSize());
        }
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

int KitWrapLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Placed {
        QLayoutItem* item;
        QRect box;
    };
    QList<Placed> row;
    int y = area.top();
    int x = area.left();
    int rowHeight = 0;
    // Placing waits until the row is complete, because centring needs its final height: an item 20
    // high in a row of 30 moves down by 5.
    const auto flush = [&] {
        if (apply) {
            for (const Placed& placed : row) {
                const int offset = (rowHeight - placed.box.height()) / 2;
                placed.item->setGeometry(placed.box.translated(0, offset));
            }
        }
        row.clear();
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        QSize size = item->sizeHint();
        size.setWidth(std::min(size.width(), std::max(0, area.width())));
        // With a width of 100 and spacing of 8, items 40 wide start at 0 and 48; the third would
        // end at 136 and wraps. The first test keeps a row from being left empty.
        if (x > area.left() && x + size.width() > area.right() + 1) {
            flush();
            x = area.left();
            y += rowHeight + m_runSpacing;
            rowHeight = 0;
        }
        row.append({item, QRect(QPoint(x, y), size)});
        x += size.width() + m_spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    flush();
    const QMargins margins = contentsMargins();
    // y already includes the top margin, so only the bottom one is added.
    return y + rowHeight - rect.top() + margins.bottom();
}
