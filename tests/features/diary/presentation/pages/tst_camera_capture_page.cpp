/*
 * Runs the camera page under Qt Test by pressing its buttons or calling its state object, then
 * compares three things: the state, the widgets, and what the fake camera backend recorded. Qt
 * Test calls init and cleanup around each data row, so every row gets a fresh environment and
 * fake. Tests usually start with open, which pushes a location and builds the page; the future of
 * that push stays in m_closed and later yields what the page left with. Failures and held
 * operations are set up on the fake, and recording lengths come from moving the environment's
 * clock by hand. A slot ending in _data supplies the rows for the slot of the same name without
 * that ending.
 */
#include "app/kit/kit_pressable.h"
#include "app/router.h"
#include "app/routes.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "app/themed_snackbar.h"
#include "core/storage/local_storage_service.h"
#include "features/diary/presentation/models/captured_media_result.h"
#include "features/diary/presentation/pages/camera_capture_page.h"
#include "features/diary/presentation/views/camera_preview_view.h"
#include "features/diary/presentation/views/image_crop_view.h"
#include "features/diary/presentation/views/local_video_player.h"
#include "support/fake_camera.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

using namespace testing;

// QTest keeps column values by metatype, so the two non-Qt types used as columns below are
// declared here. The macro specialises a Qt template, so it has to stand at global scope, outside
// the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(DiaryThemePreset)

namespace {

// Keeps the order in which the page lists its buttons, so a comparison with an expected list
// checks order and number as well as wording.
QStringList buttonLabels(const CameraCapturePage& page)
{
    QStringList labels;
    for (KitActionButton* button : page.bottomButtons()) {
        labels.append(button->label());
    }
    return labels;
}

// Looks up by object name because labels change with language and state. The result is null when
// the page's present state has no such button; callers click it directly, so they must first bring
// the page to the stage that shows it.
KitActionButton* bottomButton(const CameraCapturePage& page, const QString& name)
{
    for (KitActionButton* button : page.bottomButtons()) {
        if (button->objectName() == name) {
            return button;
        }
    }
    return nullptr;
}

// With no toast on screen the text is empty, so a comparison with an expected message fails
// normally instead of dereferencing null.
QString toastText()
{
    KitToastOverlay* toast = currentAppSnackBar();
    return toast ? toast->message() : QString();
}

// Compares channel by channel, since JPEG compression and scaling shift colours a little. Against
// pure red, (230, 20, 10) differs by 25, 20 and 10 and passes, while (200, 0, 0) differs by 55 in
// red and fails.
bool near(const QColor& a, const QColor& b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Unreadable bytes give a null image, which then fails the caller's size check.
QImage decode(const QByteArray& bytes)
{
    // QBuffer ignores setData once it is open, so the data goes in first. The reader holds just a
    // pointer to the buffer, which therefore has to outlive the read.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read();
}

} // namespace

/// The camera page over a fake camera that writes real JPEG and AVI files, reached through the
/// real router and route table, storing into a temporary data root.
class TestCameraCapturePage final : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the page would go before the fake camera and the
    // environment it works with. cleanup follows the same rule explicitly after each row.
    std::unique_ptr<TestEnvironment> m_env;
    std::shared_ptr<FakeCameraBackend> m_cameras;
    std::unique_ptr<CameraCapturePage> m_page;
    // Finishes when the pushed location is left. It holds a CapturedMediaResult when a capture was
    // used, and an empty std::any when the page was closed without one.
    QFuture<std::any> m_closed;

    /// Pushes the location as the editor does and builds the page its route makes.
    CameraCapturePage& open(const QString& location, int cameraCount = 1)
    {
        // A list filled by the test beforehand is kept and cameraCount is ignored. An empty list
        // is filled here, so a test that wants no cameras at all cannot go through this method.
        if (m_cameras->cameras.isEmpty()) {
            m_cameras->cameras = FakeCameraBackend::numberedCameras(cameraCount);
        }
        auto router = m_env->container().read(appRouterProvider);
        // The push has to come first: the page is built from the entry it puts on top of the
        // stack.
        m_closed = router->push(location);
        const RoutePage& top = router->stack().last();
        // qFatal ends the whole run. QVERIFY is no use here, because it expands to a return
        // without a value and this method returns a reference.
        const RouteDefinition* route = router->routeFor(top.routePath);
        if (!route) {
            qFatal("no route for %s", qPrintable(location));
        }
        // The cast gives null if the route built some other widget. m_page owns the new page, and
        // the reference returned below is good until m_page is reset.
        m_page.reset(qobject_cast<CameraCapturePage*>(route->build(top, m_env->container(), nullptr)));
        if (!m_page) {
            qFatal("the route did not build the camera page");
        }
        // A fixed size keeps the layout the same for the pixel checks, and the page must be shown
        // because isVisible is false for children of a hidden window.
        m_page->resize(1000, 760);
        m_page->show();
        // Once this returns, the first opening has either succeeded or failed, so tests can check
        // the outcome without polling.
        await(m_page->loading());
        return *m_page;
    }

    // Dereferences m_page, so it may be used only after a page has been built and before m_page is
    // reset.
    CameraCapturePageState& state() { return *m_page->state(); }

    // Asks the storage service for the folder at each call, so expected paths follow the current
    // row's data root.
    QString imagesFolder() { return m_env->container().read(localStorageServiceProvider)->imagesDirectory(); }
    QString videoFolder() { return m_env->container().read(localStorageServiceProvider)->videoDirectory(); }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_cameras = std::make_shared<FakeCameraBackend>();
        // The override has to be in place before a page is built, as the page starts opening a
        // camera when it loads. The test keeps its own share of the fake, so it can set failures
        // and read the records afterwards.
        m_env->container().overrideWithValue<CameraBackend>(cameraBackendProvider, m_cameras);
    }

    void cleanup()
    {
        // The page goes first, while the camera and the container still exist, because destroying
        // it releases the camera it holds.
        m_page.reset();
        // The current toast is reached through a free function, not through the page, so it is
        // deleted here to keep its message out of the next row's checks.
        if (KitToastOverlay* toast = currentAppSnackBar()) {
            delete toast;
        }
        // Storage work still under way must finish before the environment under it is destroyed.
        drainStorage(m_env->container());
        m_env.reset();
        m_cameras.reset();
    }

    // The "unknown mode" row fixes the fallback: a mode value the page does not know gives photo
    // mode, just as a missing one does.
    void theLocationChoosesTheMode_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::newRow("photo") << u"/camera"_qs << u"en"_qs << false << u"Camera capture"_qs << u"Take photo"_qs;
        QTest::newRow("video") << u"/camera?mode=video"_qs << u"en"_qs << true << u"Record video"_qs
                               << u"Start video recording"_qs;
        QTest::newRow("unknown mode") << u"/camera?mode=slideshow"_qs << u"en"_qs << false << u"Camera capture"_qs
                                      << u"Take photo"_qs;
        QTest::newRow("video, Chinese") << u"/camera?mode=video"_qs << u"zh"_qs << true << u"录视频"_qs
                                        << u"开始录视频"_qs;
        QTest::newRow("photo, Chinese") << u"/camera"_qs << u"zh"_qs << false << u"相机拍摄"_qs << u"拍照"_qs;
    }

    void theLocationChoosesTheMode()
    {
        QFETCH(QString, location);
        QFETCH(QString, language);
        QFETCH(bool, video);
        QFETCH(QString, title);
        QFETCH(QString, button);
        CameraCapturePage& page = open(location);
        // The language is set after the page is built and loaded, so the texts checked below must
        // follow a locale change on a live page.
        page.setLocale(QLocale(language));
        QCOMPARE(page.initialMode(), video ? CameraCaptureMode::video : CameraCaptureMode::photo);
        QCOMPARE(state().captureMode(), page.initialMode());
        QCOMPARE(page.titleLabel()->text(), title);
        QCOMPARE(page.videoModePill()->isSelected(), video);
        QCOMPARE(page.photoModePill()->isSelected(), !video);
        QCOMPARE(buttonLabels(page), QStringList{button});
        QVERIFY(page.bottomButtons().first()->isEnabled());
        QCOMPARE(page.bottomButtons().first()->minHeight(), 54);
        // The first camera is open with the page's settings and shows its picture.
        QCOMPARE(m_cameras->initializedIds, QStringList{u"camera-1"_qs});
        QCOMPARE(m_cameras->settingsUsed.first().resolution, CameraResolutionPreset::high);
        QVERIFY(m_cameras->settingsUsed.first().enableAudio);
        QVERIFY(page.preview()->isVisible());
        QVERIFY(!page.liveNotice()->isVisible());
        // Frames arrive through the event loop, so the first one is waited for. The ratio checked
        // next comes from the fake's 640 by 480 picture.
        QTRY_VERIFY(!page.preview()->lastFrame().isNull());
        QCOMPARE(page.preview()->aspectRatio(), 640.0 / 480.0);
    }

    // Switches there and back through the pills, checking that state, title and button change
    // together with no wait in between.
    void theModePillsSwitchTheMode()
    {
        CameraCapturePage& page = open(u"/camera"_qs);
        page.videoModePill()->click();
        QCOMPARE(state().captureMode(), CameraCaptureMode::video);
        QCOMPARE(page.titleLabel()->text(), u"Record video"_qs);
        QCOMPARE(buttonLabels(page), QStringList{u"Start video recording"_qs});
        page.photoModePill()->click();
        QCOMPARE(state().captureMode(), CameraCaptureMode::photo);
        QCOMPARE(buttonLabels(page), QStringList{u"Take photo"_qs});
    }

    // The opened column includes the opening done when the page loads, so a row with four ids
    // stands for three presses of the switch button.
    void theSwitchGoesThroughTheCamerasInTurn_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("one camera: no switch") << 1 << QStringList{u"camera-1"_qs};
        QTest::newRow("two") << 2 << QStringList{u"camera-1"_qs, u"camera-2"_qs, u"camera-1"_qs, u"camera-2"_qs};
        QTest::newRow("three") << 3 << QStringList{u"camera-1"_qs, u"camera-2"_qs, u"camera-3"_qs, u"camera-1"_qs};
    }

    void theSwitchGoesThroughTheCamerasInTurn()
    {
        QFETCH(int, count);
        QFETCH(QStringList, opened);
        CameraCapturePage& page = open(u"/camera"_qs, count);
        QCOMPARE(page.switchButton()->isVisible(), count > 1);
        if (count > 1) {
            // Starts at 1 because the first id was opened on loading. Each press is allowed to
            // finish before the next, as the switch button is hidden while a camera opens.
            for (int i = 1; i < opened.size(); ++i) {
                page.switchButton()->click();
                QTRY_VERIFY(!state().isInitializing());
            }
        }
        QCOMPARE(m_cameras->initializedIds, opened);
        // The index wraps around the number of cameras. After three presses, two cameras give 3 %
        // 2 = 1, which is camera-2, and three cameras give 3 % 3 = 0, which is camera-1 again.
        QCOMPARE(state().cameraIndex(), (opened.size() - 1) % count);
        // Only the open camera is held; each one before it was released.
        QCOMPARE(m_cameras->liveControllers().size(), 1);
        QCOMPARE(state().cameraController()->description().id, opened.last());
        QCOMPARE(m_cameras->releasedCount, opened.size() - 1);
    }

    // The colour checks are the same for each preset, which ties the page to its black background
    // and white title whatever theme is applied.
    void theCaptureReachesTheScreen_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<QString>("language");
        QTest::newRow("daylight, English") << DiaryThemePreset::daylight << u"en"_qs;
        QTest::newRow("night, Chinese") << DiaryThemePreset::night << u"zh"_qs;
        QTest::newRow("girl pink, Chinese") << DiaryThemePreset::girlPink << u"zh"_qs;
        QTest::newRow("hacker, English") << DiaryThemePreset::hacker << u"en"_qs;
    }

    void theCaptureReachesTheScreen()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(QString, language);
        // The theme is application-wide, so the guard puts daylight back even when a failed check
        // returns early. Without it, a failure here would change the look of the tests that
        // follow.
        applyDiaryTheme(buildDiaryTheme(preset));
        const auto restoreTheme = qScopeGuard([] { applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight)); });
        CameraCapturePage& page = open(u"/camera"_qs, 2);
        page.setLocale(QLocale(language));
        QTRY_VERIFY(!page.preview()->lastFrame().isNull());
        // Set QUENLOW_CAMERA_SHOTS to a folder to look at the states as they are drawn.
        const QString shots = qEnvironmentVariable("QUENLOW_CAMERA_SHOTS");
        // Makes the row name fit for a file name: "night, Chinese" becomes "night-Chinese", and
        // its first picture is saved as night-Chinese-live.png.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u", "_qs, u"-"_qs);
        // Renders the page as it stands at the call, so it must follow the state change it is
        // meant to show. The image is returned for the pixel checks whether or not it is also
        // saved.
        const auto grabState = [&](const QString& name) {
            const QImage image = page.grab().toImage();
            if (!shots.isEmpty()) {
                image.save(QDir(shots).filePath(tag + u'-' + name + u".png"));
            }
            return image;
        };
        // Turns a fraction of an area, given in the widget's own coordinates, into a point on the
        // page. For an area of 640 by 480 at (10, 20), the fraction 0.25, 0.25 gives (10 + 160, 20
        // + 120) = (170, 140), which is then mapped to the page.
        const auto at = [&](const QWidget* widget, QPointF fraction, const QRect& area) {
            return widget->mapTo(
                &page, area.topLeft() + QPoint(int(area.width() * fraction.x()), int(area.height() * fraction.y())));
        };
        // Counts the pixels whose three channels are all above 230 and asks for more than 20, so a
        // few stray bright pixels do not pass for a title. The loops include bottom and right
        // because QRect counts those as inside.
        const auto isWhiteText = [](const QImage& image, const QRect& area) {
            int white = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    white += pixel.red() > 230 && pixel.green() > 230 && pixel.blue() > 230;
                }
            }
            return white > 20;
        };

        // Live: the camera's picture in its rounded box, the title in white on black.
        QImage live = grabState(u"live"_qs);
        const QRect preview = page.preview()->previewRect();
        // The fake picture is red in its top left quarter and yellow in its bottom right one.
        // Sampling the centres of both shows that the picture fills the box the right way round.
        QVERIFY(near(live.pixelColor(at(page.preview(), {0.25, 0.25}, preview)), Qt::red));
        QVERIFY(near(live.pixelColor(at(page.preview(), {0.75, 0.75}, preview)), Qt::yellow));
        // The exact corner lies outside the rounding, so black there shows that the picture is
        // clipped. The next check takes the page's left edge at half height, beside the preview.
        QCOMPARE(live.pixelColor(at(page.preview(), {0, 0}, preview)), QColor(Qt::black));
        QCOMPARE(live.pixelColor(5, live.height() / 2), QColor(Qt::black));
        // The title's geometry is relative to its parent, so it is moved by the parent's position
        // on the page before being used as an area of the grabbed image.
        QVERIFY(isWhiteText(
            live, page.titleLabel()->geometry().translated(page.titleLabel()->parentWidget()->mapTo(&page, QPoint()))));

        // Under review: the photo whole.
        await(state().capturePhoto());
        QImage review = grabState(u"photo"_qs);
        const QRect photo = page.findChild<QWidget*>(u"camera-photo-review"_qs)->geometry();
        // geometry() is in the parent's coordinates; subtracting its top left corner gives the
        // centre in the widget's own coordinates, which is what mapTo expects.
        const QPoint middle =
            page.findChild<QWidget*>(u"camera-photo-review"_qs)->mapTo(&page, photo.center() - photo.topLeft());
        // The quarters of a whole, centred photo meet at this middle point, so 60 pixels up and
        // left must be red and 60 down and right yellow. A shifted or mirrored photo would fail
        // one of the two.
        QVERIFY(near(review.pixelColor(middle + QPoint(-60, -60)), Qt::red));
        QVERIFY(near(review.pixelColor(middle + QPoint(60, 60)), Qt::yellow));
        QCOMPARE(page.shownPhoto().size(), QSize(640, 480));

        // Cropping: the picture outside the crop area under the mask.
        state().startCropping();
        QImage crop = grabState(u"crop"_qs);
        const QRectF imageArea = page.cropView()->imageArea();
        // Four pixels inside the image keeps the sample off the blended edge while staying in the
        // outermost corner.
        const QPoint corner = page.cropView()->mapTo(&page, (imageArea.topLeft() + QPointF(4, 4)).toPoint());
        // The mask lets 45 percent of the red through: 255 * 0.45 = 114.75, rounded to 115. With
        // the tolerance of 40, red may lie between 75 and 155, so an uncovered corner at 255
        // fails.
        QVERIFY(near(crop.pixelColor(corner), QColor(qRound(255 * 0.45), 0, 0)));

        // A recording under review, in video mode.
        state().retakePhoto();
        state().setCaptureMode(CameraCaptureMode::video);
        await(state().startVideoRecording());
        QVERIFY(page.preview()->recordingBadge()->isVisible());
        grabState(u"recording"_qs);
        // 61400 ms is 61 whole seconds, hence the 01:01 in the caption checked below.
        m_env->clock().advance(61400);
        await(state().stopVideoRecording());
        // The player loads the file asynchronously and may be slow to start, hence the long limit.
        // Any end of loading will do here; aRecordedVideoIsReviewedAndUsed is the test that
        // insists on ready.
        QTRY_VERIFY_WITH_TIMEOUT(page.videoPlayer()->loadState() != LocalVideoPlayer::LoadState::loading, 20000);
        grabState(u"video"_qs);
        QCOMPARE(page.findChild<QLabel*>(u"camera-video-caption"_qs)->text(),
                 language == u"zh" ? u"预览视频 · 01:01"_qs : u"Preview video · 01:01"_qs);
    }

    void noCameraSaysSo_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("notice");
        QTest::newRow("English") << u"en"_qs << u"No camera available."_qs;
        QTest::newRow("Chinese") << u"zh"_qs << u"未检测到可用相机。"_qs;
    }

    void noCameraSaysSo()
    {
        QFETCH(QString, language);
        QFETCH(QString, notice);
        m_cameras->cameras.clear();
        auto router = m_env->container().read(appRouterProvider);
        m_closed = router->push(u"/camera"_qs);
        // Built directly because open would fill the empty camera list. The location is still
        // pushed, so the router has an entry for the page.
        m_page = std::make_unique<CameraCapturePage>(m_env->container(), CameraCaptureMode::photo);
        m_page->setLocale(QLocale(language));
        m_page->show();
        await(m_page->loading());
        QVERIFY(!state().isInitializing());
        // Finding no camera counts as a finished start without an error: the notice has its own
        // text, and no controller is ever created.
        QVERIFY(!state().initializationError());
        QCOMPARE(m_page->liveNotice()->text(), notice);
        QVERIFY(m_page->liveNotice()->isVisible());
        QVERIFY(!m_page->preview()->isVisible());
        QVERIFY(!m_page->switchButton()->isVisible());
        QVERIFY(!m_page->bottomButtons().first()->isEnabled());
        QVERIFY(m_cameras->controllers.isEmpty());
        // Focus coming and going changes nothing without cameras.
        state().didChangeAppLifecycleState(Qt::ApplicationInactive);
        state().didChangeAppLifecycleState(Qt::ApplicationActive);
        QVERIFY(m_cameras->controllers.isEmpty());
    }

    void aCameraThatDoesNotOpenShowsWhy()
    {
        // Failures are keyed by camera id and must be set before open, since the page opens the
        // first camera while loading.
        m_cameras->initializeErrors.insert(u"camera-1"_qs,
                                           CameraException(u"CameraAccessDenied"_qs, u"Access refused"_qs));
        CameraCapturePage& page = open(u"/camera"_qs);
        QVERIFY(state().initializationError());
        QCOMPARE(page.liveNotice()->text(),
                 u"Camera initialization failed: CameraException(CameraAccessDenied, Access refused)"_qs);
        // The controller whose opening failed is neither kept by the state nor left unreleased in
        // the backend.
        QVERIFY(!state().cameraController());
        QCOMPARE(m_cameras->liveControllers().size(), 0);
        QVERIFY(!page.bottomButtons().first()->isEnabled());
    }

    void aListingThatFailsShowsWhy()
    {
        // Here the failure comes before there is a camera to open. The user sees the same kind of
        // notice, and loading still has to end.
        m_cameras->listError = CameraException(u"CameraError"_qs, u"No video subsystem"_qs);
        CameraCapturePage& page = open(u"/camera"_qs);
        QVERIFY(!state().isInitializing());
        QCOMPARE(page.liveNotice()->text(),
                 u"Camera initialization failed: CameraException(CameraError, No video subsystem)"_qs);
    }

    void aSwitchToACameraThatFailsKeepsThePreviousOne()
    {
        m_cameras->initializeErrors.insert(u"camera-2"_qs, CameraException(u"CameraInitializationFailed"_qs));
        CameraCapturePage& page = open(u"/camera"_qs, 2);
        page.switchButton()->click();
        QTRY_VERIFY(!state().isInitializing());
        QVERIFY(state().initializationError());
        // The failed switch leaves the state with the controller it had before, and that is the
        // one still alive in the backend.
        QCOMPARE(state().cameraController()->description().id, u"camera-1"_qs);
        QCOMPARE(m_cameras->liveControllers().size(), 1);
        // Switching on tries the next one, which opens.
        QVERIFY(page.switchButton()->isVisible());
        page.switchButton()->click();
        QTRY_VERIFY(!state().isInitializing());
        QVERIFY(!state().initializationError());
        // The list holds successful openings, so camera-2 is absent. Two entries, not three, show
        // that camera-1 stayed open through the failed switch and was opened anew only by the
        // second press.
        QCOMPARE(m_cameras->initializedIds, (QStringList{u"camera-1"_qs, u"camera-1"_qs}));
    }

    void whileOpeningTheCameraTheLoadingShows()
    {
        // The opening is held, so the loading future would not finish and open would wait on it.
        // The page is therefore built by hand, and the camera list is filled here as well.
        m_cameras->holdInitialize = true;
        m_cameras->cameras = FakeCameraBackend::numberedCameras(2);
        auto router = m_env->container().read(appRouterProvider);
        m_closed = router->push(u"/camera"_qs);
        m_page = std::make_unique<CameraCapturePage>(m_env->container(), CameraCaptureMode::photo);
        m_page->show();
        // The listing comes before the opening, so the test waits until a controller exists and
        // the page is stuck in the middle of opening it.
        QTRY_COMPARE(m_cameras->controllers.size(), 1);
        QVERIFY(state().isInitializing());
        QCOMPARE(m_page->liveNotice()->text(), u"Initializing camera..."_qs);
        QVERIFY(!m_page->switchButton()->isVisible());
        QVERIFY(!m_page->bottomButtons().first()->isEnabled());
        QVERIFY(!m_page->photoModePill()->isPressable());
        // Leaving while it opens releases the camera being opened.
        m_page.reset();
        QCOMPARE(m_cameras->liveControllers().size(), 0);
    }

    void aPhotoIsReviewedCroppedTwiceAndUsed()
    {
        CameraCapturePage& page = open(u"/camera"_qs);
        await(state().capturePhoto());
        const QString cameraFile = *state().capturedPhotoPath();
        QCOMPARE(m_cameras->writtenFiles, QStringList{cameraFile});
        // Before a crop, the shown bytes are the camera file's bytes unchanged.
        QCOMPARE(*state().photoBytes(), readFile(cameraFile));
        QVERIFY(!state().croppedPhotoBytes());
        QCOMPARE(page.titleLabel()->text(), u"Preview photo"_qs);
        QCOMPARE(page.reviewCaption()->text(), u"Preview photo"_qs);
        QCOMPARE(page.shownPhoto().size(), QSize(640, 480));
        QCOMPARE(buttonLabels(page), (QStringList{u"Retake"_qs, u"Crop"_qs, u"Use photo"_qs}));
        QVERIFY(!page.switchButton()->isVisible());

        bottomButton(page, u"camera-crop-photo"_qs)->click();
        QVERIFY(state().isCropping());
        QCOMPARE(page.titleLabel()->text(), u"Crop"_qs);
        QCOMPARE(buttonLabels(page), (QStringList{u"Cancel crop"_qs, u"Apply crop"_qs}));
        QVERIFY(page.cropView()->isVisible());
        // The bottom right quarter.
        state().cropController()->setCropRect(QRect(320, 240, 320, 240));
        await(state().applyCrop());
        QVERIFY(!state().isCropping());
        QVERIFY(!state().isBusy());
        QCOMPARE(toastText(), u"Photo cropped."_qs);
        QVERIFY(state().croppedPhotoBytes());
        // Once a crop exists, photoBytes gives the cropped picture, and a further crop or use
        // works from that.
        QCOMPARE(state().photoBytes(), state().croppedPhotoBytes());
        QCOMPARE(page.shownPhoto().size(), QSize(320, 240));

        // A second crop starts from the first: its picture is the cropped one.
        state().startCropping();
        QCOMPARE(state().cropController()->image().size(), QSize(320, 240));
        // These coordinates refer to the 320 by 240 picture. Had the second crop used the original
        // photo, its top left corner would be red, and the yellow check below would fail.
        state().cropController()->setCropRect(QRect(0, 0, 100, 60));
        await(state().applyCrop());
        const QImage twice = decode(*state().croppedPhotoBytes());
        QCOMPARE(twice.size(), QSize(100, 60));
        // The centre of the 100 by 60 result. The limits leave room for loss from encoding the
        // picture twice.
        const QColor yellow = twice.pixelColor(50, 30);
        QVERIFY2(yellow.red() > 200 && yellow.green() > 200 && yellow.blue() < 60, qPrintable(yellow.name()));

        // Copied before the press, because using the photo makes the page leave and the file is
        // compared with these bytes afterwards.
        const QByteArray kept = *state().croppedPhotoBytes();
        bottomButton(page, u"camera-use-photo"_qs)->click();
        const std::any result = await(m_closed);
        // The pointer form of any_cast gives null for an empty or different result, so the next
        // line reports a failure instead of an exception ending the test.
        const auto* captured = std::any_cast<CapturedMediaResult>(&result);
        QVERIFY(captured);
        QCOMPARE(captured->type, MediaType::image);
        QCOMPARE(QFileInfo(captured->path).absolutePath(), QDir(imagesFolder()).absolutePath());
        QCOMPARE(QFileInfo(captured->path).suffix(), u"jpg"_qs);
        QCOMPARE(readFile(captured->path), kept);
        // A photo carries neither a length nor a capture time; both are filled in for recordings,
        // as aRecordedVideoIsReviewedAndUsed checks.
        QCOMPARE(captured->durationLabel, std::nullopt);
        QCOMPARE(captured->capturedAt, std::nullopt);
        // The camera's own file stays where the camera put it.
        QVERIFY(QFileInfo::exists(cameraFile));
    }

    // Covers the other way of storing a photo: without cropped bytes, the camera's file itself is
    // copied. Equal bytes under a different path show that it was not encoded again.
    void anUncroppedPhotoIsCopied()
    {
        open(u"/camera"_qs);
        await(state().capturePhoto());
        const QString cameraFile = *state().capturedPhotoPath();
        await(state().usePhoto());
        const std::any result = await(m_closed);
        const auto captured = std::any_cast<CapturedMediaResult>(result);
        QCOMPARE(captured.type, MediaType::image);
        QVERIFY(captured.path != cameraFile);
        QCOMPARE(QFileInfo(captured.path).absolutePath(), QDir(imagesFolder()).absolutePath());
        QCOMPARE(readFile(captured.path), readFile(cameraFile));
    }

    void cancellingACropKeepsThePhoto()
    {
        CameraCapturePage& page = open(u"/camera"_qs);
        await(state().capturePhoto());
        const QByteArray taken = *state().photoBytes();
        state().startCropping();
        // Moving the crop area first makes sure there is something to discard when the crop is
        // cancelled.
        state().cropController()->setCropRect(QRect(0, 0, 50, 50));
        bottomButton(page, u"camera-cancel-crop"_qs)->click();
        QVERIFY(!state().isCropping());
        QCOMPARE(*state().photoBytes(), taken);
        QVERIFY(!state().croppedPhotoBytes());
        QCOMPARE(page.titleLabel()->text(), u"Preview photo"_qs);
    }

    void retakingAfterACropGoesBackToTheLivePicture()
    {
        CameraCapturePage& page = open(u"/camera"_qs);
        await(state().capturePhoto());
        state().startCropping();
        // Applied with the crop area the controller starts with; the test needs a crop to exist,
        // whatever its size.
        await(state().applyCrop());
        QVERIFY(state().croppedPhotoBytes());
        bottomButton(page, u"camera-retake-photo"_qs)->click();
        QVERIFY(!state().capturedPhotoPath());
        QVERIFY(!state().photoBytes());
        QVERIFY(!state().croppedPhotoBytes());
        QVERIFY(!state().isCropping());
        QCOMPARE(page.titleLabel()->text(), u"Camera capture"_qs);
        QVERIFY(page.preview()->isVisible());
        QCOMPARE(buttonLabels(page), QStringList{u"Take photo"_qs});
        QVERIFY(page.bottomButtons().first()->isEnabled());
        // A new photo starts without a crop.
        await(state().capturePhoto());
        QVERIFY(!state().croppedPhotoBytes());
        QCOMPARE(*state().photoBytes(), readFile(*state().capturedPhotoPath()));
    }

    void whileAPictureIsTakenTheButtonsWait()
    {
        m_cameras->holdPicture = true;
        CameraCapturePage& page = open(u"/camera"_qs, 2);
        // The future is kept and not awaited, since the held picture would block it. The busy
        // state has to be set by the time the call returns, as it is checked without running the
        // event loop.
        QFuture<void> taking = state().capturePhoto();
        QVERIFY(state().isBusy());
        QCOMPARE(buttonLabels(page), QStringList{u"Saving..."_qs});
        QVERIFY(page.bottomButtons().first()->isLoading());
        QVERIFY(!page.switchButton()->isVisible());
        QVERIFY(!page.videoModePill()->isPressable());
        // A second press does nothing while the first runs.
        await(state().capturePhoto());
        QCOMPARE(m_cameras->writtenFiles.size(), 0);
        m_cameras->lastController()->releasePicture();
        await(taking);
        QVERIFY(state().capturedPhotoPath());
        QCOMPARE(m_cameras->writtenFiles.size(), 1);
    }

    // A refused permission has its own message, even when a description is present. Other codes
    // show the description if there is one and the bare code if not.
    void aFailedPictureSaysWhyAndKeepsTheLiveView_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<QString>>("description");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << u"en"_qs << u"CameraAccessDenied"_qs << std::optional<QString>()
                                 << u"Camera permission denied."_qs;
        QTest::newRow("refused, Chinese")
            << u"zh"_qs << u"CameraAccessDenied"_qs << std::optional(u"denied"_qs) << u"相机权限被拒绝。"_qs;
        QTest::newRow("with a description")
            << u"en"_qs << u"CaptureFailed"_qs << std::optional(u"Disk full"_qs) << u"Capture failed: Disk full"_qs;
        QTest::newRow("code only") << u"en"_qs << u"CaptureFailed"_qs << std::optional<QString>()
                                   << u"Capture failed: CaptureFailed"_qs;
    }

    void aFailedPictureSaysWhyAndKeepsTheLiveView()
    {
        QFETCH(QString, language);
        QFETCH(QString, code);
        QFETCH(std::optional<QString>, description);
        QFETCH(QString, message);
        CameraCapturePage& page = open(u"/camera"_qs);
        page.setLocale(QLocale(language));
        // Set after open, so the camera itself opens normally and just the capture fails.
        m_cameras->pictureError = CameraException(code, description);
        await(state().capturePhoto());
        QCOMPARE(toastText(), message);
        // The pointer is used without a check because the comparison above has already shown that
        // a toast with text exists.
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::error);
        QVERIFY(!state().isBusy());
        QVERIFY(!state().capturedPhotoPath());
        QVERIFY(page.preview()->isVisible());
        QVERIFY(page.bottomButtons().first()->isEnabled());
        // The live view is usable: the next picture works.
        m_cameras->pictureError.reset();
        await(state().capturePhoto());
        QVERIFY(state().capturedPhotoPath());
    }

    // Labels are minutes and whole seconds, rounded down and without hours: 59600 ms gives 00:59
    // and 7200000 ms gives 120:00. The last row shows the upper limit: 90000000 ms is 1500
    // minutes, but the label stops at one day, 1440:00.
    void aRecordingIsLabelledWithItsLength_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("61.4 s") << qint64(61400) << u"01:01"_qs;
        QTest::newRow("59.6 s") << qint64(59600) << u"00:59"_qs;
        QTest::newRow("at once") << qint64(0) << u"00:00"_qs;
        QTest::newRow("two hours") << qint64(7200000) << u"120:00"_qs;
        QTest::newRow("more than a day") << qint64(90000000) << u"1440:00"_qs;
    }

    void aRecordingIsLabelledWithItsLength()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, label);
        CameraCapturePage& page = open(u"/camera?mode=video"_qs);
        bottomButton(page, u"camera-record"_qs)->click();
        QTRY_VERIFY(state().isRecordingVideo());
        // The clock moves only when the test advances it, so reading it after the start still
        // gives the exact start time.
        const QDateTime started = m_env->clock().now();
        QCOMPARE(state().videoRecordingStartedAt(), std::optional(started));
        QVERIFY(page.preview()->recordingBadge()->isVisible());
        QCOMPARE(page.preview()->recordingBadge()->accessibleName(), u"Recording video"_qs);
        QCOMPARE(buttonLabels(page), QStringList{u"Stop recording"_qs});
        QVERIFY(page.bottomButtons().first()->isDanger());
        QVERIFY(!page.photoModePill()->isPressable());

        m_env->clock().advance(milliseconds);
        await(state().stopVideoRecording());
        QVERIFY(!state().isRecordingVideo());
        QVERIFY(!state().videoRecordingStartedAt());
        QCOMPARE(state().videoDurationLabel(), std::optional(label));
        // The capture time is the moment of stopping: the start plus the recorded length.
        QCOMPARE(state().videoCapturedAt(), std::optional(started.addMSecs(milliseconds)));
        QCOMPARE(toastText(), u"Video recording saved."_qs);
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::success);
        QCOMPARE(page.titleLabel()->text(), u"Preview video"_qs);
        QCOMPARE(buttonLabels(page), (QStringList{u"Record again"_qs, u"Use video"_qs}));
    }

    void aRecordedVideoIsReviewedAndUsed()
    {
        CameraCapturePage& page = open(u"/camera?mode=video"_qs);
        await(state().startVideoRecording());
        m_env->clock().advance(61400);
        await(state().stopVideoRecording());
        const QString recorded = *state().capturedVideoPath();
        QVERIFY(page.videoPlayer());
        QCOMPARE(page.videoPlayer()->path(), recorded);
        QVERIFY(page.videoPlayer()->showsControls());
        QCOMPARE(page.videoPlayer()->fit(), VideoFit::contain);
        QCOMPARE(page.findChild<QLabel*>(u"camera-video-caption"_qs)->text(), u"Preview video · 01:01"_qs);
        // The player really opens the recording and shows its first frame.
        QTRY_VERIFY_WITH_TIMEOUT(page.videoPlayer()->loadState() != LocalVideoPlayer::LoadState::loading, 20000);
        // Leaving the loading state may also mean an error, so ready is checked separately, with
        // the player's own message shown on failure.
        QVERIFY2(page.videoPlayer()->loadState() == LocalVideoPlayer::LoadState::ready,
                 qPrintable(page.videoPlayer()->errorText()));

        // Read before the press, like the path above, so the result can be compared with what the
        // page showed rather than with a page that has left.
        const QDateTime stoppedAt = *state().videoCapturedAt();
        bottomButton(page, u"camera-use-video"_qs)->click();
        const std::any result = await(m_closed);
        const auto captured = std::any_cast<CapturedMediaResult>(result);
        QCOMPARE(captured.type, MediaType::video);
        QCOMPARE(QFileInfo(captured.path).absolutePath(), QDir(videoFolder()).absolutePath());
        QCOMPARE(QFileInfo(captured.path).suffix(), u"avi"_qs);
        // The recording is copied into the video folder byte for byte, with its avi ending kept.
        QCOMPARE(readFile(captured.path), readFile(recorded));
        QCOMPARE(captured.durationLabel, std::optional(u"01:01"_qs));
        QCOMPARE(captured.capturedAt, std::optional(stoppedAt));
    }

    void recordingAgainGoesBackToTheLivePicture()
    {
        CameraCapturePage& page = open(u"/camera?mode=video"_qs);
        await(state().startVideoRecording());
        await(state().stopVideoRecording());
        QVERIFY(page.videoPlayer());
        bottomButton(page, u"camera-retake-video"_qs)->click();
        QVERIFY(!state().capturedVideoPath());
        QVERIFY(!state().videoDurationLabel());
        QVERIFY(!state().videoCapturedAt());
        // The player exists only while a recording is being previewed, so going back must remove
        // it along with the path, label and capture time.
        QVERIFY(!page.videoPlayer());
        QCOMPARE(page.titleLabel()->text(), u"Record video"_qs);
        QCOMPARE(buttonLabels(page), QStringList{u"Start video recording"_qs});
        QVERIFY(page.bottomButtons().first()->isEnabled());
    }

    // The atStart column chooses which half of a recording fails. The messages follow the same
    // rules as those for photos, with the recording's own prefix.
    void aRecordingThatFailsSaysWhy_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<QString>>("description");
        QTest::addColumn<QString>("message");
        QTest::newRow("start refused") << true << u"CameraAccessDenied"_qs << std::optional<QString>()
                                       << u"Camera permission denied."_qs;
        QTest::newRow("start fails") << true << u"RecordingFailed"_qs << std::optional(u"No encoder"_qs)
                                     << u"Video recording failed: No encoder"_qs;
        QTest::newRow("stop fails") << false << u"RecordingFailed"_qs << std::optional<QString>()
                                    << u"Video recording failed: RecordingFailed"_qs;
    }

    void aRecordingThatFailsSaysWhy()
    {
        QFETCH(bool, atStart);
        QFETCH(QString, code);
        QFETCH(std::optional<QString>, description);
        QFETCH(QString, message);
        CameraCapturePage& page = open(u"/camera?mode=video"_qs);
        (atStart ? m_cameras->startRecordingError : m_cameras->stopRecordingError) = CameraException(code, description);
        // The future finishes normally even when the start fails: the error reaches the user as a
        // toast, not the caller as an exception.
        await(state().startVideoRecording());
        if (!atStart) {
            await(state().stopVideoRecording());
        }
        QCOMPARE(toastText(), message);
        QVERIFY(!state().isBusy());
        QVERIFY(!state().isRecordingVideo());
        QVERIFY(!state().capturedVideoPath());
        QCOMPARE(buttonLabels(page), QStringList{u"Start video recording"_qs});
        QVERIFY(page.bottomButtons().first()->isEnabled());
    }

    // Each stage is a number that the test turns into steps: 1 and 2 take a photo, 2 also starts a
    // crop, and 3 opens in video mode and makes a recording.
    void closingReturnsNothing_data()
    {
        QTest::addColumn<int>("stage");
        QTest::newRow("live") << 0;
        QTest::newRow("photo under review") << 1;
        QTest::newRow("cropping") << 2;
        QTest::newRow("video under review") << 3;
    }

    void closingReturnsNothing()
    {
        QFETCH(int, stage);
        CameraCapturePage& page = open(stage == 3 ? u"/camera?mode=video"_qs : u"/camera"_qs);
        if (stage == 1 || stage == 2) {
            await(state().capturePhoto());
        }
        if (stage == 2) {
            state().startCropping();
        }
        if (stage == 3) {
            await(state().startVideoRecording());
            await(state().stopVideoRecording());
        }
        // Sends real mouse events to the back button, so it must be able to receive them at each
        // stage.
        QTest::mouseClick(page.backButton(), Qt::LeftButton);
        const std::any result = await(m_closed);
        QVERIFY(!result.has_value());
        // Both storage folders must stay empty: a capture is copied there when it is used, not
        // when it is taken.
        QVERIFY(QDir(imagesFolder()).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(videoFolder()).entryList(QDir::Files).isEmpty());
        // The page leaves once; leaving releases the camera.
        m_page.reset();
        QCOMPARE(m_cameras->liveControllers().size(), 0);
    }

    void losingFocusReleasesTheCameraAndFocusOpensItAgain()
    {
        CameraCapturePage& page = open(u"/camera"_qs, 3);
        page.switchButton()->click();
        QTRY_VERIFY(!state().isInitializing());
        // Moves off the first camera on purpose, so that reopening the chosen camera can be told
        // apart from starting again at camera-1.
        QCOMPARE(state().cameraIndex(), 1);
        state().didChangeAppLifecycleState(Qt::ApplicationInactive);
        // Checked without a wait, so the camera has to be given up within the lifecycle call
        // itself. Opening it again takes time and is waited for below.
        QVERIFY(!state().cameraController());
        QCOMPARE(m_cameras->liveControllers().size(), 0);
        QVERIFY(!page.preview()->isVisible());
        QVERIFY(!page.bottomButtons().first()->isEnabled());
        state().didChangeAppLifecycleState(Qt::ApplicationActive);
        QTRY_VERIFY(state().cameraController());
        QCOMPARE(state().cameraController()->description().id, u"camera-2"_qs);
        QCOMPARE(m_cameras->initializedIds, (QStringList{u"camera-1"_qs, u"camera-2"_qs, u"camera-2"_qs}));
        QVERIFY(page.preview()->isVisible());
        // Focus coming back to a camera that is still open leaves it alone.
        state().didChangeAppLifecycleState(Qt::ApplicationActive);
        // The controllers count creations, including released ones: camera-1, camera-2 and
        // camera-2 again. A fourth would mean that the open camera had been replaced needlessly.
        QCOMPARE(m_cameras->controllers.size(), 3);
    }

    void aRecordingEndsWhenFocusGoes()
    {
        CameraCapturePage& page = open(u"/camera?mode=video"_qs);
        await(state().startVideoRecording());
        state().didChangeAppLifecycleState(Qt::ApplicationInactive);
        // The fake notes that its controller was released while recording. The page must then drop
        // its own recording state and, once the camera is back, offer a fresh start instead of a
        // preview.
        QCOMPARE(m_cameras->recordingsEndedByRelease, 1);
        QVERIFY(!state().isRecordingVideo());
        QVERIFY(!state().videoRecordingStartedAt());
        state().didChangeAppLifecycleState(Qt::ApplicationActive);
        QTRY_VERIFY(state().cameraController());
        QCOMPARE(buttonLabels(page), QStringList{u"Start video recording"_qs});
        QVERIFY(page.bottomButtons().first()->isEnabled());
    }

    void focusChangesLeaveACaptureUnderReviewAlone()
    {
        open(u"/camera"_qs);
        await(state().capturePhoto());
        state().didChangeAppLifecycleState(Qt::ApplicationInactive);
        // Once a photo has been taken, losing focus keeps the camera open, unlike in the live
        // view.
        QVERIFY(state().cameraController());
        QCOMPARE(m_cameras->releasedCount, 0);
    }
};

// Supplies main with an application object and runs the private slots. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCameraCapturePage)
#include "tst_camera_capture_page.moc"
