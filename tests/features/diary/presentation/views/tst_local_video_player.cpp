/*
 * Opens small generated clips, and files that are no video, in the player widget and checks what
 * it shows while loading, when ready and after a failure. Opening is asynchronous: a new player or
 * a new path starts in the loading state, and the tests run the event loop until that state ends.
 * Whether a valid clip plays depends on the machine's multimedia back end, so a failure there
 * skips the test, while the tests of bad files demand the failure. The tests share one folder, so
 * each clip needs a name of its own.
 */
#include "app/kit/kit_activity_indicator.h"
#include "features/diary/presentation/views/local_video_player.h"
#include "support/media_files.h"
#include "support/test_support.h"

#include <QImage>
#include <QLabel>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

namespace {

// All six frames have the same colour, so a colour check does not depend on which frame is on
// screen.
QString writeClip(const QTemporaryDir& folder, const QString& name, const QColor& color)
{
    const QString path = folder.filePath(name);
    QList<QImage> frames;
    for (int i = 0; i < 6; ++i) {
        frames.append(filledImage(QSize(160, 90), color));
    }
    writeMjpegAvi(path, frames);
    return path;
}

} // namespace

class TestLocalVideoPlayer final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_files;

    /// Waits until the opening has ended; skips when this machine cannot play the test clip.
    bool waitUntilOpened(LocalVideoPlayer& player)
    {
        // The result is false only after 20 seconds without an outcome. True covers ready as well
        // as failed, so callers have to look at loadState() next.
        if (!QTest::qWaitFor([&] { return player.loadState() != LocalVideoPlayer::LoadState::loading; }, 20000)) {
            return false;
        }
        return true;
    }

private Q_SLOTS:
    void opensPausedOnItsFirstFrame()
    {
        LocalVideoPlayer player(writeClip(m_files, u"red.avi"_qs, Qt::red), true, VideoFit::contain);
        player.resize(320, 240);
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        QCOMPARE(player.loadState(), LocalVideoPlayer::LoadState::loading);
        QVERIFY(player.findChild<KitActivityIndicator*>()->isVisible());
        QVERIFY(waitUntilOpened(player));
        if (player.loadState() == LocalVideoPlayer::LoadState::failed) {
            // QSKIP returns from the function it stands in, so it has to be in the test slot
            // itself and not in a helper.
            QSKIP(qPrintable(u"This machine's multimedia back end cannot play a Motion-JPEG AVI: "_qs +
                             player.errorText()));
        }
        QCOMPARE(player.loadState(), LocalVideoPlayer::LoadState::ready);
        QVERIFY(player.loadFuture().isFinished());
        QCOMPARE(player.player()->playbackState(), QMediaPlayer::PausedState);
        QCOMPARE(player.player()->position(), 0);
        QVERIFY(!player.findChild<KitActivityIndicator*>()->isVisible());
        QVERIFY(player.findChild<QWidget*>(u"local-video-controls"_qs)->isVisible());
        // Until it first plays, the player draws the first frame itself, fitted above the controls.
        QVERIFY(!player.surface()->isVisible());
        const QImage shown = player.grab().toImage();
        // The picture is centred in the space above the controls, which take 40 pixels: at 320x240
        // this samples (160, 100). A 16:9 picture 320 wide is 180 high, which leaves bands of 10
        // pixels in the 200 available, so the check at y 2 hits black.
        const QColor middle = shown.pixelColor(shown.width() / 2, (shown.height() - 40) / 2);
        QVERIFY2(middle.red() > 200 && middle.green() < 60 && middle.blue() < 60, qPrintable(middle.name()));
        // The red clip is 16:9 in a 320-wide player: black bands stay above and below it.
        QCOMPARE(shown.pixelColor(shown.width() / 2, 2), QColor(Qt::black));

        player.player()->play();
        // Retried because the switch from the drawn first frame to the video surface follows only
        // once playback is under way.
        QTRY_VERIFY(player.surface()->isVisible());
    }

    void aNewPathShowsProgressAgainThenTheNewVideo()
    {
        LocalVideoPlayer player(writeClip(m_files, u"one.avi"_qs, Qt::green), false, VideoFit::cover);
        player.resize(200, 200);
        player.show();
        QVERIFY(waitUntilOpened(player));
        if (player.loadState() == LocalVideoPlayer::LoadState::failed) {
            QSKIP("This machine's multimedia back end cannot play a Motion-JPEG AVI");
        }
        QVERIFY(player.surface()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Without controls the widget is not created at all, unlike after a failure, where it
        // exists but is hidden.
        QVERIFY(!player.findChild<QWidget*>(u"local-video-controls"_qs));
        // Kept only to compare addresses. After the path changes the old player may be gone, so it
        // must not be used.
        QMediaPlayer* first = player.player();

        // The same path changes nothing.
        player.setPath(player.path());
        QCOMPARE(player.player(), first);

        const QString second = writeClip(m_files, u"two.avi"_qs, Qt::blue);
        player.setPath(second);
        // The state falls back to loading within setPath() itself, before the event loop runs, so
        // the result of the old video cannot be taken for the new one.
        QCOMPARE(player.loadState(), LocalVideoPlayer::LoadState::loading);
        QVERIFY(player.findChild<KitActivityIndicator*>()->isVisible());
        QVERIFY(player.player() != first);
        QVERIFY(waitUntilOpened(player));
        QCOMPARE(player.loadState(), LocalVideoPlayer::LoadState::ready);
        QCOMPARE(player.player()->source(), QUrl::fromLocalFile(second));
    }

    void aFileThatCannotBeOpenedShowsTheError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // Empty bytes mean that no file is written at all, so the path does not exist.
        QTest::newRow("missing") << QByteArray() << u"Exception: The video file does not exist"_qs;
        // Only the start of the text is fixed here, as the rest comes from opening the file and
        // may differ between machines.
        QTest::newRow("not a video") << QByteArray(8192, 'x') << u"Exception: "_qs;
    }

    void aFileThatCannotBeOpenedShowsTheError()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        // The row's name is part of the file name, so the missing row cannot find a file written
        // by the other one.
        const QString path = m_files.filePath(u"bad-"_qs + QString::fromLatin1(QTest::currentDataTag()) + u".mp4"_qs);
        if (!bytes.isEmpty()) {
            writeFile(path, bytes);
        }
        LocalVideoPlayer player(path, true, VideoFit::contain);
        player.resize(320, 180);
        player.show();
        QVERIFY(waitUntilOpened(player));
        QCOMPARE(player.loadState(), LocalVideoPlayer::LoadState::failed);
        auto* error = player.findChild<QLabel*>(u"local-video-error"_qs);
        QVERIFY(error->isVisible());
        QVERIFY2(error->text().startsWith(expected), qPrintable(error->text()));
        QCOMPARE(error->text(), player.errorText());
        QVERIFY(!player.surface()->isVisible());
        QVERIFY(!player.findChild<QWidget*>(u"local-video-controls"_qs)->isVisible());
    }
};

QTEST_MAIN(TestLocalVideoPlayer)
#include "tst_local_video_player.moc"
