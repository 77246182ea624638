/*
 * Places widgets in left-to-right rows and reports the height the rows need, so that a layout can
 * ask for height by width. Measuring and placing share one pass, arrange(), which moves widgets
 * only when told to, so the reported height matches the placement at the same width. Adding an
 * item, a resize or a layout request from a child runs it again over the items still alive.
 */
#include "features/diary/presentation/views/wrap_panel.h"

#include <QEvent>

#include <algorithm>

WrapPanel::WrapPanel(QWidget* parent, int spacing)
    : QWidget(parent)
    , m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapPanel::addItem(QWidget* item)
{
    item->setParent(this);
    m_items.append(item);
    // Setting the parent hides a widget, and arrange() skips hidden items, so it has to be shown
    // before the placing below.
    item->show();
    updateGeometry();
    arrange(width(), true);
}

void WrapPanel::clear()
{
    for (const QPointer<QWidget>& item : std::as_const(m_items)) {
        // An item destroyed elsewhere has left a null pointer here, which delete accepts.
        delete item.data();
    }
    m_items.clear();
    updateGeometry();
}

QList<QWidget*> WrapPanel::items() const
{
    QList<QWidget*> list;
    for (const QPointer<QWidget>& item : m_items) {
        if (item) {
            list.append(item);
        }
    }
    return list;
}

void WrapPanel::setItemWidthRange(int minimum, int maximum)
{
    m_minItemWidth = minimum;
    m_maxItemWidth = std::max(minimum, maximum);
    updateGeometry();
}

int WrapPanel::arrange(int width, bool apply) const
{
    const QList<QWidget*> list = items();
    if (list.isEmpty() || width <= 0) {
        return 0;
    }
    int evenWidth = 0;
    if (m_minItemWidth > 0) {
        // One gap is added to the width because the last column has none after it: width 350,
        // smallest 100 and gap 10 give 360 / 110 = 3 columns of (350 - 20) / 3 = 110, if the
        // largest allows it.
        const int columns = std::max(1, (width + m_spacing) / (m_minItemWidth + m_spacing));
        evenWidth = std::min(m_maxItemWidth, (width - m_spacing * (columns - 1)) / columns);
        evenWidth = std::min(evenWidth, width);
    }
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (QWidget* item : list) {
        if (item->isHidden()) {
            continue;
        }
        const int itemWidth = evenWidth > 0 ? evenWidth : std::min(width, item->sizeHint().width());
        const int itemHeight = item->hasHeightForWidth() ? item->heightForWidth(itemWidth) : item->sizeHint().height();
        if (x > 0 && x + itemWidth > width) {
            x = 0;
            y += rowHeight + m_spacing;
            rowHeight = 0;
        }
        if (apply) {
            item->setGeometry(x, y, itemWidth, itemHeight);
        }
        x += itemWidth + m_spacing;
        rowHeight = std::max(rowHeight, itemHeight);
    }
    return y + rowHeight;
}

int WrapPanel::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize WrapPanel::sizeHint() const
{
    int width = 0;
    for (QWidget* item : items()) {
        width += (m_minItemWidth > 0 ? m_minItemWidth : item->sizeHint().width()) + m_spacing;
    }
    width = std::max(0, width - m_spacing);
    return {width, heightForWidth(std::max(1, width))};
}

QSize WrapPanel::minimumSizeHint() const
{
    int width = m_minItemWidth;
    for (QWidget* item : items()) {
        width = std::max(width, m_minItemWidth > 0 ? m_minItemWidth : item->minimumSizeHint().width());
    }
    return {width, 0};
}

void WrapPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

bool WrapPanel::event(QEvent* event)
{
    // An item that changes its size (a new label, another language) moves the others.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        arrange(width(), true);
    }
    return QWidget::event(event);
}
