/*
 * Shows one diary entry as a compact list preview: emoji, title and time, up to two media tiles
 * with an excerpt, then tags, the caller's pills and voice notes. The setters store their input
 * and call invalidate, which drops the cached Layout; layoutFor rebuilds it for a width, and
 * measuring, child placement and painting all read that result. Text and tags are painted, while
 * the other parts are child widgets. prepareTexts adds drawable text and search marks once per
 * layout. estimatedHeight is a separate, widget-free path whose rules have to follow those of
 * layoutFor.
 */
#include "features/diary/presentation/views/entry_list_preview.h"

#include "app/kit/kit_control_look.h"
#include "app/localization/app_strings.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/views/audio_attachment_tile.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStaticText>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// These distances are used by both estimatedHeight and layoutFor, so a change here moves the
// estimate and the real layout together. A number written into just one of the two would make them
// drift apart.
constexpr int leadingSize = 28;
constexpr int leadingGap = 14;
constexpr int trailingGap = 12;
constexpr int titleTimeGap = 6;
constexpr int sectionGap = 18;
constexpr int pillGap = 14;
constexpr int wrapSpacing = 8;
constexpr int narrowStripGap = 12;
constexpr int audioGap = 10;
// The line limit for an excerpt that has the full width, either without media or below a narrow
// strip. Beside a wide strip resolveContentMaxLines decides instead.
constexpr int plainContentLines = 4;
// The fixed tile side when the strip need not fit the width. The upper limit in
// resolveMediaStripMetrics repeats this value as a literal, so the two have to change together.
constexpr int wideTileExtent = 128;
constexpr int tagInsetH = 12;
constexpr int tagInsetV = 8;
/// More of a long text than four lines can ever show is not laid out.
constexpr int excerptCharacters = 1600;

// Measuring, wrapping, marking and painting all take the title style from here. If one of them
// used another size or spacing, lines would be broken at one width and drawn at another.
DiaryTextStyle titleStyle(const DiaryTheme& theme)
{
    DiaryTextStyle style = theme.text.titleLarge;
    style.pixelSize = 22;
    style.weight = 700;
    style.lineHeight = 1.15;
    style.letterSpacing = -0.4;
    return style;
}

DiaryTextStyle contentStyle(const DiaryTheme& theme)
{
    DiaryTextStyle style = theme.text.bodyMedium;
    style.lineHeight = 1.58;
    return style;
}

DiaryTextStyle timeStyle(const DiaryTheme& theme)
{
    return theme.text.bodySmall;
}

// Rounded up to whole pixels because line boxes are stacked in integer coordinates: 25.3 becomes
// 26, so a row is not shorter than the style asks for.
int lineHeightOf(const DiaryTextStyle& style, const QFont& font)
{
    return static_cast<int>(std::ceil(style.lineHeightPixels(QFontMetricsF(font).height())));
}

QFont tagFont(const DiaryTheme& theme, const QFont& base)
{
    return theme.text.labelLarge.withWeight(600).font(base);
}

QFont emojiFont(const QFont& base)
{
    QFont font = kitEmojiFont(base);
    font.setPixelSize(leadingSize);
    return font;
}

/// The text laid out in at most maxLines lines of width; the last line ends in an ellipsis when
/// the text goes on.
/// Lines of text and how far each one's baseline lies below its top (a line that falls back to
/// another font for some of its characters, Chinese in a Latin font say, sits lower in its box).
struct WrappedLines {
    QStringList lines;
    // Runs parallel to lines, with one ascent for each line.
    QList<qreal> ascents;
};

// Measures a single line in a layout of its own. It serves the elided last line, which is a new
// string that the wrapping layout has not measured.
qreal ascentOf(const QString& line, const QFont& font)
{
    QTextLayout layout(line, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    qreal ascent = QFontMetricsF(font).ascent();
    if (first.isValid()) {
        // Takes in the whole string by character count, so no width limit can wrap it and all its
        // fallback fonts count towards the ascent. If no line can be made, the font's own ascent
        // stands.
        first.setNumColumns(static_cast<int>(line.size()));
        ascent = first.ascent();
    }
    layout.endLayout();
    return ascent;
}

WrappedLines wrapLines(const QString& text, const QFont& font, int width, int maxLines)
{
    const QFontMetrics metrics(font);
    // Only as much text as the lines can hold (with room for narrow letters) is laid out: a
    // card shows a few lines of an entry that may run to pages.
    const qsizetype room = static_cast<qsizetype>(maxLines) * (width / std::max(1, metrics.averageCharWidth() / 2) + 1);
    // With a width of 300 and an average character of 8, a line is allowed 300 / 4 + 1 = 76
    // characters, so four lines get 304. The fixed limit caps this for very wide previews.
    QString prepared = text.left(std::min<qsizetype>(room, excerptCharacters));
    prepared.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // QTextLayout breaks a line at the Unicode line separator but not at a plain newline, so
    // without this step the entry's paragraphs would run together.
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    WrappedLines wrapped;
    if (prepared.isEmpty() || width <= 0 || maxLines <= 0) {
        return wrapped;
    }
    QTextLayout layout(prepared, font);
    QTextOption option;
    // Breaks between words where possible, and inside a word that is wider than the line, so that
    // a long unbroken string cannot stick out of the preview.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        // The line's length is known only after setLineWidth has filled it, so the end must be
        // read after that call.
        const int end = line.textStart() + line.textLength();
        const bool more = end < prepared.size() || text.size() > prepared.size();
        if (static_cast<int>(wrapped.lines.size()) == maxLines - 1 && more) {
            // The last line is made from all the remaining text, not from the piece that wrapped,
            // so the ellipsis comes as close to the right edge as the text allows. Separators
            // become spaces to keep it a single line.
            QString rest = prepared.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            const QString last = metrics.elidedText(
                rest + (text.size() > prepared.size() ? QStringLiteral("…") : QString()), Qt::ElideRight, width);
            wrapped.lines.append(last);
            wrapped.ascents.append(ascentOf(last, font));
            break;
        }
        QString piece = prepared.mid(line.textStart(), line.textLength());
        // A wrapped piece still carries the space or separator it broke at. Dropping it keeps a
        // second line out of the static text made from the piece later. A blank line in the entry
        // becomes an empty string and keeps its row.
        while (!piece.isEmpty() && (piece.back() == QChar::LineSeparator || piece.back().isSpace())) {
            piece.chop(1);
        }
        wrapped.lines.append(piece);
        wrapped.ascents.append(line.ascent());
    }
    layout.endLayout();
    return wrapped;
}

/// Rectangles of items of the given widths and height wrapped into rows of width, starting at top.
QList<QRect> wrapBoxes(const QList<QSize>& sizes, int width, int top, int spacing, int* bottom)
{
    // Fills rows from left to right. With widths 100, 150 and 80, height 30, width 300, spacing 8
    // and top 0, the second box starts at 108; the third would end at 346, so it opens a row at 38
    // and bottom becomes 68. Without items bottom is top, which leaves out any spacing below.
    QList<QRect> boxes;
    int x = 0;
    int y = top;
    int rowHeight = 0;
    for (const QSize& size : sizes) {
        // A box wider than the row is narrowed to it, and the text of such a tag is then elided in
        // prepareTexts.
        const int itemWidth = std::min(size.width(), width);
        // The test for x > 0 lets the first box of a row stay where it is, so no empty row can
        // arise.
        if (x > 0 && x + itemWidth > width) {
            x = 0;
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        boxes.append(QRect(x, y, itemWidth, size.height()));
        x += itemWidth + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    *bottom = boxes.isEmpty() ? top : y + rowHeight;
    return boxes;
}

/// An emoji as a picture, drawn once per emoji, size and pixel ratio: colour emoji glyphs are
/// pictures in the font that the text engine decodes again whenever it measures them.
QPixmap emojiPicture(const QString& emoji, const QFont& font, qreal devicePixelRatio)
{
    const QString key = emoji + u'|' + QString::number(font.pixelSize()) + u'|' + QString::number(devicePixelRatio);
    // Shared by all previews and kept for the life of the program. The pixel ratio is part of the
    // key, so a window moved to a screen with another scale gets a sharp picture of its own.
    static QHash<QString, QPixmap> pictures;
    if (const auto found = pictures.constFind(key); found != pictures.cend()) {
        return *found;
    }
    const QFontMetrics metrics(font);
    // At least one pixel each way, because a painter cannot be opened on an empty pixmap.
    const QSize size(std::max(1, metrics.horizontalAdvance(emoji)), std::max(1, metrics.height()));
    QPixmap picture(size * devicePixelRatio);
    // The pixmap has size times ratio real pixels. Setting the ratio before painting lets the
    // painter work in logical units: 28 logical pixels at ratio 2 cover 56 real ones.
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter, emoji);
    painter.end();
    // A simple bound: once 257 pictures are held, the next new one empties the cache first.
    // Pictures handed out earlier stay valid, since QPixmap shares its data by reference count.
    if (pictures.size() > 256) {
        pictures.clear();
    }
    pictures.insert(key, picture);
    return picture;
}

QStaticText staticLine(const QString& text)
{
    QStaticText line(text);
    // By default QStaticText guesses whether its text is rich text. Plain text makes an entry that
    // contains markup such as <b> show those characters as they were written.
    line.setTextFormat(Qt::PlainText);
    return line;
}

// A title of nothing but spaces counts as missing and gets the localized placeholder. Any other
// title is returned as it is, with its outer spaces.
QString displayedTitle(const DiaryEntry& entry, const QLocale& locale)
{
    return entry.title.trimmed().isEmpty() ? DiaryRecordStrings(locale).untitledEntry() : entry.title;
}

/// The spans of a line (start, end in x) where one of the terms occurs, in any letter case.
QList<std::pair<qreal, qreal>> markedSpans(const QString& line, const QStringList& terms, const QFont& font)
{
    QList<std::pair<int, int>> ranges;
    for (const QString& term : terms) {
        qsizetype from = 0;
        // An empty term is skipped, since it would be found at every position without moving from
        // forward and the loop would not end.
        while (!term.isEmpty()) {
            const qsizetype found = line.indexOf(term, from, Qt::CaseInsensitive);
            if (found < 0) {
                break;
            }
            ranges.append({static_cast<int>(found), static_cast<int>(found + term.size())});
            // The search goes on behind the match, so matches of one term do not overlap: "aa" in
            // "aaa" is marked once. Different terms are searched independently, and their spans
            // may overlap.
            from = found + term.size();
        }
    }
    QList<std::pair<qreal, qreal>> spans;
    if (ranges.isEmpty()) {
        return spans;
    }
    QTextLayout layout(line, font);
    layout.beginLayout();
    QTextLine row = layout.createLine();
    if (row.isValid()) {
        // The line is laid out whole and asked for cursor positions. Adding up the widths of
        // separate pieces could miss kerning and fallback fonts and shift the marks.
        row.setNumColumns(static_cast<int>(line.size()));
        for (const auto& [start, end] : std::as_const(ranges)) {
            spans.append({row.cursorToX(start), row.cursorToX(end)});
        }
    }
    layout.endLayout();
    return spans;
}

// Answers for the estimate what layoutFor learns from trimming the content, but without copying a
// long text, and stops at the first visible character.
bool hasVisibleText(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
}

} // namespace

// All that is worked out for one width. Rectangles are in preview coordinates, and those of absent
// parts stay null. The lists for tags, pills, tiles and voice notes are in the order of their
// sources and are matched to them by index.
struct EntryListPreview::Layout {
    // The width this layout was made for, which layoutFor compares to decide whether the cache
    // still holds.
    int width = -1;
    int height = 0;
    QRect leading;
    QRect trailing;
    QStringList titleLines;
    QList<qreal> titleAscents;
    QRect title;
    int titleLineHeight = 0;
    QRect time;
    // The full formatted time. The static text further down holds the form elided to the width of
    // the time box.
    QString timeText;
    QRect strip;
    QList<QRect> tiles;
    // True when the excerpt stands to the right of the strip, which needs a wide preview, media
    // and a text that is not blank.
    bool stripBeside = false;
    QStringList contentLines;
    QList<qreal> contentAscents;
    QRect content;
    int contentLineHeight = 0;
    QList<QRect> tags;
    QList<QRect> metaPills;
    QList<QRect> audio;
    /// The lines as laid-out text, made at the first paint and drawn as they are at every
    /// paint after it (a list repaints at every step of a scroll).
    bool textsPrepared = false;
    QList<QStaticText> titleTexts;
    QStaticText timeText_;
    QList<QStaticText> contentTexts;
    QList<QStaticText> tagTexts;
    /// The marked words: where they lie, in the preview's coordinates.
    QList<QRectF> marks;
};

// The container is kept by reference and handed to the media and voice note tiles, so it must
// outlive the preview.
EntryListPreview::EntryListPreview(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("entry-list-preview"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Defined here, where Layout is a complete type, so that the cached layout can be destroyed.
EntryListPreview::~EntryListPreview() = default;

void EntryListPreview::setEntry(const DiaryEntry& entry, bool showVisualMedia)
{
    // Compared before m_entry is overwritten, since afterwards the old media would be gone. With
    // equal media, a change of title, text or tags leaves the tiles alone.
    const bool sameMedia = entry.media == m_entry.media && showVisualMedia == m_showVisualMedia;
    m_entry = entry;
    m_showVisualMedia = showVisualMedia;
    if (!sameMedia || (m_tiles.isEmpty() && m_audio.isEmpty())) {
        m_thumbs = compactSpecs(entry, showVisualMedia);
        // Tiles are kept and given their new medium; only a change in number makes or drops some.
        while (m_tiles.size() > m_thumbs.size()) {
            // Surplus tiles go from the end, so those that remain keep their index in m_thumbs.
            delete m_tiles.takeLast();
        }
        for (qsizetype index = 0; index < m_thumbs.size(); ++index) {
            const CompactPreviewSpec& thumb = m_thumbs[index];
            // The timestamp style is given when a tile is constructed, so a tile with the wrong
            // one is replaced. When an entry with just an image gives way to one with just a
            // video, the dateTime tile is deleted, the list is empty, and the branch below inserts
            // a day tile at 0.
            if (index < m_tiles.size() && m_tiles[index]->timestampStyle() != thumb.timestampStyle) {
                delete m_tiles.takeAt(index);
            }
            if (index < m_tiles.size()) {
                m_tiles[index]->setMedia(thumb.media);
            } else {
                auto* tile = new VisualMediaTile(m_container, thumb.media, thumb.timestampStyle,
                                                 MediaTileDensity::compact, false, this);
                // A child added to a parent that is already visible stays hidden until it is
                // shown.
                tile->show();
                m_tiles.insert(index, tile);
            }
            // The name contains the medium's id, so a reused tile has to be renamed as well.
            m_tiles[index]->setObjectName(thumb.key);
        }
        QList<DiaryMedia> voiceNotes;
        // Voice notes are collected whatever showVisualMedia says, since that flag governs images
        // and videos alone.
        for (const DiaryMedia& media : entry.media) {
            if (media.type == MediaType::audio) {
                voiceNotes.append(media);
            }
        }
        // The number and order of the notes must both match. Otherwise all the note tiles are
        // rebuilt, not just the changed ones.
        bool sameVoiceNotes = voiceNotes.size() == m_audio.size();
        for (qsizetype index = 0; sameVoiceNotes && index < voiceNotes.size(); ++index) {
            sameVoiceNotes = m_audio[index]->media() == voiceNotes[index];
        }
        if (!sameVoiceNotes) {
            qDeleteAll(m_audio);
            m_audio.clear();
            for (const DiaryMedia& media : voiceNotes) {
                auto* tile = new AudioAttachmentTile(m_container, media, this);
                tile->show();
                m_audio.append(tile);
            }
        }
    }
    setAccessibleName(displayedTitle(entry, locale()));
    invalidate();
}

// An equal value returns without work, which spares the preview a new text layout when a list sets
// the same emoji again.
void EntryListPreview::setLeadingEmoji(const QString& emoji)
{
    if (emoji != m_emoji) {
        m_emoji = emoji;
        invalidate();
    }
}

void EntryListPreview::setHighlightTerms(const QStringList& terms)
{
    if (terms != m_highlightTerms) {
        // New terms do not move any line, but the marks are stored in the Layout and filled
        // together with its texts, so the whole layout is dropped to renew them.
        m_highlightTerms = terms;
        invalidate();
    }
}

// Marks come into being in prepareTexts, so it is called here too. The answer is then right even
// before the first paint.
QList<QRectF> EntryListPreview::highlightRects() const
{
    const Layout& layout = layoutFor(width());
    prepareTexts(layout);
    return layout.marks;
}

// Takes ownership and deletes the previous widget; null just removes it. Passing the current
// widget again returns early, which keeps it from being deleted and then used.
void EntryListPreview::setTrailing(QWidget* trailing)
{
    if (trailing == m_trailing) {
        return;
    }
    delete m_trailing;
    m_trailing = trailing;
    if (trailing) {
        trailing->setParent(this);
        // setParent hides a widget, so it has to be shown again.
        trailing->show();
    }
    invalidate();
}

// Takes ownership of the new pills after deleting the former ones, so no pill may be in both
// lists.
void EntryListPreview::setMetaPills(const QList<QWidget*>& pills)
{
    qDeleteAll(m_metaPills);
    m_metaPills = pills;
    for (QWidget* pill : pills) {
        pill->setParent(this);
        pill->show();
    }
    invalidate();
}

// Picks the first image and the first video, in that order, whatever their order in the entry.
// Three images and a video thus give two specs. estimatedHeight counts its tiles by the same rule.
QList<CompactPreviewSpec> EntryListPreview::compactSpecs(const DiaryEntry& entry, bool showVisualMedia)
{
    QList<CompactPreviewSpec> thumbs;
    if (!showVisualMedia) {
        return thumbs;
    }
    const auto firstOf = [&entry](MediaType type) -> const DiaryMedia* {
        const auto found = std::find_if(entry.media.cbegin(), entry.media.cend(),
                                        [type](const DiaryMedia& media) { return media.type == type; });
        return found == entry.media.cend() ? nullptr : &*found;
    };
    if (const DiaryMedia* image = firstOf(MediaType::image)) {
        thumbs.append({QStringLiteral("entry-compact-image-") + image->id, *image, VideoTimestampStyle::dateTime});
    }
    if (const DiaryMedia* video = firstOf(MediaType::video)) {
        thumbs.append({QStringLiteral("entry-compact-video-") + video->id, *video, VideoTimestampStyle::day});
    }
    return thumbs;
}

// Without fitToWidth the tiles keep their full side and maxWidth is ignored. With it they share
// the width left after the gaps, held between 96 and 128. A single tile is 110 at width 110, 128
// at width 300, and still 96 at width 80, where it is wider than the room.
MediaStripMetrics EntryListPreview::resolveMediaStripMetrics(bool fitToWidth, int count, std::optional<qreal> maxWidth)
{
    if (count < 1) {
        return {0, wideTileExtent, tileGap};
    }
    const qreal gaps = (count - 1) * tileGap;
    if (!fitToWidth) {
        return {count * wideTileExtent + gaps, wideTileExtent, tileGap};
    }
    const qreal width = maxWidth.value_or(count * wideTileExtent + gaps);
    const qreal tile = std::clamp((width - gaps) / count, 96.0, 128.0);
    return {count * tile + gaps, tile, tileGap};
}

// Works out how many lines fit next to a tile. With 14 pixels and a factor of 1.4 a line takes
// 19.6, and 128 / 19.6 gives 6 lines. At least 3 lines are allowed even next to a small tile, so
// the text may end up taller than the strip.
int EntryListPreview::resolveContentMaxLines(const DiaryTextStyle& style, qreal tileExtent)
{
    const qreal size = style.pixelSize > 0 ? style.pixelSize : 14;
    const qreal factor = style.lineHeight > 0 ? style.lineHeight : 1.4;
    const qreal lineHeight = size * factor;
    if (lineHeight <= 0) {
        return plainContentLines;
    }
    return std::clamp(static_cast<int>(std::floor(tileExtent / lineHeight)), 3, 10);
}

// Gathers the font measurements once so that estimating many entries needs no font work. The
// values are given by position and must keep the order of the struct's members.
EntryListPreview::EstimateMetrics EntryListPreview::EstimateMetrics::measure(const QFont& base)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    const DiaryTextStyle title = titleStyle(theme);
    const DiaryTextStyle content = contentStyle(theme);
    const QFont titleFont = title.font(base);
    const QFont contentFont = content.font(base);
    const QFontMetrics tagMetrics(tagFont(theme, base));
    return {lineHeightOf(title, titleFont),
            QFontMetrics(titleFont).averageCharWidth(),
            QFontMetrics(timeStyle(theme).font(base)).height(),
            lineHeightOf(content, contentFont),
            QFontMetrics(contentFont).averageCharWidth(),
            tagMetrics.height() + 2 * tagInsetV,
            tagMetrics.averageCharWidth()};
}

// Measures on the first call and then returns the stored values whatever font is passed. A changed
// font or theme takes effect through refresh.
const EntryListPreview::EstimateMetrics& EntryListPreview::EstimateMetricsCache::get(const QFont& base)
{
    if (!m_metrics) {
        m_metrics = EstimateMetrics::measure(base);
    }
    return *m_metrics;
}

// Returns true when the stored values really changed, which tells the caller that heights
// estimated earlier no longer hold. If nothing was measured yet, no estimate can depend on it and
// the answer is false.
bool EntryListPreview::EstimateMetricsCache::refresh(const QFont& base)
{
    if (!m_metrics) {
        return false;
    }
    const EstimateMetrics metrics = EstimateMetrics::measure(base);
    if (metrics == *m_metrics) {
        return false;
    }
    m_metrics = metrics;
    return true;
}

// Guesses the height from character counts, without wrapping text or making widgets. The caller's
// pills are not part of the entry and are not counted.
int EntryListPreview::estimatedHeight(const DiaryEntry& entry, bool showVisualMedia, bool hasLeading, int trailingWidth,
                                      int width, const EstimateMetrics& metrics)
{
    const auto linesFor = [](qsizetype characters, int averageWidth, int lineWidth, int maxLines) {
        if (characters == 0) {
            return 0;
        }
        const qint64 pixels = characters * averageWidth;
        // Division rounded up: 100 characters of 8 pixels in 300 give (800 + 299) / 300 = 3 lines.
        // Text that is present takes at least one line, and the divisor is kept above zero for
        // very narrow previews.
        return std::clamp(static_cast<int>((pixels + lineWidth - 1) / std::max(1, lineWidth)), 1, maxLines);
    };

    const int titleWidth =
        width - (hasLeading ? leadingSize + leadingGap : 0) - (trailingWidth > 0 ? trailingWidth + trailingGap : 0);
    // An empty title counts as one character, since the placeholder title takes a line as well.
    const int titleLines = linesFor(std::max<qsizetype>(1, entry.title.size()), metrics.titleCharWidth, titleWidth, 2);
    int height = std::max(titleLines * metrics.titleLineHeight + titleTimeGap + metrics.timeHeight,
                          hasLeading ? leadingSize : 0);
    int thumbs = 0;
    int voiceNotes = 0;
    bool hasImage = false;
    bool hasVideo = false;
    for (const DiaryMedia& media : entry.media) {
        hasImage = hasImage || media.type == MediaType::image;
        hasVideo = hasVideo || media.type == MediaType::video;
        voiceNotes += media.type == MediaType::audio ? 1 : 0;
    }
    if (showVisualMedia) {
        thumbs = (hasImage ? 1 : 0) + (hasVideo ? 1 : 0);
    }
    // Cutting the count does not matter for normal widths, since the result is limited to four
    // lines anyway.
    const qsizetype characters = hasVisibleText(entry.content) ? std::min<qsizetype>(entry.content.size(), 4000) : 0;
    if (thumbs > 0) {
        const bool narrow = width < wideThreshold;
        // On a wide preview the excerpt stands beside the strip and is assumed to fit its height,
        // so text adds height just in the narrow case.
        const MediaStripMetrics strip = resolveMediaStripMetrics(narrow, thumbs, width);
        height += sectionGap + static_cast<int>(strip.tileExtent);
        if (characters > 0 && narrow) {
            height += narrowStripGap + linesFor(characters, metrics.contentCharWidth, width, plainContentLines) *
                                           metrics.contentLineHeight;
        }
    } else if (characters > 0) {
        height += sectionGap +
                  linesFor(characters, metrics.contentCharWidth, width, plainContentLines) * metrics.contentLineHeight;
    }
    if (!entry.tags.isEmpty()) {
        qsizetype tagCharacters = 0;
        for (const QString& tag : entry.tags) {
            tagCharacters += tag.size();
        }
        // Each tag is counted with its two insets and one gap. Two tags of 10 characters in total
        // at 7 pixels make 70 + 2 * 32 = 134, which is one row in a width of 300.
        const qint64 tagPixels =
            tagCharacters * metrics.tagCharWidth + entry.tags.size() * (2 * tagInsetH + wrapSpacing);
        const int rows = static_cast<int>(tagPixels / std::max(1, width)) + 1;
        height += sectionGap + rows * metrics.tagHeight + (rows - 1) * wrapSpacing;
    }
    if (voiceNotes > 0) {
        height += pillGap + voiceNotes * (AudioAttachmentTile::estimatedHeight() + audioGap);
    }
    return height;
}

// Keeps one layout, for the last width asked. A call with another width or an invalidate destroys
// it, so a returned reference must not be held across either. Asking for sizeHint at a different
// width therefore costs a new layout at the next paint.
const EntryListPreview::Layout& EntryListPreview::layoutFor(int width) const
{
    if (m_layout && m_layout->width == width) {
        return *m_layout;
    }
    auto layout = std::make_unique<Layout>();
    layout->width = width;
    const DiaryTheme& theme = appliedDiaryTheme();
    const QFont base = font();

    // Header: emoji, title over time, trailing view.
    int left = 0;
    if (!m_emoji.isEmpty()) {
        // Emoji made of several glyphs can be wider than the nominal size; the title then starts
        // further right.
        const int emojiWidth = std::max(leadingSize, QFontMetrics(emojiFont(base)).horizontalAdvance(m_emoji));
        layout->leading = QRect(0, 0, emojiWidth, leadingSize);
        left = emojiWidth + leadingGap;
    }
    int right = width;
    if (m_trailing) {
        const QSize size = m_trailing->sizeHint();
        // Leaves the title at least 40 pixels where it can: at width 300 with the title at 42, the
        // trailing view gets at most 300 - 42 - 12 - 40 = 206. On a very narrow preview it shrinks
        // to zero.
        const int trailingWidth = std::min(size.width(), std::max(0, width - left - trailingGap - 40));
        layout->trailing = QRect(width - trailingWidth, 0, trailingWidth, size.height());
        right = layout->trailing.left() - trailingGap;
    }
    const DiaryTextStyle title = titleStyle(theme);
    const QFont titleFont = title.font(base);
    layout->titleLineHeight = lineHeightOf(title, titleFont);
    WrappedLines titleLines = wrapLines(displayedTitle(m_entry, locale()), titleFont, std::max(1, right - left), 2);
    layout->titleLines = titleLines.lines;
    layout->titleAscents = titleLines.ascents;
    layout->title = QRect(left, 0, std::max(1, right - left),
                          static_cast<int>(layout->titleLines.size()) * layout->titleLineHeight);
    const QFont timeFont = timeStyle(theme).font(base);
    layout->timeText = AppStrings(locale()).formatDateTime(m_entry.createdAt);
    // QRect::bottom is the last row inside the rectangle, hence the + 1. A title 52 high ends at
    // row 51, and the time starts at 51 + 1 + 6 = 58.
    layout->time = QRect(left, layout->title.bottom() + 1 + titleTimeGap, std::max(1, right - left),
                         QFontMetrics(timeFont).height());
    // A null rectangle has bottom -1, so a missing emoji or trailing view counts as 0 here. From
    // now on y is the first free row below what has been placed.
    int y = std::max({layout->time.bottom() + 1, layout->leading.bottom() + 1, layout->trailing.bottom() + 1});

    // Media strip and excerpt.
    const DiaryTextStyle content = contentStyle(theme);
    const QFont contentFont = content.font(base);
    layout->contentLineHeight = lineHeightOf(content, contentFont);
    // Trimmed so that leading blank lines do not use up the few lines shown, and so that blank
    // content takes no space.
    const QString excerpt = m_entry.content.trimmed();
    if (!m_thumbs.isEmpty()) {
        y += sectionGap;
        const bool narrow = width < wideThreshold;
        const MediaStripMetrics metrics = resolveMediaStripMetrics(narrow, static_cast<int>(m_thumbs.size()), width);
        const int tile = static_cast<int>(std::round(metrics.tileExtent));
        layout->strip = QRect(0, y, static_cast<int>(std::round(metrics.stripWidth)), tile);
        for (qsizetype index = 0; index < m_thumbs.size(); ++index) {
            // Positions are computed from the unrounded tile side and then rounded, so the
            // rounding errors of several tiles do not add up.
            layout->tiles.append(
                QRect(static_cast<int>(std::round(index * (metrics.tileExtent + metrics.gap))), y, tile, tile));
        }
        if (excerpt.isEmpty()) {
            y += tile;
        } else if (narrow) {
            const int top = y + tile + narrowStripGap;
            const WrappedLines lines = wrapLines(excerpt, contentFont, width, plainContentLines);
            layout->contentLines = lines.lines;
            layout->contentAscents = lines.ascents;
            layout->content =
                QRect(0, top, width, static_cast<int>(layout->contentLines.size()) * layout->contentLineHeight);
            y = layout->content.bottom() + 1;
        } else {
            layout->stripBeside = true;
            // A single wide tile ends at column 127, so the text starts at 127 + 1 + 18 = 146.
            const int contentLeft = layout->strip.right() + 1 + sectionGap;
            const int lines = resolveContentMaxLines(content, metrics.tileExtent);
            const WrappedLines wrapped = wrapLines(excerpt, contentFont, std::max(1, width - contentLeft), lines);
            layout->contentLines = wrapped.lines;
            layout->contentAscents = wrapped.ascents;
            layout->content = QRect(contentLeft, y, std::max(1, width - contentLeft),
                                    static_cast<int>(layout->contentLines.size()) * layout->contentLineHeight);
            // The taller of strip and text decides where the next section starts.
            y = std::max(y + tile, layout->content.bottom() + 1);
        }
    } else if (!excerpt.isEmpty()) {
        y += sectionGap;
        const WrappedLines lines = wrapLines(excerpt, contentFont, width, plainContentLines);
        layout->contentLines = lines.lines;
        layout->contentAscents = lines.ascents;
        layout->content = QRect(0, y, width, static_cast<int>(layout->contentLines.size()) * layout->contentLineHeight);
        y = layout->content.bottom() + 1;
    }

    // Tags, the caller's pills, voice notes.
    if (!m_entry.tags.isEmpty()) {
        const QFont font = tagFont(theme, base);
        const int pillHeight = QFontMetrics(font).height() + 2 * tagInsetV;
        QList<QSize> sizes;
        for (const QString& tag : m_entry.tags) {
            sizes.append(QSize(kitTextWidth(font, tag) + 2 * tagInsetH, pillHeight));
        }
        // The top is passed by value, with the gap already added, before wrapBoxes writes the new
        // bottom into y.
        layout->tags = wrapBoxes(sizes, width, y + sectionGap, wrapSpacing, &y);
    }
    if (!m_metaPills.isEmpty()) {
        QList<QSize> sizes;
        for (QWidget* pill : m_metaPills) {
            sizes.append(pill->sizeHint());
        }
        layout->metaPills = wrapBoxes(sizes, width, y + pillGap, wrapSpacing, &y);
    }
    if (!m_audio.isEmpty()) {
        y += pillGap;
        for (AudioAttachmentTile* tile : m_audio) {
            // A tile whose height depends on its width is asked for the height at the full width;
            // otherwise its size hint counts.
            const int height = tile->hasHeightForWidth() ? tile->heightForWidth(width) : tile->sizeHint().height();
            layout->audio.append(QRect(0, y, width, height));
            // The gap is also added after the last note and stays in the total height.
            // estimatedHeight counts it in the same way.
            y += height + audioGap;
        }
    }
    layout->height = y;
    m_layout = std::move(layout);
    return *m_layout;
}

int EntryListPreview::heightForWidth(int width) const
{
    return layoutFor(width).height;
}

QSize EntryListPreview::sizeHint() const
{
    // There is no natural width, so the hint takes the width at which the wide arrangement begins
    // and the height that goes with it.
    return {wideThreshold, heightForWidth(wideThreshold)};
}

QStringList EntryListPreview::titleLines() const
{
    return layoutFor(width()).titleLines;
}

QStringList EntryListPreview::contentLines() const
{
    return layoutFor(width()).contentLines;
}

QRect EntryListPreview::stripRect() const
{
    return layoutFor(width()).strip;
}

bool EntryListPreview::stripBesideContent() const
{
    return layoutFor(width()).stripBeside;
}

// Every change that affects the layout ends here. updateGeometry tells the surrounding layout that
// the height may differ.
void EntryListPreview::invalidate()
{
    m_layout.reset();
    updateGeometry();
    // A preview that is not shown yet is laid out when the list gives it its size: its width
    // now may be a default that it never shows at.
    if (isVisible()) {
        // When the new layout leaves the preview's size as it was, no resize event follows, so the
        // children are placed at once.
        placeChildren();
    }
    update();
}

// Makes up for the placement that invalidate skips while the preview is hidden.
void EntryListPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeChildren();
}

// Gives the child widgets the rectangles for the current width. The double bounds keep an index
// from running past either list.
void EntryListPreview::placeChildren()
{
    const Layout& layout = layoutFor(width());
    if (m_trailing) {
        m_trailing->setGeometry(layout.trailing);
    }
    for (qsizetype index = 0; index < m_tiles.size() && index < layout.tiles.size(); ++index) {
        m_tiles[index]->setGeometry(layout.tiles[index]);
    }
    for (qsizetype index = 0; index < m_metaPills.size() && index < layout.metaPills.size(); ++index) {
        m_metaPills[index]->setGeometry(layout.metaPills[index]);
    }
    for (qsizetype index = 0; index < m_audio.size() && index < layout.audio.size(); ++index) {
        m_audio[index]->setGeometry(layout.audio[index]);
    }
}

void EntryListPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void EntryListPreview::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The locale determines the formatted time and the placeholder title, and the theme determines
    // fonts and line heights, so both make the cached layout stale.
    if (event->type() == QEvent::LocaleChange || isKitThemeChange(event->type())) {
        invalidate();
    }
}

// Runs once per Layout, and the flag makes further calls cheap. The cached object itself is not
// const, so the cast may write to it. Tag texts are read from m_entry by index, which works
// because setEntry drops the layout whenever the entry is replaced.
void EntryListPreview::prepareTexts(const Layout& layout) const
{
    if (layout.textsPrepared) {
        return;
    }
    const DiaryTheme& theme = appliedDiaryTheme();
    const QFont base = font();
    const QFont titleFont = titleStyle(theme).font(base);
    const QFont timeFont = timeStyle(theme).font(base);
    const QFont contentFont = contentStyle(theme).font(base);
    const QFont tags = tagFont(theme, base);
    auto& prepared = const_cast<Layout&>(layout);
    for (const QString& line : layout.titleLines) {
        prepared.titleTexts.append(staticLine(line));
    }
    prepared.timeText_ =
        staticLine(QFontMetrics(timeFont).elidedText(layout.timeText, Qt::ElideRight, layout.time.width()));
    for (const QString& line : layout.contentLines) {
        prepared.contentTexts.append(staticLine(line));
    }
    const QFontMetrics tagMetrics(tags);
    for (qsizetype index = 0; index < layout.tags.size(); ++index) {
        prepared.tagTexts.append(staticLine(
            tagMetrics.elidedText(m_entry.tags[index], Qt::ElideRight, layout.tags[index].width() - 2 * tagInsetH)));
    }
    if (!m_highlightTerms.isEmpty()) {
        // Terms are searched line by line, so a match split by a wrap or hidden behind the
        // ellipsis is not marked. Each mark has the font's height and is centred in the line box.
        const auto markLines = [&](const QStringList& lines, const QRect& box, int lineHeight, const QFont& font) {
            const qreal height = QFontMetricsF(font).height();
            for (qsizetype index = 0; index < lines.size(); ++index) {
                const qreal top = box.top() + static_cast<qreal>(index) * lineHeight + (lineHeight - height) / 2;
                for (const auto& [start, end] : markedSpans(lines.at(index), m_highlightTerms, font)) {
                    // Two pixels are added on each side: a span from 40 to 70 in a box at 42 gives
                    // a mark from 80 with width 34.
                    prepared.marks.append(QRectF(box.left() + start - 2, top, end - start + 4, height));
                }
            }
        };
        markLines(layout.titleLines, layout.title, layout.titleLineHeight, titleFont);
        markLines(layout.contentLines, layout.content, layout.contentLineHeight, contentFont);
    }
    prepared.textsPrepared = true;
}

void EntryListPreview::paintEvent(QPaintEvent*)
{
    const Layout& layout = layoutFor(width());
    const DiaryTheme& theme = appliedDiaryTheme();
    const QFont base = font();
    const DiaryTextStyle title = titleStyle(theme);
    const DiaryTextStyle time = timeStyle(theme);
    const DiaryTextStyle content = contentStyle(theme);
    const QFont titleFont = title.font(base);
    const QFont timeFont = time.font(base);
    const QFont contentFont = content.font(base);
    const QFont tags = tagFont(theme, base);
    prepareTexts(layout);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    if (!m_emoji.isEmpty()) {
        const QPixmap emoji = emojiPicture(m_emoji, emojiFont(base), devicePixelRatioF());
        // The size in logical units. The pixmap's own size is larger by the pixel ratio and would
        // put the emoji in the wrong place on a scaled screen.
        const QSizeF size = emoji.deviceIndependentSize();
        painter.drawPixmap(
            QPointF(layout.leading.left(), layout.leading.top() + (layout.leading.height() - size.height()) / 2),
            emoji);
    }
    if (!layout.marks.isEmpty()) {
        // The marks lie under the text, in the primary colour faintly enough to read through.
        QColor mark = theme.scheme.primary;
        mark.setAlphaF(theme.isDark() ? 0.34 : 0.2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mark);
        for (const QRectF& box : layout.marks) {
            painter.drawRoundedRect(box, 4, 4);
        }
        painter.setBrush(Qt::NoBrush);
    }
    // Every line's baseline sits where the font's own line would put it, whatever fonts the
    // line falls back to.
    const auto drawLines = [&painter](const QList<QStaticText>& lines, const QList<qreal>& ascents, const QRect& box,
                                      int lineHeight, const QFont& font) {
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        // The font's box is centred in the line. With line height 26, font height 20 and ascent 15
        // the baseline lies at 3 + 15 = 18.
        const qreal baseline = (lineHeight - metrics.height()) / 2 + metrics.ascent();
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const qreal ascent = index < ascents.size() ? ascents[index] : metrics.ascent();
            // drawStaticText takes the top of the text, so the line's own ascent is subtracted.
            // With the baseline at 18, a line with ascent 15 starts at 3 and one with fallback
            // ascent 19 at -1, and both stand on the same baseline.
            painter.drawStaticText(
                QPointF(box.left(), box.top() + static_cast<qreal>(index) * lineHeight + baseline - ascent),
                lines[index]);
        }
    };
    painter.setPen(title.color);
    drawLines(layout.titleTexts, layout.titleAscents, layout.title, layout.titleLineHeight, titleFont);
    painter.setPen(time.color);
    // The empty ascent list makes the time use the font's own ascent, and its line height is the
    // box height, so it is drawn at the top of its box.
    drawLines({layout.timeText_}, {}, layout.time, layout.time.height(), timeFont);
    if (!layout.contentTexts.isEmpty()) {
        painter.setPen(content.color);
        drawLines(layout.contentTexts, layout.contentAscents, layout.content, layout.contentLineHeight, contentFont);
    }

    if (!layout.tags.isEmpty()) {
        const KitControlLook look = kitPillLook(theme, false);
        painter.setFont(tags);
        const QFontMetricsF metrics(tags);
        for (qsizetype index = 0; index < layout.tags.size(); ++index) {
            const QRectF box = layout.tags[index];
            drawKitControlBox(painter, box, box.height() / 2, look, Qt::transparent);
            // Set after the box is drawn, so the label has its colour whatever pen the box drawing
            // used.
            painter.setPen(look.content);
            const QStaticText& label = layout.tagTexts[index];
            // Centred by the width of the elided label, so a shortened tag sits in the middle of
            // its pill too.
            painter.drawStaticText(QPointF(box.left() + (box.width() - label.size().width()) / 2,
                                           box.top() + (box.height() - metrics.height()) / 2),
                                   label);
        }
    }
}
