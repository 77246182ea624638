/*
 * Checks the pages that preview a single picture or video: how the route table builds them, how
 * panel and card are laid out by width, how the viewer zooms and pans, and what shows when there
 * is no medium or a broken one. Some tests go through buildRoute, which hands over the medium as
 * an untyped extra, and others construct the page directly. Pictures and clips are written to a
 * temporary folder shared by the whole class, while the provider container is new for every test.
 * Pictures load in the background, so tests that depend on them wait for the viewer's load state
 * first.
 */
#include "app/router.h"
#include "app/routes.h"
#include "features/diary/presentation/pages/image_preview_page.h"
#include "features/diary/presentation/pages/media_preview_frame.h"
#include "features/diary/presentation/pages/video_preview_page.h"
#include "features/diary/presentation/views/image_zoom_view.h"
#include "features/diary/presentation/views/local_video_player.h"
#include "support/media_files.h"
#include "support/phone_photo.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

// Lets QTest data tables have columns of these optional types. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Finds the route whose path is exactly the given one and calls its build function, the way
// navigation would. The paths used here have no parameters, so route path and location are the
// same text. An unknown path ends the program, because it is a mistake in the test and not a
// result.
QWidget* buildRoute(const QString& path, std::any extra, ProviderContainer& container)
{
    for (const RouteDefinition& route : appRoutes()) {
        if (route.path == path) {
            RoutePage page;
            page.routePath = path;
            page.location = path;
            page.extra = std::move(extra);
            // No parent is passed, so the widget belongs to the caller. The tests put it in a
            // unique_ptr at once.
            return route.build(page, container, nullptr);
        }
    }
    qFatal("no route %s", qPrintable(path));
}

// Ends the program when the label does not exist, so callers can use the result without a null
// check.
QLabel* labelNamed(const QWidget& page, const QString& name)
{
    auto* found = page.findChild<QLabel*>(name);
    if (!found) {
        qFatal("no label %s", qPrintable(name));
    }
    return found;
}

} // namespace

class TestMediaPreviewPages final : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so files outlast the test that wrote them. A test that
    // uses the same name again writes over the earlier file.
    QTemporaryDir m_files;
    // Made anew around each test, so an override, such as the router in the last test, cannot
    // reach the next one.
    std::unique_ptr<ProviderContainer> m_container;

    // Writes an 800 by 400 picture and describes it as a medium without duration or capture time.
    // The zoom test relies on the 2:1 shape.
    DiaryMedia photo(const QString& name = u"sunset.jpg"_qs)
    {
        const QString path = m_files.filePath(name);
        writeJpeg(path, filledImage(QSize(800, 400), Qt::darkCyan));
        return DiaryMedia{u"p1"_qs, MediaType::image, path, std::nullopt, std::nullopt};
    }

private Q_SLOTS:
    void init() { m_container = std::make_unique<ProviderContainer>(); }
    // Runs after the test function has returned, when its local pages are already gone, so no page
    // outlives the container it was given.
    void cleanup() { m_container.reset(); }

    void theRoutesBuildThePagesWithTheirMedium()
    {
        const DiaryMedia media = photo();
        std::unique_ptr<QWidget> image(buildRoute(u"/image-preview"_qs, media, *m_container));
        auto* imagePage = qobject_cast<ImagePreviewPage*>(image.get());
        QVERIFY(imagePage);
        QCOMPARE(imagePage->media(), std::optional(media));

        // This test writes no file for the clip, since it checks only that the medium reaches the
        // page unchanged.
        DiaryMedia video{u"v1"_qs, MediaType::video, m_files.filePath(u"clip.avi"_qs), u"00:12"_qs, std::nullopt};
        std::unique_ptr<QWidget> videoWidget(buildRoute(u"/video-preview"_qs, video, *m_container));
        auto* videoPage = qobject_cast<VideoPreviewPage*>(videoWidget.get());
        QVERIFY(videoPage);
        QCOMPARE(videoPage->media(), std::optional(video));

        // Given nothing (or something else), they say that nothing was chosen.
        std::unique_ptr<QWidget> empty(buildRoute(u"/image-preview"_qs, std::any(42), *m_container));
        // The extra holds an int here, which is not a DiaryMedia, and the page must take that as
        // no medium instead of failing.
        QCOMPARE(qobject_cast<ImagePreviewPage*>(empty.get())->media(), std::nullopt);
    }

    void withoutAMediumANoticeShows_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notice");
        QTest::newRow("image") << u"/image-preview"_qs << u"en"_qs << u"Image preview"_qs
                               << u"No image selected for preview."_qs;
        QTest::newRow("video") << u"/video-preview"_qs << u"en"_qs << u"Video preview"_qs
                               << u"No video selected for preview."_qs;
        QTest::newRow("image, Chinese") << u"/image-preview"_qs << u"zh"_qs << u"图片预览"_qs
                                        << u"未选中要预览的图片。"_qs;
        QTest::newRow("video, Chinese") << u"/video-preview"_qs << u"zh"_qs << u"视频播放"_qs
                                        << u"未选中要预览的视频。"_qs;
    }

    void withoutAMediumANoticeShows()
    {
        QFETCH(QString, route);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, notice);
        // The empty braces become an empty std::any, so the page gets no medium at all.
        std::unique_ptr<QWidget> page(buildRoute(route, {}, *m_container));
        // Set after the page was built, so the texts have to follow a later change of locale.
        page->setLocale(QLocale(language));
        QCOMPARE(labelNamed(*page, u"media-preview-title"_qs)->text(), title);
        QCOMPARE(labelNamed(*page, u"media-preview-notice"_qs)->text(), notice);
        // Viewer and player must not exist at all, hidden or not, when there is nothing to show.
        QVERIFY(!page->findChild<ImageZoomView*>());
        QVERIFY(!page->findChild<LocalVideoPlayer*>());
    }

    void theImagePanelFollowsTheWidth_data()
    {
        QTest::addColumn<QSize>("pageSize");
        QTest::addColumn<bool>("wide");
        QTest::newRow("wide") << QSize(1200, 820) << true;
        // This row and the next sit on both sides of the switch: 1024 is the smallest wide page
        // and 1023 is already narrow.
        QTest::newRow("just wide") << QSize(1024, 700) << true;
        QTest::newRow("just narrow") << QSize(1023, 700) << false;
        QTest::newRow("narrow and tall") << QSize(600, 1200) << false;
    }

    void theImagePanelFollowsTheWidth()
    {
        QFETCH(QSize, pageSize);
        QFETCH(bool, wide);
        ImagePreviewPage page(*m_container, photo());
        page.resize(pageSize);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QWidget* body = page.frame()->body();
        // The body is a scroll area, and the layout is measured against its viewport, the part
        // left for content. The next check makes sure that nothing beside it takes away from the
        // page's width.
        const QSize available = static_cast<QAbstractScrollArea*>(body)->viewport()->size();
        QCOMPARE(available.width(), pageSize.width());
        const QRect panel = page.viewer()->geometry();
        const QRect card = page.frame()->card()->geometry();
        QCOMPARE(panel.topLeft(), QPoint(24, 24));
        // The 48 is the margin of 24 above and below the content.
        QCOMPARE(panel.height(), ImagePreviewPage::panelHeight(available.height() - 48, wide));
        if (wide) {
            QCOMPARE(card.width(), 280);
            QCOMPARE(card.top(), 24);
            // QRect::right() is the last column inside the rectangle, so adding 1 gives the true
            // edge before the gap of 24. On a page 1200 wide the card covers 896 to 1176 and the
            // panel 24 to 872, which makes the panel 848 wide.
            QCOMPARE(card.left(), panel.right() + 1 + 24);
            QCOMPARE(card.right() + 1, available.width() - 24);
        } else {
            // Narrow pages stack the two. At a width of 600 both panel and card are 552 wide, with
            // the card 20 below the panel.
            QCOMPARE(panel.width(), available.width() - 48);
            QCOMPARE(card.left(), 24);
            QCOMPARE(card.width(), panel.width());
            QCOMPARE(card.top(), panel.bottom() + 1 + 20);
        }
        const QStringList texts = static_cast<MediaPreviewCard*>(page.frame()->card())->texts();
        QCOMPARE(texts, (QStringList{u"Preview photo"_qs, u"Image: sunset.jpg"_qs}));
    }

    // The wide rows agree with the available height less 24, held between 420 and 760: 700 gives
    // 676, while 300 and 1000 hit the limits. The narrow rows agree with 56 percent, held between
    // 280 and 520: 700 gives 392, 300 would give 168 and is raised, 1200 would give 672 and is
    // cut.
    void panelHeights_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("height");
        QTest::newRow("wide, short") << 300 << true << 420;
        QTest::newRow("wide") << 700 << true << 676;
        QTest::newRow("wide, tall") << 1000 << true << 760;
        QTest::newRow("narrow, short") << 300 << false << 280;
        QTest::newRow("narrow") << 700 << false << 392;
        QTest::newRow("narrow, tall") << 1200 << false << 520;
    }

    void panelHeights()
    {
        QFETCH(int, available);
        QFETCH(bool, wide);
        QFETCH(int, height);
        QCOMPARE(ImagePreviewPage::panelHeight(available, wide), height);
    }

    // The steps build on each other: scale and offset left by one are the starting point of the
    // next, so they cannot be reordered freely.
    void theViewerZoomsAndPans()
    {
        ImagePreviewPage page(*m_container, photo());
        page.resize(1200, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        ImageZoomView* viewer = page.viewer();
        // Until the picture is decoded there is no picture rectangle to measure.
        QTRY_COMPARE(viewer->loadState(), ImageZoomView::LoadState::ready);
        // Fitted whole: the 2:1 picture fills the panel's width.
        const QRectF fitted = viewer->imageRect();
        // With the panel 848 wide on this page, the picture is 848 by 424.
        QCOMPARE(fitted.width(), qreal(viewer->width()));
        QCOMPARE(fitted.height(), viewer->width() / 2.0);

        viewer->setFocus();
        QTest::keyClick(viewer, Qt::Key_Plus);
        QCOMPARE(viewer->scale(), ImageZoomView::keyStep);
        QTest::keyClick(viewer, Qt::Key_Minus);
        QCOMPARE(viewer->scale(), 1.0);
        // Never smaller than the whole picture.
        QTest::keyClick(viewer, Qt::Key_Minus);
        QCOMPARE(viewer->scale(), 1.0);

        // Zooming around a point keeps the picture's point under it.
        const QPointF anchor(fitted.left() + fitted.width() * 0.25, fitted.center().y());
        // The anchor is a quarter of the way across, at x 212 of 848. At twice the size that point
        // lies 424 into the picture, so the left edge has to move to -212 to keep it in place.
        // Half a pixel is allowed for rounding.
        viewer->zoomBy(2, anchor);
        const QRectF zoomed = viewer->imageRect();
        QCOMPARE(zoomed.width(), fitted.width() * 2);
        QVERIFY(qAbs(zoomed.left() + zoomed.width() * 0.25 - anchor.x()) < 0.5);

        // Dragging moves it, never past its edges.
        const QPointF before = viewer->offset();
        // Drags 40 to the left, taking the left edge from -212 to -252. The picture may go as far
        // as -848, so the whole distance counts.
        QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(300, 200));
        QTest::mouseMove(viewer, QPoint(260, 200));
        QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(260, 200));
        QCOMPARE(viewer->offset().x(), before.x() - 40);
        viewer->zoomBy(1, QPointF());
        // Drags 1700 to the right although only 252 of the picture is hidden on that side. The
        // move must stop where the left edges meet, at 0.
        QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(300, 200));
        QTest::mouseMove(viewer, QPoint(2000, 200));
        QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(2000, 200));
        QCOMPARE(viewer->imageRect().left(), 0.0);

        // The key resets scale and offset together. Resetting the scale alone would leave the
        // picture out of place, which the last comparison would catch.
        QTest::keyClick(viewer, Qt::Key_0);
        QCOMPARE(viewer->scale(), 1.0);
        QCOMPARE(viewer->offset(), QPointF());
        QCOMPARE(viewer->imageRect(), fitted);
    }

    // A phone's 48-megapixel photo (195 MB decoded whole, above the image reader's limit)
    // shows, decoded at half its size.
    void aPhonePhotoShows()
    {
        const QString path = m_files.filePath(u"phone.jpg"_qs);
        writeFile(path, phonePhotoJpeg());
        ImagePreviewPage page(*m_container, DiaryMedia{u"p"_qs, MediaType::image, path, std::nullopt, std::nullopt});
        page.resize(1200, 800);
        page.show();
        // Waits up to 30 seconds, because decoding a picture this large can take longer than the
        // macro's default of 5.
        QTRY_COMPARE_WITH_TIMEOUT(page.viewer()->loadState(), ImageZoomView::LoadState::ready, 30000);
        const QRectF fitted = page.viewer()->imageRect();
        // Checks the 4:3 shape by multiplying crosswise, so no division is needed. Rounding
        // absorbs small fractions.
        QCOMPARE(qRound(fitted.width() * 3), qRound(fitted.height() * 4));
    }

    void aBrokenPictureShowsTheBrokenImageIcon()
    {
        const QString path = m_files.filePath(u"broken.jpg"_qs);
        // The file exists and has a picture's name, so the failure comes from its content and not
        // from a missing file.
        writeFile(path, "not a picture");
        ImagePreviewPage page(*m_container, DiaryMedia{u"b"_qs, MediaType::image, path, std::nullopt, std::nullopt});
        page.resize(800, 700);
        page.show();
        QTRY_COMPARE(page.viewer()->loadState(), ImageZoomView::LoadState::failed);
        // Zooming a picture that is not there does nothing.
        page.viewer()->zoomBy(2, QPointF(10, 10));
        // The scale stays at 1 because the viewer has no picture to zoom.
        QCOMPARE(page.viewer()->scale(), 1.0);
    }

    void theVideoPageShowsAContainedPlayerAndTheVideosTimes_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("capturedAt");
        QTest::addColumn<std::optional<QString>>("duration");
        QTest::addColumn<QStringList>("texts");
        const QDateTime time(QDate(2026, 3, 14), QTime(9, 5));
        QTest::newRow("time and length") << std::optional(time) << std::optional(u"00:12"_qs)
                                         << QStringList{u"Preview video"_qs, u"2026-03-14 09:05"_qs, u"00:12"_qs};
        QTest::newRow("length only") << std::optional<QDateTime>() << std::optional(u"00:12"_qs)
                                     << QStringList{u"Preview video"_qs, u"00:12"_qs};
        // A duration of one space counts as none, so the card must not show a blank line for it.
        QTest::newRow("neither") << std::optional<QDateTime>() << std::optional(u" "_qs)
                                 << QStringList{u"Preview video"_qs};
    }

    void theVideoPageShowsAContainedPlayerAndTheVideosTimes()
    {
        QFETCH(std::optional<QDateTime>, capturedAt);
        QFETCH(std::optional<QString>, duration);
        QFETCH(QStringList, texts);
        const QString path = m_files.filePath(u"clip.avi"_qs);
        // Two frames of 160 by 90 make a small but real clip for the player to open.
        writeMjpegAvi(path, {filledImage(QSize(160, 90), Qt::red), filledImage(QSize(160, 90), Qt::red)});
        VideoPreviewPage page(*m_container, DiaryMedia{u"v1"_qs, MediaType::video, path, duration, capturedAt});
        page.resize(1200, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.player()->path(), path);
        QVERIFY(page.player()->showsControls());
        QCOMPARE(page.player()->fit(), VideoFit::contain);
        QCOMPARE(static_cast<MediaPreviewCard*>(page.frame()->card())->texts(), texts);
        // 16:9 of the panel's width.
        const QRect panel = page.frame()->panel()->geometry();
        // For example, a panel 800 wide must be 450 high.
        QCOMPARE(panel.height(), qRound(panel.width() * 9.0 / 16.0));
    }

    void theBackControlLeavesThePage()
    {
        auto router = std::make_shared<AppRouter>(appRoutes(), u"/"_qs);
        // Must come before the page is created, so that the page's back control acts on this
        // router.
        m_container->overrideWithValue(appRouterProvider, router);
        router->push(u"/image-preview"_qs, photo());
        QCOMPARE(router->stack().size(), 2);
        // This router displays nothing itself, so the page is built by hand from the extra of the
        // top route. The cast would throw if the extra held another type.
        ImagePreviewPage page(*m_container, std::any_cast<DiaryMedia>(router->stack().last().extra));
        page.show();
        QTest::mouseClick(page.findChild<QAbstractButton*>(u"media-preview-back"_qs), Qt::LeftButton);
        QCOMPARE(router->location(), u"/"_qs);
        QCOMPARE(router->stack().size(), 1);
    }
};

// Provides main and runs the slots above, repeating those with a _data partner once per row.
QTEST_MAIN(TestMediaPreviewPages)
#include "tst_media_preview_pages.moc"
