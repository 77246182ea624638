/*
 * Checks the tile that plays a voice note: its text and progress helpers, the way from a tap to
 * the player and back to the status line, and the Qt player itself. The tile tests put a fake
 * player factory into a provider container; the tile takes its player from there, and the test
 * then steers that player by hand. Starting, pausing and resuming finish later through the event
 * loop, so the tests wait for isBusy() to clear before they look at the outcome. The last two
 * tests drive the Qt player directly, without tile or container.
 */
#include "core/platform/audio_player.h"
#include "features/diary/presentation/views/audio_attachment_tile.h"
#include "support/fake_audio_player.h"
#include "support/media_files.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

// Lets the player state and the optional texts be used as columns of the status table below.
Q_DECLARE_METATYPE(AudioPlayerState)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The file name in the default path matters: the title test expects to read a1.m4a from it.
// Passing no duration label stands for a note whose length was not written down.
DiaryMedia voiceNote(std::optional<QString> durationLabel, const QString& path = u"/notes/a1.m4a"_qs)
{
    return DiaryMedia{QStringLiteral("a1"), MediaType::audio, path, std::move(durationLabel), std::nullopt};
}

// A wrong name stops the run with a message instead of handing back null. qFatal ends the whole
// test program, not just the current test.
QLabel* label(const QWidget& tile, const QString& name)
{
    auto* found = tile.findChild<QLabel*>(name);
    if (!found) {
        qFatal("no label %s", qPrintable(name));
    }
    return found;
}

} // namespace

class TestAudioAttachmentTile final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProviderContainer> m_container;
    // Shared with the container, so a test can reach the players that the tiles have been given.
    std::shared_ptr<FakeAudioPlayerFactory> m_players;

private Q_SLOTS:
    // A new container and factory for each test, so the counts of players and plays start from
    // nothing. The override must be in place before a tile is built, because the tile asks for its
    // player during construction.
    void init()
    {
        m_container = std::make_unique<ProviderContainer>();
        m_players = std::make_shared<FakeAudioPlayerFactory>();
        m_container->overrideWithValue<AudioPlayerFactory>(audioPlayerFactoryProvider, m_players);
    }

    void cleanup()
    {
        m_container.reset();
        m_players.reset();
    }

    // Seconds are cut, not rounded: 7999 ms is 7 s. Minutes are padded to two digits but never
    // carried into hours, so 7384 s gives 123 minutes and 4 seconds, 123:04. Negative input is
    // held at zero.
    void format_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << u"00:00"_qs;
        QTest::newRow("seconds") << qint64(7000) << u"00:07"_qs;
        QTest::newRow("part of a second is dropped") << qint64(7999) << u"00:07"_qs;
        QTest::newRow("minutes") << qint64(750000) << u"12:30"_qs;
        QTest::newRow("99 minutes") << qint64((99 * 60 + 59) * 1000) << u"99:59"_qs;
        QTest::newRow("beyond 99 minutes") << qint64((123 * 60 + 4) * 1000) << u"123:04"_qs;
        QTest::newRow("negative reads as zero") << qint64(-5000) << u"00:00"_qs;
    }

    void format()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(AudioAttachmentTile::format(milliseconds), text);
    }

    // An error outranks everything else. Otherwise the state word is followed by position and
    // length or by the label of the note, whichever the state and the known values call for, or by
    // nothing.
    void statusTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<AudioPlayerState>("state");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<std::optional<QString>>("label");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<QString>("text");
        const std::optional<QString> none;
        const std::optional<QString> label(u"01:15"_qs);
        QTest::newRow("ready with a label") << u"en"_qs << AudioPlayerState::stopped << qint64(0) << qint64(0) << label
                                            << none << u"Ready to play - 01:15"_qs;
        QTest::newRow("playing once the length is known")
            << u"en"_qs << AudioPlayerState::playing << qint64(3000) << qint64(75000) << label << none
            << u"Playing - 00:03 / 01:15"_qs;
        // A duration of 0 means that the length is not known yet. The position of 3 s is then left
        // out and the label stands in.
        QTest::newRow("playing before the length is known") << u"en"_qs << AudioPlayerState::playing << qint64(3000)
                                                            << qint64(0) << label << none << u"Playing - 01:15"_qs;
        QTest::newRow("ready without a label")
            << u"en"_qs << AudioPlayerState::stopped << qint64(0) << qint64(0) << none << none << u"Ready to play"_qs;
        // A blank label is treated like a missing one, so no separator is left hanging after the
        // state word.
        QTest::newRow("ready with a blank label") << u"en"_qs << AudioPlayerState::stopped << qint64(0) << qint64(0)
                                                  << std::optional(u"  "_qs) << none << u"Ready to play"_qs;
        // A completed player reads the same as a stopped one. With no label to show, the measured
        // length of 75000 ms is used, giving 01:15.
        QTest::newRow("ready without a label, length known")
            << u"en"_qs << AudioPlayerState::completed << qint64(0) << qint64(75000) << none << none
            << u"Ready to play - 00:00 / 01:15"_qs;
        // While stopped, the label wins over the measured length: 76000 ms would read 01:16, yet
        // the text stays at 01:15.
        QTest::newRow("ready keeps its own label") << u"en"_qs << AudioPlayerState::stopped << qint64(0)
                                                   << qint64(76000) << label << none << u"Ready to play - 01:15"_qs;
        QTest::newRow("paused") << u"en"_qs << AudioPlayerState::paused << qint64(30500) << qint64(75000) << label
                                << none << u"Paused - 00:30 / 01:15"_qs;
        // The failure takes the place of the state word and drops the label too.
        QTest::newRow("failed") << u"en"_qs << AudioPlayerState::stopped << qint64(0) << qint64(0) << label
                                << std::optional(u"Exception: no such file"_qs)
                                << u"Playback failed: Exception: no such file"_qs;
        QTest::newRow("long note") << u"en"_qs << AudioPlayerState::playing << qint64(6000000) << qint64(7384000)
                                   << none << none << u"Playing - 100:00 / 123:04"_qs;
        QTest::newRow("Chinese playing") << u"zh"_qs << AudioPlayerState::playing << qint64(3000) << qint64(75000)
                                         << label << none << u"播放中 - 00:03 / 01:15"_qs;
        QTest::newRow("Chinese paused") << u"zh"_qs << AudioPlayerState::paused << qint64(3000) << qint64(75000)
                                        << label << none << u"已暂停 - 00:03 / 01:15"_qs;
        QTest::newRow("Chinese ready") << u"zh"_qs << AudioPlayerState::stopped << qint64(0) << qint64(0) << none
                                       << none << u"可播放"_qs;
        QTest::newRow("Chinese failed") << u"zh"_qs << AudioPlayerState::stopped << qint64(0) << qint64(0) << none
                                        << std::optional(u"Exception: x"_qs) << u"播放失败：Exception: x"_qs;
    }

    void statusTexts()
    {
        QFETCH(QString, language);
        QFETCH(AudioPlayerState, state);
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(std::optional<QString>, label);
        QFETCH(std::optional<QString>, error);
        QFETCH(QString, text);
        QCOMPARE(AudioAttachmentTile::statusText(QLocale(language), state, position, duration, label, error), text);
    }

    // The separator appears only together with a second part.
    void joinStatus()
    {
        QCOMPARE(AudioAttachmentTile::joinStatus(u"Playing"_qs, u"00:01"_qs), u"Playing - 00:01"_qs);
        QCOMPARE(AudioAttachmentTile::joinStatus(u"Playing"_qs, u""_qs), u"Playing"_qs);
        QCOMPARE(AudioAttachmentTile::joinStatus(u"Playing"_qs, std::nullopt), u"Playing"_qs);
    }

    // The share is position over duration, held between 0 and 1: 5000 / 4000 would be 1.25 and
    // gives 1, and -10 gives 0. A length of 0 gives 0 instead of a division by zero.
    void progressShare_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qreal>("share");
        QTest::newRow("no length") << qint64(500) << qint64(0) << 0.0;
        QTest::newRow("a quarter") << qint64(1000) << qint64(4000) << 0.25;
        QTest::newRow("past the end") << qint64(5000) << qint64(4000) << 1.0;
        QTest::newRow("before the start") << qint64(-10) << qint64(4000) << 0.0;
    }

    void progressShare()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(qreal, share);
        QCOMPARE(AudioAttachmentTile::progressShare(position, duration), share);
    }

    // Takes one tile through a whole round of ready, playing, paused, playing, ended and playing
    // again. Each step builds on the state left by the one before, so the order matters.
    void followsThePlayerFromPlayToEndAndPlaysAgain()
    {
        AudioAttachmentTile tile(*m_container, voiceNote(u"01:15"_qs));
        FakeAudioPlayer* player = m_players->last();
        QVERIFY(player);
        auto* status = label(tile, u"audio-status"_qs);
        auto* progress = tile.findChild<QWidget*>(u"audio-progress"_qs);
        QCOMPARE(label(tile, u"audio-title"_qs)->text(), u"Audio 01:15: a1.m4a"_qs);
        QCOMPARE(status->text(), u"Ready to play - 01:15"_qs);
        // The tile is never shown in this test, so isVisible() would be false for any child.
        // isHidden() tells whether the bar itself was hidden.
        QVERIFY(progress->isHidden());

        auto* button = tile.findChild<QAbstractButton*>(u"audio-play-button"_qs);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!tile.isBusy());
        QCOMPARE(player->plays, QStringList{u"/notes/a1.m4a"_qs});
        QCOMPARE(tile.playerState(), AudioPlayerState::playing);
        // The player has not reported a length yet, so the status still shows the label.
        QCOMPARE(status->text(), u"Playing - 01:15"_qs);

        // Once the length is known the status changes to position and length and the progress bar
        // appears. The checks follow without waiting, so the tile must react to these reports at
        // once.
        player->reportDuration(75000);
        player->reportPosition(3000);
        QCOMPARE(status->text(), u"Playing - 00:03 / 01:15"_qs);
        QVERIFY(!progress->isHidden());

        tile.togglePlayback();
        QTRY_VERIFY(!tile.isBusy());
        QCOMPARE(player->pauses, 1);
        QCOMPARE(status->text(), u"Paused - 00:03 / 01:15"_qs);
        // From paused a tap must resume and not play, which would start the file over; the
        // player's separate counters tell the two apart.
        tile.togglePlayback();
        QTRY_VERIFY(!tile.isBusy());
        QCOMPARE(player->resumes, 1);
        QCOMPARE(tile.playerState(), AudioPlayerState::playing);

        // The end: stopped at zero, and the next tap plays the file again from its start.
        player->reportPosition(75000);
        player->reachEnd();
        QCOMPARE(tile.playerState(), AudioPlayerState::stopped);
        QCOMPARE(tile.position(), 0);
        QCOMPARE(status->text(), u"Ready to play - 01:15"_qs);
        tile.togglePlayback();
        QTRY_VERIFY(!tile.isBusy());
        // After the end a tap must go through play() again: plays rises to 2 while resumes stays
        // at 1.
        QCOMPARE(player->plays.size(), 2);
        QCOMPARE(player->resumes, 1);
    }

    void busyWhileStartingAndAFailureShowsUntilTheNextTap()
    {
        AudioAttachmentTile tile(*m_container, voiceNote(std::nullopt));
        FakeAudioPlayer* player = m_players->last();
        // Keeps the next play() pending until releasePlay(), which holds the tile in its busy
        // state long enough to look at it. It has to be set before the tap.
        player->holdPlay = true;
        auto* button = tile.findChild<QAbstractButton*>(u"audio-play-button"_qs);
        tile.togglePlayback();
        QVERIFY(tile.isBusy());
        QVERIFY(!button->isEnabled());
        // A second tap while busy starts nothing.
        tile.togglePlayback();
        QCOMPARE(player->plays.size(), 1);

        // Ends the pending play with a failure. The status shows the message with Exception: in
        // front of it, and the button can be used again.
        player->releasePlay(u"Resource not found"_qs);
        QTRY_VERIFY(!tile.isBusy());
        QVERIFY(button->isEnabled());
        QCOMPARE(label(tile, u"audio-status"_qs)->text(), u"Playback failed: Exception: Resource not found"_qs);

        player->holdPlay = false;
        tile.togglePlayback();
        QTRY_VERIFY(!tile.isBusy());
        // The retry clears the old error. This note has neither label nor known length, so the
        // status is the bare state word.
        QCOMPARE(tile.playbackError(), std::nullopt);
        QCOMPARE(label(tile, u"audio-status"_qs)->text(), u"Playing"_qs);
    }

    // Two tiles on one container get two players, and starting the second does not stop the first.
    void everyTileOwnsItsPlayer()
    {
        AudioAttachmentTile first(*m_container, voiceNote(u"00:05"_qs, u"/notes/one.m4a"_qs));
        AudioAttachmentTile second(*m_container, voiceNote(u"00:06"_qs, u"/notes/two.m4a"_qs));
        QCOMPARE(m_players->players.size(), 2);
        first.togglePlayback();
        second.togglePlayback();
        QTRY_VERIFY(!first.isBusy() && !second.isBusy());
        QCOMPARE(first.playerState(), AudioPlayerState::playing);
        QCOMPARE(second.playerState(), AudioPlayerState::playing);
        QCOMPARE(m_players->players[0]->plays, QStringList{u"/notes/one.m4a"_qs});
    }

    void theBinButtonShowsOnlyWithAnAction()
    {
        AudioAttachmentTile tile(*m_container, voiceNote(std::nullopt));
        // Here the tile has to be on screen, since isVisible() holds for a child only when its
        // window is shown.
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        auto* bin = tile.findChild<QAbstractButton*>(u"audio-remove-button"_qs);
        QVERIFY(bin->isHidden());
        int removed = 0;
        tile.setOnRemove([&] { ++removed; });
        QVERIFY(bin->isVisible());
        QTest::mouseClick(bin, Qt::LeftButton);
        QCOMPARE(removed, 1);
        // An empty function takes the action away, and the button has to go with it.
        tile.setOnRemove({});
        QVERIFY(bin->isHidden());
    }

    void theRealPlayerSetsUpNothingBeforePlayingAndReportsAMissingFile()
    {
        // The Qt player over a file that does not exist: its play fails, on a machine with or
        // without sound devices, and the failure reads as a failure.
        QtAudioPlayerFactory factory;
        std::unique_ptr<AudioPlayer> player = factory.createPlayer();
        // The search goes through all levels of children, so playback objects created and parented
        // to the player ahead of the first play() would push the count above one.
        QVERIFY(player->findChildren<QObject*>().size() <= 1); // only its start timer
        // A new temporary folder is empty, so the file named below is certain to be missing.
        QTemporaryDir folder;
        const QString failure = awaitFailure(player->play(folder.filePath(u"missing.m4a"_qs)));
        QVERIFY2(failure.contains(u"does not exist"), qPrintable(failure));
        QCOMPARE(player->state(), AudioPlayerState::stopped);
    }

    void theRealPlayerPlaysARealFileOrSaysWhyNot()
    {
        // A real WAV file. Where the machine has a sound device it plays and then ends; where it
        // has none, play() fails with the back end's reason instead of hanging.
        QTemporaryDir folder;
        const QString path = folder.filePath(u"tone.wav"_qs);
        writeWav(path, 300);
        QtAudioPlayerFactory factory;
        std::unique_ptr<AudioPlayer> player = factory.createPlayer();
        QSignalSpy ends(player.get(), &AudioPlayer::completed);
        try {
            // Waits 5 s longer than the player's own start timeout, so a start that gets nowhere
            // ends with the player's reason and not with this wait running out.
            await(player->play(path), QtAudioPlayerFactory::startTimeoutMs + 5000);
        } catch (const AppException& error) {
            // A failed start counts as skipped, not as failed, because test machines may lack
            // sound output.
            QSKIP(qPrintable(u"No sound output on this machine: "_qs + error.message()));
        }
        QCOMPARE(player->state(), AudioPlayerState::playing);
        QVERIFY(ends.wait(5000));
        // The Qt player rests in completed after the end, whereas the tile in the test further up
        // reports stopped.
        QCOMPARE(player->state(), AudioPlayerState::completed);
    }
};

QTEST_MAIN(TestAudioAttachmentTile)
#include "tst_audio_attachment_tile.moc"
