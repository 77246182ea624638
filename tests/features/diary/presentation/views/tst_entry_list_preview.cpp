/*
 * Checks how a diary entry is turned into a list card, first through EntryListPreview's static
 * functions, which need no widget, then through laid-out previews and the DiaryCard around them.
 * Height depends on both entry and width, so the widget tests call setEntry(), ask
 * heightForWidth(), resize to the answer and only then read lines, tiles and positions. Static
 * results such as the tile size and the line limits come back as real geometry in the later tests.
 */
#include "app/kit/kit_pressable.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "features/diary/presentation/views/audio_attachment_tile.h"
#include "features/diary/presentation/views/diary_card.h"
#include "features/diary/presentation/views/entry_list_preview.h"
#include "support/media_files.h"
#include "support/test_support.h"

#include <QTest>

using namespace testing;

// Both types are used as data columns, which QTest stores as QVariant. The optional is needed
// because one row has no width limit at all.
Q_DECLARE_METATYPE(MediaStripMetrics)
Q_DECLARE_METATYPE(std::optional<qreal>)

namespace {

// Without a path one is made from the id, so items in one entry do not share a path by accident.
// Video and audio get a duration label, images none.
DiaryMedia media(const QString& id, MediaType type, const QString& path = QString())
{
    DiaryMedia item;
    item.id = id;
    item.type = type;
    item.path = path.isEmpty() ? QStringLiteral("/nowhere/") + id : path;
    if (type != MediaType::image) {
        item.durationLabel = QStringLiteral("00:12");
    }
    return item;
}

// The id and the time are fixed, so two entries built here differ only in what the caller passes.
// A card given both cannot tell them apart by id.
DiaryEntry entryWith(const QString& title, const QString& content, const QList<DiaryMedia>& items = {},
                     const QStringList& tags = {})
{
    DiaryEntry entry;
    entry.id = QStringLiteral("entry-1");
    entry.title = title;
    entry.content = content;
    entry.mood = DiaryMood::fallback();
    entry.createdAt = QDateTime(QDate(2026, 5, 3), QTime(21, 15));
    entry.media = items;
    entry.tags = tags;
    return entry;
}

// Long enough to overflow every line limit used below, so the last visible line has to end in an
// ellipsis.
const QString longText = QStringLiteral("A long day of many small things, written down before sleep. ").repeated(30);

} // namespace

class TestEntryListPreview final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stripMetrics_data()
    {
        QTest::addColumn<bool>("fitToWidth");
        QTest::addColumn<int>("count");
        QTest::addColumn<std::optional<qreal>>("maxWidth");
        QTest::addColumn<MediaStripMetrics>("expected");

        // The values are strip width, tile size and gap: two tiles take 2 * 128 + 8 = 264, a
        // single one 128 without a gap.
        QTest::newRow("wide, two tiles") << false << 2 << std::optional<qreal>(900) << MediaStripMetrics{264, 128, 8};
        QTest::newRow("wide, one tile") << false << 1 << std::optional<qreal>(900) << MediaStripMetrics{128, 128, 8};
        QTest::newRow("narrow 679 keeps full tiles")
            << true << 2 << std::optional<qreal>(679) << MediaStripMetrics{264, 128, 8};
        // Two tiles share what the gap leaves: (200 - 8) / 2 = 96. At 679 the same sum gives more
        // than 128, so the full tile size is the upper limit.
        QTest::newRow("narrow 200 shares the width")
            << true << 2 << std::optional<qreal>(200) << MediaStripMetrics{200, 96, 8};
        // The share would be 71, below the smallest tile of 96, so the strip becomes 200 wide and
        // is wider than the space it was given.
        QTest::newRow("narrow 150 stops at 96")
            << true << 2 << std::optional<qreal>(150) << MediaStripMetrics{200, 96, 8};
        QTest::newRow("narrow, unbounded") << true << 2 << std::optional<qreal>() << MediaStripMetrics{264, 128, 8};
        QTest::newRow("nothing to show") << true << 0 << std::optional<qreal>(300) << MediaStripMetrics{0, 128, 8};
    }

    void stripMetrics()
    {
        QFETCH(bool, fitToWidth);
        QFETCH(int, count);
        QFETCH(std::optional<qreal>, maxWidth);
        QFETCH(MediaStripMetrics, expected);
        QCOMPARE(EntryListPreview::resolveMediaStripMetrics(fitToWidth, count, maxWidth), expected);
    }

    void contentLinesBesideATile()
    {
        DiaryTextStyle body;
        body.pixelSize = 14;
        body.lineHeight = 1.58;
        // A line is 14 * 1.58 = 22.12 high, and 128 holds 5.8 of them, rounded down to 5. With the
        // fallback values a line is 19.6 high and 6 fit.
        QCOMPARE(EntryListPreview::resolveContentMaxLines(body, 128), 5);
        // Without a size or a line height: 14 and 1.4.
        QCOMPARE(EntryListPreview::resolveContentMaxLines(DiaryTextStyle{0, 400, 0, 0, {}}, 128), 6);
        // The result is kept between 3 and 10: a height of 20 holds no full line, and one of 600
        // would hold 27.
        QCOMPARE(EntryListPreview::resolveContentMaxLines(body, 20), 3);
        QCOMPARE(EntryListPreview::resolveContentMaxLines(body, 600), 10);
    }

    // The first video comes before every image in the entry, yet the first image takes the first
    // place. The audio item, the other images and the second video are left out, and the flag set
    // to false gives no thumbnails at all.
    void atMostTwoThumbnailsImageFirst()
    {
        QList<DiaryMedia> items;
        items << media(u"v1"_qs, MediaType::video) << media(u"a1"_qs, MediaType::audio);
        for (int i = 1; i <= 5; ++i) {
            items << media(QStringLiteral("i%1").arg(i), MediaType::image);
        }
        items << media(u"v2"_qs, MediaType::video);
        const QList<CompactPreviewSpec> thumbs = EntryListPreview::compactSpecs(entryWith(u"t"_qs, {}, items), true);
        QCOMPARE(thumbs.size(), 2);
        QCOMPARE(thumbs[0].key, u"entry-compact-image-i1"_qs);
        QCOMPARE(thumbs[0].timestampStyle, VideoTimestampStyle::dateTime);
        QCOMPARE(thumbs[1].key, u"entry-compact-video-v1"_qs);
        QCOMPARE(thumbs[1].timestampStyle, VideoTimestampStyle::day);
        QVERIFY(EntryListPreview::compactSpecs(entryWith(u"t"_qs, {}, items), false).isEmpty());
    }

    void theStripSitsBesideTheTextFrom680_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<int>("tile");
        QTest::addColumn<int>("maxLines");
        // One pixel decides the layout. Beside the strip the text gets the 5 lines that fit a tile
        // of 128; under it the limit is 4, whatever the tile size.
        QTest::newRow("679") << 679 << false << 128 << 4;
        QTest::newRow("680") << 680 << true << 128 << 5;
        QTest::newRow("200") << 200 << false << 96 << 4;
    }

    void theStripSitsBesideTheTextFrom680()
    {
        QFETCH(int, width);
        QFETCH(bool, beside);
        QFETCH(int, tile);
        QFETCH(int, maxLines);
        TestEnvironment env;
        EntryListPreview preview(env.container());
        preview.setEntry(
            entryWith(u"Harbour"_qs, longText, {media(u"i1"_qs, MediaType::image), media(u"v1"_qs, MediaType::video)}),
            true);
        // The entry must be set before this call, as the height is worked out from its text and
        // media at this width.
        preview.resize(width, preview.heightForWidth(width));
        preview.show();
        QCOMPARE(preview.stripBesideContent(), beside);
        QCOMPARE(preview.mediaTiles().size(), 2);
        QCOMPARE(preview.mediaTiles()[0]->size(), QSize(tile, tile));
        // The strip starts at the left edge, so the second tile follows after one tile and the gap
        // of 8: 136 for full tiles, 104 for small ones.
        QCOMPARE(preview.mediaTiles()[1]->x(), tile + 8);
        QCOMPARE(preview.contentLines().size(), maxLines);
        QVERIFY(preview.contentLines().last().endsWith(QChar(0x2026)));
        if (beside) {
            QCOMPARE(preview.stripRect().top(), preview.mediaTiles()[0]->y());
        } else {
            // Stacked, the strip comes first: it must end above the lowest 4 * 20 = 80 pixels,
            // which are left to the text.
            QVERIFY(preview.mediaTiles()[0]->geometry().bottom() < preview.height() - maxLines * 20);
        }
    }

    // The false flag drops the image tile but not the voice note. Although 800 is wide enough for
    // a strip at the side, there is none, so the text keeps the limit of 4 lines.
    void withoutVisualMediaTheTextHasFourLinesAndVoiceNotesStay()
    {
        TestEnvironment env;
        EntryListPreview preview(env.container());
        preview.setEntry(
            entryWith(u"Walk"_qs, longText, {media(u"i1"_qs, MediaType::image), media(u"a1"_qs, MediaType::audio)}),
            false);
        preview.resize(800, preview.heightForWidth(800));
        preview.show();
        QVERIFY(preview.mediaTiles().isEmpty());
        QCOMPARE(preview.contentLines().size(), 4);
        QCOMPARE(preview.audioTiles().size(), 1);
        QVERIFY(preview.audioTiles().first()->geometry().bottom() < preview.height());
    }

    void aBlankTitleReadsUntitledAndATitleAloneIsJustTheHeader()
    {
        TestEnvironment env;
        EntryListPreview preview(env.container());
        // Title and content hold only white space, including a line break, and must count as
        // empty.
        preview.setEntry(entryWith(u"   "_qs, u"  \n "_qs), true);
        preview.resize(600, preview.heightForWidth(600));
        QCOMPARE(preview.titleLines(), QStringList{u"Untitled entry"_qs});
        QVERIFY(preview.contentLines().isEmpty());
        QVERIFY(preview.mediaTiles().isEmpty());
        // The header alone: one title line and the time.
        QVERIFY2(preview.height() < 70, qPrintable(QString::number(preview.height())));

        // A long title takes two lines, the second ending in an ellipsis.
        preview.setEntry(entryWith(longText, QString()), true);
        // Read without another resize, so setEntry() alone has to renew the lines at the present
        // width.
        QCOMPARE(preview.titleLines().size(), 2);
        QVERIFY(preview.titleLines().last().endsWith(QChar(0x2026)));
    }

    void aReusedCardShowsItsNewEntry()
    {
        TestEnvironment env;
        DiaryCard card(env.container());
        DiaryEntry first = entryWith(u"First"_qs, u"one"_qs, {media(u"i1"_qs, MediaType::image)}, {u"#walk"_qs});
        first.location = QStringLiteral("Harbour Street");
        card.setEntry(first, true);
        card.resize(700, card.heightForWidth(700));
        card.show();
        QVERIFY(card.locationPill()->isVisibleTo(&card));
        QCOMPARE(card.locationPill()->label(), u"Harbour Street"_qs);
        const int withMedia = card.height();

        // Has the same id as the first entry but no media, tags or location, so everything left
        // over from the first one would show up here.
        card.setEntry(entryWith(u"Second"_qs, u"two"_qs), true);
        card.resize(700, card.heightForWidth(700));
        QVERIFY(!card.locationPill()->isVisibleTo(&card));
        QVERIFY(card.preview()->mediaTiles().isEmpty());
        QCOMPARE(card.preview()->titleLines(), QStringList{u"Second"_qs});
        QVERIFY(card.height() < withMedia);

        // The estimate a long list starts from is close to the real height.
        for (const DiaryEntry& entry : {first, entryWith(u"Plain"_qs, longText)}) {
            card.setEntry(entry, true);
            const int real = card.heightForWidth(700);
            const int guess =
                DiaryCard::estimatedHeight(entry, true, 700, EntryListPreview::EstimateMetrics::measure(card.font()));
            QVERIFY2(std::abs(real - guess) <= real / 4, qPrintable(QStringLiteral("%1 vs %2").arg(real).arg(guess)));
        }
    }

    void tappingTheCardOrThePencilOpensTheEntry()
    {
        TestEnvironment env;
        DiaryCard card(env.container());
        int taps = 0;
        int edits = 0;
        card.setOnTap([&] { ++taps; });
        card.setOnEdit([&] { ++edits; });
        card.setEntry(entryWith(u"Tap me"_qs, u"text"_qs), true);
        card.resize(600, card.heightForWidth(600));
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Aims 10 pixels above the lower edge, at half the width, to hit the card itself and not
        // the pencil.
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(300, card.height() - 10));
        QCOMPARE(taps, 1);
        QTest::mouseClick(card.editButton(), Qt::LeftButton);
        QCOMPARE(edits, 1);
        // The pencil lies on the card, so its click must not also reach the card as a tap.
        QCOMPARE(taps, 1);
    }
};

QTEST_MAIN(TestEntryListPreview)
#include "tst_entry_list_preview.moc"
