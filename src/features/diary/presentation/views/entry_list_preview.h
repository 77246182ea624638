#pragma once

#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/views/visual_media_tile.h"

#include <QList>
#include <QWidget>

#include <optional>

class AudioAttachmentTile;
class ProviderContainer;
struct DiaryTextStyle;

/// One thumbnail of a card's media strip.
struct CompactPreviewSpec {
    QString key;
    DiaryMedia media;
    VideoTimestampStyle timestampStyle = VideoTimestampStyle::dateTime;

    bool operator==(const CompactPreviewSpec&) const = default;
};

/// The size of a card's media strip: its width, the edge of each square tile, the gap between.
struct MediaStripMetrics {
    qreal stripWidth = 0;
    qreal tileExtent = 128;
    qreal gap = 8;

    bool operator==(const MediaStripMetrics&) const = default;
};

/// The body of an entry's card on the home list and in the trash: a header (an optional emoji,
/// the title over the time, an optional view at the top right), a strip of at most two
/// thumbnails beside or above an excerpt of the text, the tags, the caller's pills and the
/// voice notes. Text and tags are painted; thumbnails, pills and voice notes are child widgets.
/// The widget can be given another entry, so a list can reuse it.
class EntryListPreview final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryListPreview)

public:
    /// Below this width the strip sits above the excerpt and its tiles shrink to fit.
    static constexpr int wideThreshold = 680;
    static constexpr int tileGap = 8;

    explicit EntryListPreview(ProviderContainer& container, QWidget* parent = nullptr);
    ~EntryListPreview() override;

    void setEntry(const DiaryEntry& entry, bool showVisualMedia);
    const DiaryEntry& entry() const { return m_entry; }
    bool showsVisualMedia() const { return m_showVisualMedia; }
    /// Drawn left of the title at size 28; empty for none.
    void setLeadingEmoji(const QString& emoji);
    /// Placed at the top right; the preview takes it over. Null for none.
    void setTrailing(QWidget* trailing);
    /// Wrapped under the tags; the preview takes them over.
    void setMetaPills(const QList<QWidget*>& pills);
    /// Words marked wherever they occur in the title and the excerpt, in any letter case (the
    /// words of a search); empty for none.
    void setHighlightTerms(const QStringList& terms);
    const QStringList& highlightTerms() const { return m_highlightTerms; }
    /// Where the marks lie in the preview, at the current width (for tests).
    QList<QRectF> highlightRects() const;

    /// The first image (style dateTime), then the first video (style day); none without media.
    static QList<CompactPreviewSpec> compactSpecs(const DiaryEntry& entry, bool showVisualMedia);
    /// Wide strips have tiles of 128; narrow ones (fitToWidth) share the width, tiles 96 to 128.
    static MediaStripMetrics resolveMediaStripMetrics(bool fitToWidth, int count, std::optional<qreal> maxWidth);
    /// How many lines of the excerpt fit beside a tile: its edge over the line height, 3 to 10.
    static int resolveContentMaxLines(const DiaryTextStyle& style, qreal tileExtent);
    /// What a guess of the height needs to know of the fonts, measured once for a whole list.
    struct EstimateMetrics {
        int titleLineHeight = 0;
        int titleCharWidth = 0;
        int timeHeight = 0;
        int contentLineHeight = 0;
        int contentCharWidth = 0;
        int tagHeight = 0;
        int tagCharWidth = 0;

        /// The metrics of the theme in effect, on top of the base font.
        static EstimateMetrics measure(const QFont& base);

        bool operator==(const EstimateMetrics&) const = default;
    };

    /// A list's estimate metrics: measured at its first guess, and again only after a restyle.
    class EstimateMetricsCache {
    public:
        const EstimateMetrics& get(const QFont& base);
        /// Measures again after a restyle; true when the metrics changed, so the list must
        /// guess its heights again (false when nothing was measured yet).
        bool refresh(const QFont& base);

    private:
        std::optional<EstimateMetrics> m_metrics;
    };

    /// A guess of the height at this width from the lengths of the texts, without laying them
    /// out: cheap enough for every entry of a long list. trailingWidth is the top-right view's.
    static int estimatedHeight(const DiaryEntry& entry, bool showVisualMedia, bool hasLeading, int trailingWidth,
                               int width, const EstimateMetrics& metrics);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // What is shown at the current width.
    QStringList titleLines() const;
    QStringList contentLines() const;
    QRect stripRect() const;
    bool stripBesideContent() const;
    QList<VisualMediaTile*> mediaTiles() const { return m_tiles; }
    QList<AudioAttachmentTile*> audioTiles() const { return m_audio; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Layout;
    const Layout& layoutFor(int width) const;
    /// Lays out the lines as static text and places the marks, once per layout.
    void prepareTexts(const Layout& layout) const;
    void placeChildren();
    void invalidate();

    ProviderContainer& m_container;
    DiaryEntry m_entry;
    bool m_showVisualMedia = true;
    QString m_emoji;
    QWidget* m_trailing = nullptr;
    QList<QWidget*> m_metaPills;
    QStringList m_highlightTerms;
    QList<CompactPreviewSpec> m_thumbs;
    QList<VisualMediaTile*> m_tiles;
    QList<AudioAttachmentTile*> m_audio;
    mutable std::unique_ptr<Layout> m_layout;
};
