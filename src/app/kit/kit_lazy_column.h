#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>

#include <vector>

/// A vertical scrolling column for lists that grow with the diary: a header, then many items,
/// then an optional footer. Only the items in view (and a little around it) exist as widgets;
/// widgets that scroll out are rebound to items that scroll in. While the user scrolls, the
/// items a viewport ahead are bound between frames, one at a time. An item's height is a cheap
/// estimate until its widget has been laid out at the column's width; when a measured height
/// differs, the item at the top of the view stays where it is on screen, so nothing jumps.
///
/// The column takes the keyboard: Up and Down (and Page Up, Page Down, Home, End) move a current
/// item and scroll it into view, Enter or Space activates it, Delete asks to delete it. The
/// current item's widget carries the property "kitCurrent" (true while the column has focus) so
/// it can draw a focus ring.
class KitLazyColumn final : public QAbstractScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitLazyColumn)

public:
    /// Where the items come from. Calls are made on the UI thread during the column's layout.
    class Source {
    public:
        virtual ~Source() = default;
        virtual int itemCount() const = 0;
        /// A guess of the item's height at this width, cheap enough for thousands of items.
        virtual int estimatedHeight(int index, int width) const = 0;
        /// A new widget for items; the column owns it.
        virtual QWidget* createItem(QWidget* parent) = 0;
        /// Shows the item in a widget made by createItem, which may have shown another item before.
        virtual void bindItem(QWidget* widget, int index) = 0;
    };

    static constexpr const char* currentProperty = "kitCurrent";

    explicit KitLazyColumn(QWidget* parent = nullptr);
    ~KitLazyColumn() override;

    /// The source is not owned and must outlive the column or be replaced first.
    void setSource(Source* source);
    /// Widgets above and below the items; the column takes them over. Null for none.
    void setHeader(QWidget* header);
    void setFooter(QWidget* footer);
    void setSpacing(int spacing);
    /// Space after the header and before the footer (when there are items).
    void setHeaderSpacing(int spacing);
    void setBottomMargin(int margin);
    /// When the viewport is wider than threshold, the content is maxWidth wide and centred.
    void setContentWidthLimit(int threshold, int maxWidth);

    /// Forgets every item and binds again: the source's items changed.
    void reload();
    /// Binds the items in view again without forgetting their heights (their look changed).
    void rebindVisible();
    /// Measures the header and footer again (their content changed).
    void relayoutHeaderAndFooter();

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    void scrollToItem(int index);
    /// The widget showing the item, when it is in view.
    QWidget* itemWidget(int index) const;
    /// The item shown by a widget of this column; -1 for none.
    int indexOfWidget(const QWidget* widget) const;
    /// The items that have widgets now, in order.
    QList<int> materializedIndexes() const;
    int contentWidth() const;

signals:
    void itemActivated(int index);
    void itemDeleteRequested(int index);
    /// Space on the current item, when something listens (otherwise Space activates).
    void itemToggled(int index);
    void currentIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int itemTop(int index) const;
    int contentLeft() const;
    int headerHeight() const;
    int footerHeight() const;
    void recomputeOffsets();
    void layoutItems();
    void release(int index);
    void bind(int index);
    /// The nearest item not yet bound in the scroll direction within the distance kept ahead;
    /// -1 when there is none or the user has not scrolled.
    int nextAheadIndex() const;
    void bindAhead();
    void markCurrent();
    void moveCurrent(int index);

    Source* m_source = nullptr;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_footer;
    int m_spacing = 16;
    int m_headerSpacing = 0;
    int m_bottomMargin = 0;
    int m_widthThreshold = 0;
    int m_maxContentWidth = 0;
    int m_count = 0;
    int m_width = -1;
    std::vector<int> m_heights;
    std::vector<bool> m_measured;
    /// The top of each item in content coordinates, and the content's full height after them.
    std::vector<int> m_tops;
    int m_contentHeight = 0;
    int m_headerHeight = 0;
    int m_footerHeight = 0;
    QHash<int, QWidget*> m_bound;
    QList<QWidget*> m_spare;
    int m_current = -1;
    bool m_laying = false;
    /// +1 after scrolling down, -1 after scrolling up, 0 before any scroll.
    int m_scrollDirection = 0;
    bool m_aheadPending = false;
};
