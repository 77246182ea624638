/*
 * Scrolls a long list while holding widgets just for the items near the viewport. The source gives
 * an estimated height for each item; recomputeOffsets turns heights into positions and the scroll
 * range, and layoutItems binds widgets, measures them, corrects the positions and places
 * everything. Code that changes a height or a spacing must call recomputeOffsets first and
 * layoutItems after it. Scrolling leads to layoutItems too, and m_laying keeps the corrections
 * made there from starting it again. Widgets that leave the range are kept for reuse up to a
 * limit.
 */
#include "app/kit/kit_lazy_column.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

/// How far beyond the viewport items are bound, so a short scroll shows ready widgets.
constexpr int overscan = 240;
/// Widgets kept aside for items that scroll in.
constexpr int maxSpare = 12;
/// Bound items are kept this many viewport heights beyond the overscan, and while the user
/// scrolls, items that far ahead are bound one at a time between frames: laying out a card's
/// text is the most expensive thing a scroll frame can do, and this keeps it out of the frames.
constexpr int aheadViewports = 1;

// Falls back to the size hint when the widget has no height for width or answers with a negative
// one.
int heightAt(QWidget* widget, int width)
{
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    return height >= 0 ? height : widget->sizeHint().height();
}

} // namespace

KitLazyColumn::KitLazyColumn(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(48);
}

KitLazyColumn::~KitLazyColumn() = default;

void KitLazyColumn::setSource(Source* source)
{
    m_source = source;
    reload();
}

void KitLazyColumn::setHeader(QWidget* header)
{
    // The column owns its header: the previous one is deleted here, and the new one becomes a
    // child of the viewport.
    delete m_header;
    m_header = header;
    if (header) {
        header->setParent(viewport());
        header->show();
    }
    relayoutHeaderAndFooter();
}

void KitLazyColumn::setFooter(QWidget* footer)
{
    delete m_footer;
    m_footer = footer;
    if (footer) {
        footer->setParent(viewport());
        footer->setVisible(true);
    }
    relayoutHeaderAndFooter();
}

void KitLazyColumn::setSpacing(int spacing)
{
    m_spacing = spacing;
    recomputeOffsets();
    layoutItems();
}

void KitLazyColumn::setHeaderSpacing(int spacing)
{
    m_headerSpacing = spacing;
    recomputeOffsets();
    layoutItems();
}

void KitLazyColumn::setBottomMargin(int margin)
{
    m_bottomMargin = margin;
    recomputeOffsets();
    layoutItems();
}

void KitLazyColumn::setContentWidthLimit(int threshold, int maxWidth)
{
    m_widthThreshold = threshold;
    m_maxContentWidth = maxWidth;
    // No recomputeOffsets is needed here: layoutItems notices a changed width and estimates all
    // heights again.
    layoutItems();
}

int KitLazyColumn::contentWidth() const
{
    const int available = viewport()->width();
    // With a threshold of 900 and a maximum of 760, a viewport of 1000 gives 760, centred with 120
    // on either side, while one of 800 is used in full. A maximum of 0 turns the limit off.
    if (m_maxContentWidth > 0 && available > m_widthThreshold) {
        return std::min(available, m_maxContentWidth);
    }
    return available;
}

int KitLazyColumn::contentLeft() const
{
    return (viewport()->width() - contentWidth()) / 2;
}

void KitLazyColumn::reload()
{
    // Starts over from begin() each time, because release takes the entry out of the map and the
    // iterator is no longer valid.
    for (auto it = m_bound.begin(); it != m_bound.end(); it = m_bound.begin()) {
        release(it.key());
    }
    // Stops binding ahead until the user scrolls again.
    m_scrollDirection = 0;
    m_count = m_source ? std::max(0, m_source->itemCount()) : 0;
    m_heights.assign(static_cast<std::size_t>(m_count), 0);
    m_measured.assign(static_cast<std::size_t>(m_count), false);
    const int width = contentWidth();
    for (int index = 0; index < m_count; ++index) {
        m_heights[index] = m_source->estimatedHeight(index, width);
    }
    m_width = width;
    // With 5 items left a current index of 9 becomes 4; an empty list gives -1, which stands for
    // no current item.
    if (m_current >= m_count) {
        m_current = m_count - 1;
    }
    m_headerHeight = headerHeight();
    m_footerHeight = footerHeight();
    recomputeOffsets();
    layoutItems();
}

void KitLazyColumn::rebindVisible()
{
    for (auto it = m_bound.cbegin(); it != m_bound.cend(); ++it) {
        // The widgets stay with their items and only get new content, so their heights have to be
        // measured again.
        m_source->bindItem(it.value(), it.key());
        m_measured[it.key()] = false;
    }
    layoutItems();
}

void KitLazyColumn::relayoutHeaderAndFooter()
{
    m_headerHeight = headerHeight();
    m_footerHeight = footerHeight();
    recomputeOffsets();
    layoutItems();
}

int KitLazyColumn::headerHeight() const
{
    return m_header ? heightAt(m_header, contentWidth()) : 0;
}

int KitLazyColumn::footerHeight() const
{
    // A hidden footer counts as 0, and recomputeOffsets then leaves out the gap above it as well.
    return m_footer && !m_footer->isHidden() ? heightAt(m_footer, contentWidth()) : 0;
}

void KitLazyColumn::recomputeOffsets()
{
    m_tops.resize(static_cast<std::size_t>(m_count));
    // With a header of 100, header spacing 16, items of 50 and 70 and spacing 8, the tops are 116
    // and 174 and the items end at 244. A footer of 40 brings that to 300, and a bottom margin of
    // 20 to 320.
    int y = m_headerHeight + (m_header && m_count > 0 ? m_headerSpacing : 0);
    for (int index = 0; index < m_count; ++index) {
        m_tops[index] = y;
        y += m_heights[index] + (index + 1 < m_count ? m_spacing : 0);
    }
    if (m_footerHeight > 0) {
        y += m_headerSpacing + m_footerHeight;
    }
    m_contentHeight = y + m_bottomMargin;
    QScrollBar* bar = verticalScrollBar();
    // A smaller range can change the bar's value; with its signals blocked that does not call
    // layoutItems in the middle of an update.
    const QSignalBlocker blocker(bar);
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
}

int KitLazyColumn::itemTop(int index) const
{
    // Counted from the top of the content, not of the viewport. The index must be valid, as it is
    // not checked.
    return m_tops[index];
}

QWidget* KitLazyColumn::itemWidget(int index) const
{
    return m_bound.value(index, nullptr);
}

int KitLazyColumn::indexOfWidget(const QWidget* widget) const
{
    for (auto it = m_bound.cbegin(); it != m_bound.cend(); ++it) {
        if (it.value() == widget) {
            return it.key();
        }
    }
    return -1;
}

QList<int> KitLazyColumn::materializedIndexes() const
{
    QList<int> indexes = m_bound.keys();
    // Ascending order matters to focusInEvent, which takes the first entry as the topmost item.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

void KitLazyColumn::release(int index)
{
    QWidget* widget = m_bound.take(index);
    if (!widget) {
        return;
    }
    // The column takes the focus before the widget is hidden, so the keyboard stays with the list
    // instead of moving to another widget.
    if (widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget())) {
        setFocus(Qt::OtherFocusReason);
    }
    if (m_spare.size() < maxSpare) {
        widget->hide();
        // Otherwise a reused widget could appear as the current item under its next index.
        widget->setProperty(currentProperty, false);
        m_spare.append(widget);
    } else {
        // Deleted later and not at once, since this can run while the widget is still handling an
        // event.
        widget->deleteLater();
        widget->hide();
    }
}

void KitLazyColumn::layoutItems()
{
    // Setting the bar's value or moving the focus below can lead back here, and the nested call
    // must not touch a half-finished layout.
    if (m_laying || !m_source) {
        return;
    }
    m_laying = true;
    const int width = contentWidth();
    QScrollBar* bar = verticalScrollBar();
    if (width != m_width) {
        // Every height depends on the width: guesses for all, measurements again for those in view.
        m_width = width;
        for (int index = 0; index < m_count; ++index) {
            m_measured[index] = false;
            m_heights[index] = m_source->estimatedHeight(index, width);
        }
        m_headerHeight = headerHeight();
        m_footerHeight = footerHeight();
        recomputeOffsets();
    }

    // Real heights move the items below them, which can bring others into range, so the steps
    // repeat until no height changes. The limit of six keeps the work bounded.
    for (int round = 0; round < 6; ++round) {
        const int top = bar->value();
        // With the bar at 1000 and a viewport of 600, items between 760 and 1840 are bound.
        const int from = top - overscan;
        const int to = top + viewport()->height() + overscan;
        // The first item that ends below `from`, and the first that starts below `to`.
        int first = static_cast<int>(std::upper_bound(m_tops.begin(), m_tops.end(), from) - m_tops.begin()) - 1;
        first = std::max(0, first);
        // The search found the last item starting at or above from, which may already end above
        // it. With tops 300 and 700, a height of 290 and from at 650, the item at 300 ends at 590
        // and is skipped.
        if (first < m_count && m_tops[first] + m_heights[first] < from) {
            ++first;
        }
        const int end = static_cast<int>(std::lower_bound(m_tops.begin(), m_tops.end(), to) - m_tops.begin());

        // The first measured item in view keeps its place on screen when heights above it
        // change (the guesses of items that scroll in from above are replaced by their sizes).
        int anchor = -1;
        int anchorShift = 0;
        // At the very top nothing lies above the view, so there is no position to hold.
        if (top > 0) {
            for (int index = first; index < end; ++index) {
                if (m_measured[index] && m_tops[index] + m_heights[index] > top) {
                    anchor = index;
                    anchorShift = m_tops[index] - top;
                    break;
                }
            }
        }

        const int ahead = aheadViewports * viewport()->height();
        // A copy of the keys, because release changes the map during the loop.
        const QList<int> bound = m_bound.keys();
        for (int index : bound) {
            // The range for keeping is wider than the one for binding, so small scrolls back and
            // forth do not rebind. In the example above, items between 160 and 2440 stay.
            if (m_tops[index] + m_heights[index] < from - ahead || m_tops[index] >= to + ahead) {
                release(index);
            }
        }
        for (int index = first; index < end; ++index) {
            if (!m_bound.contains(index)) {
                bind(index);
            }
        }
        // Items bound ahead between frames are measured here too.
        bool changed = false;
        for (auto it = m_bound.cbegin(); it != m_bound.cend(); ++it) {
            const int index = it.key();
            if (!m_measured[index]) {
                const int height = heightAt(it.value(), width);
                m_measured[index] = true;
                if (height != m_heights[index]) {
                    m_heights[index] = height;
                    changed = true;
                }
            }
        }
        if (!changed) {
            break;
        }
        recomputeOffsets();
        if (anchor >= 0) {
            // An item at 980 with the bar at 1000 has a shift of -20. If the items above grow by
            // 50 it starts at 1030, the bar goes to 1050 and the item stays 20 above the edge. The
            // offsets come first, as the new value must fit the new range.
            bar->setValue(m_tops[anchor] - anchorShift);
        }
    }

    // Read again, since the rounds above may have moved the bar.
    const int top = bar->value();
    const int left = contentLeft();
    if (m_header) {
        m_header->setGeometry(left, -top, width, m_headerHeight);
    }
    for (auto it = m_bound.cbegin(); it != m_bound.cend(); ++it) {
        // Geometry comes before show, so a new or reused widget does not appear in its old place
        // first.
        it.value()->setGeometry(left, m_tops[it.key()] - top, width, m_heights[it.key()]);
        it.value()->show();
    }
    if (m_footer) {
        m_footer->setGeometry(left, m_contentHeight - m_bottomMargin - m_footerHeight - top, width, m_footerHeight);
    }
    markCurrent();
    m_laying = false;
    // One item is bound per pass of the event loop, so input and painting get their turn in
    // between. The pending flag keeps it to one timer at a time.
    if (m_scrollDirection != 0 && !m_aheadPending && nextAheadIndex() >= 0) {
        m_aheadPending = true;
        QTimer::singleShot(0, this, &KitLazyColumn::bindAhead);
    }
}

void KitLazyColumn::bind(int index)
{
    QWidget* widget = m_spare.isEmpty() ? m_source->createItem(viewport()) : m_spare.takeLast();
    widget->setParent(viewport());
    // Installing the filter again on a reused widget does not double it; Qt just moves it to the
    // front.
    widget->installEventFilter(this);
    m_source->bindItem(widget, index);
    m_bound.insert(index, widget);
    // The estimate remains in use until layoutItems measures the widget.
    m_measured[index] = false;
}

int KitLazyColumn::nextAheadIndex() const
{
    // The positions lag behind the count while reload is at work, and indexing them then would go
    // out of range.
    if (m_count == 0 || m_tops.size() != static_cast<std::size_t>(m_count)) {
        return -1;
    }
    const int top = verticalScrollBar()->value();
    const int ahead = aheadViewports * viewport()->height();
    if (m_scrollDirection > 0) {
        const int to = top + viewport()->height() + overscan;
        int index = static_cast<int>(std::lower_bound(m_tops.begin(), m_tops.end(), to) - m_tops.begin());
        // The same limit as for releasing in layoutItems. If this one reached further, an item
        // would be bound here, released there and found again without end.
        for (; index < m_count && m_tops[index] < to + ahead; ++index) {
            if (!m_bound.contains(index)) {
                return index;
            }
        }
    } else if (m_scrollDirection < 0) {
        const int from = top - overscan;
        int index = static_cast<int>(std::upper_bound(m_tops.begin(), m_tops.end(), from) - m_tops.begin()) - 1;
        // Mirrors the downward search: from the item at the upper limit towards the start of the
        // list.
        for (; index >= 0 && m_tops[index] + m_heights[index] >= from - ahead; --index) {
            if (!m_bound.contains(index)) {
                return index;
            }
        }
    }
    return -1;
}

void KitLazyColumn::bindAhead()
{
    // Cleared first, so that the layoutItems call below can schedule the next item.
    m_aheadPending = false;
    // Checked again here, because the source or the visibility may have changed since the timer
    // was set.
    if (!m_source || m_laying || !isVisible()) {
        return;
    }
    const int index = nextAheadIndex();
    if (index < 0) {
        return;
    }
    bind(index);
    // Measures it (keeping the item in view where it is) and schedules the next one.
    layoutItems();
}

void KitLazyColumn::markCurrent()
{
    for (auto it = m_bound.cbegin(); it != m_bound.cend(); ++it) {
        // The mark shows only while the column itself has the focus, not while a widget inside an
        // item has it.
        const bool current = it.key() == m_current && hasFocus();
        if (it.value()->property(currentProperty).toBool() != current) {
            it.value()->setProperty(currentProperty, current);
            it.value()->update();
        }
    }
}

void KitLazyColumn::setCurrentIndex(int index)
{
    // Of 5 items, 7 becomes 4 and -3 becomes 0, so callers may step past either end. It does not
    // scroll; moveCurrent adds that.
    index = m_count == 0 ? -1 : std::clamp(index, 0, m_count - 1);
    if (index == m_current) {
        return;
    }
    m_current = index;
    markCurrent();
    emit currentIndexChanged(index);
}

void KitLazyColumn::moveCurrent(int index)
{
    setCurrentIndex(index);
    if (m_current >= 0) {
        scrollToItem(m_current);
    }
}

void KitLazyColumn::scrollToItem(int index)
{
    if (index < 0 || index >= m_count) {
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // Twice: bringing the item into view measures it and its neighbours, which may move it.
    for (int round = 0; round < 2; ++round) {
        const int top = bar->value();
        const int viewHeight = viewport()->height();
        const int itemStart = m_tops[index];
        const int itemEnd = itemStart + m_heights[index];
        // Goes to the very start rather than to the item's top, so the header comes into view too.
        if (index == 0) {
            bar->setValue(0);
        } else if (itemStart < top) {
            bar->setValue(itemStart - m_spacing);
        } else if (itemEnd > top + viewHeight) {
            // With a viewport of 600 and spacing 8, an item from 1000 to 1200 is scrolled to 608,
            // just inside the lower edge. One from 1000 to 1900 does not fit, so the smaller
            // value, 992, shows its beginning.
            bar->setValue(std::min(itemStart - m_spacing, itemEnd - viewHeight + m_spacing));
        }
        // Called directly because the bar reports nothing when its value stays the same.
        layoutItems();
    }
}

void KitLazyColumn::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Page step and range depend on the viewport's height, while layoutItems reacts to a changed
    // width alone.
    recomputeOffsets();
    layoutItems();
}

void KitLazyColumn::scrollContentsBy(int, int dy)
{
    // The column's own corrections (keeping the item in view in place) are no scroll.
    if (dy != 0 && !m_laying) {
        // Moving down from 100 to 150 arrives as a dy of -50, hence the reversed sign: 1 is
        // towards the end of the list.
        m_scrollDirection = dy < 0 ? 1 : -1;
    }
    // The base class is not asked to shift the viewport, as layoutItems sets the position of each
    // bound widget itself.
    layoutItems();
}

void KitLazyColumn::keyPressEvent(QKeyEvent* event)
{
    // One item for each full 200 of height, at least one: a viewport of 900 moves by 4, one of 150
    // by 1.
    const int pageItems = std::max(1, viewport()->height() / 200);
    switch (event->key()) {
    case Qt::Key_Down:
        moveCurrent(m_current + 1);
        return;
    case Qt::Key_Up:
        moveCurrent(m_current < 0 ? 0 : m_current - 1);
        return;
    case Qt::Key_PageDown:
        moveCurrent(m_current + pageItems);
        return;
    case Qt::Key_PageUp:
        moveCurrent(m_current - pageItems);
        return;
    case Qt::Key_Home:
        moveCurrent(0);
        return;
    case Qt::Key_End:
        moveCurrent(m_count - 1);
        return;
    case Qt::Key_Space:
        // Lists that select (the trash) toggle with Space; the others open, as with Enter.
        if (m_current >= 0 && isSignalConnected(QMetaMethod::fromSignal(&KitLazyColumn::itemToggled))) {
            emit itemToggled(m_current);
            return;
        }
        [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_current >= 0) {
            emit itemActivated(m_current);
            return;
        }
        break;
    case Qt::Key_Delete:
        if (m_current >= 0) {
            emit itemDeleteRequested(m_current);
            return;
        }
        break;
    default:
        break;
    }
    // Keys that found no current item or have no meaning here go to the base class.
    QAbstractScrollArea::keyPressEvent(event);
}

void KitLazyColumn::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (m_current < 0 && m_count > 0) {
        // The first bound item can lie in the overscan just above the view; if none is bound yet,
        // item 0 is taken.
        m_current = materializedIndexes().value(0, 0);
        emit currentIndexChanged(m_current);
    }
    markCurrent();
}

void KitLazyColumn::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    markCurrent();
}

bool KitLazyColumn::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // A child asked for another size: the header, the footer or an item whose content grew.
        for (auto it = m_bound.cbegin(); it != m_bound.cend(); ++it) {
            // Only items with a widget can have asked, so the estimates of the others stay as they
            // are.
            m_measured[it.key()] = false;
        }
        m_headerHeight = headerHeight();
        m_footerHeight = footerHeight();
        recomputeOffsets();
        layoutItems();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool KitLazyColumn::eventFilter(QObject* watched, QEvent* event)
{
    // A click on an item makes it the current one, as the keyboard would.
    if (event->type() == QEvent::MouseButtonPress) {
        // Anything that is not a bound item, the viewport's other children included, gives -1 and
        // changes nothing.
        const int index = indexOfWidget(qobject_cast<QWidget*>(watched));
        if (index >= 0) {
            setCurrentIndex(index);
        }
    }
    // The press is passed on, so the item still receives its own click.
    return QAbstractScrollArea::eventFilter(watched, event);
}
