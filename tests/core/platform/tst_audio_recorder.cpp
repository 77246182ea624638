#include "core/platform/audio_recorder.h"
#include "support/test_support.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace testing;
using namespace Qt::StringLiterals;

namespace {

/// What the MPEG-4 file says about its audio track.
struct Mp4Audio {
    bool hasMp4aEntry = false;
    int channels = 0;
    int sampleRate = 0;
    /// MPEG-4 audio (0x40) in the decoder configuration, and the object type of its
    /// AudioSpecificConfig (2 is AAC-LC).
    int objectTypeIndication = 0;
    int audioObjectType = 0;
    double durationSeconds = 0;
};

quint32 be32(const QByteArray& bytes, qsizetype at)
{
    return at + 4 <= bytes.size() ? qFromBigEndian<quint32>(bytes.constData() + at) : 0;
}

quint16 be16(const QByteArray& bytes, qsizetype at)
{
    return at + 2 <= bytes.size() ? qFromBigEndian<quint16>(bytes.constData() + at) : 0;
}

/// The length of an MPEG-4 descriptor (up to four bytes, seven bits each) at at; moves at past it.
int descriptorLength(const QByteArray& bytes, qsizetype& at)
{
    int length = 0;
    for (int i = 0; i < 4 && at < bytes.size(); ++i) {
        const auto byte = static_cast<quint8>(bytes.at(at++));
        length = (length << 7) | (byte & 0x7f);
        if ((byte & 0x80) == 0) {
            break;
        }
    }
    return length;
}

Mp4Audio readMp4Audio(const QByteArray& file)
{
    Mp4Audio audio;
    // The sample entry: 8 bytes of box header, 16 of general fields, then channels, sample size,
    // two reserved fields and the rate as 16.16.
    const qsizetype mp4a = file.indexOf("mp4a");
    if (mp4a >= 4) {
        const qsizetype box = mp4a - 4;
        audio.hasMp4aEntry = true;
        audio.channels = be16(file, box + 24);
        audio.sampleRate = be16(file, box + 32);
    }
    const qsizetype esds = file.indexOf("esds", mp4a);
    if (esds >= 0) {
        qsizetype at = esds + 4 + 4; // type, then version and flags
        if (at < file.size() && static_cast<quint8>(file.at(at)) == 0x03) {
            ++at;
            descriptorLength(file, at);
            const auto flags = static_cast<quint8>(file.at(at + 2));
            at += 3 + ((flags & 0x80) ? 2 : 0) + ((flags & 0x20) ? 2 : 0);
            if ((flags & 0x40) != 0) {
                at += 1 + static_cast<quint8>(file.at(at));
            }
        }
        if (at < file.size() && static_cast<quint8>(file.at(at)) == 0x04) {
            ++at;
            descriptorLength(file, at);
            audio.objectTypeIndication = static_cast<quint8>(file.at(at));
            at += 13;
            if (at < file.size() && static_cast<quint8>(file.at(at)) == 0x05) {
                ++at;
                descriptorLength(file, at);
                audio.audioObjectType = static_cast<quint8>(file.at(at)) >> 3;
            }
        }
    }
    const qsizetype mdhd = file.indexOf("mdhd");
    if (mdhd >= 0) {
        const bool wide = file.at(mdhd + 4) == 1;
        const qsizetype fields = mdhd + 8 + (wide ? 16 : 8);
        const quint32 timescale = be32(file, fields);
        const quint64 duration =
            wide ? (quint64(be32(file, fields + 4)) << 32) | be32(file, fields + 8) : be32(file, fields + 4);
        audio.durationSeconds = timescale ? double(duration) / timescale : 0;
    }
    return audio;
}

} // namespace

class TestAudioRecorder final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void microphoneAccessFollowsTheInputs()
    {
        QtAudioRecorderFactory factory;
        const std::unique_ptr<AudioRecorder> recorder = factory.createRecorder();
        QCOMPARE(await(recorder->hasPermission()), !QMediaDevices::audioInputs().isEmpty());
        QVERIFY(!recorder->isRecording());
    }

    void stoppingWithoutARecordingGivesNoFile()
    {
        QtAudioRecorderFactory factory;
        const std::unique_ptr<AudioRecorder> recorder = factory.createRecorder();
        QCOMPARE(await(recorder->stop()), std::optional<QString>());
    }

    void recordsAacLcOfTheExpectedLength()
    {
        if (!qEnvironmentVariableIsSet("QUENLOW_PULSE_TEST")) {
            QSKIP("Needs the private PulseAudio server that tst_audio_recorder_pulseaudio starts");
        }
        QTemporaryDir folder;
        const QString path = folder.filePath(u"note.m4a"_s);
        QtAudioRecorderFactory factory;
        const std::unique_ptr<AudioRecorder> recorder = factory.createRecorder();
        QVERIFY(await(recorder->hasPermission()));
        int levels = 0;
        connect(recorder.get(), &AudioRecorder::levelChanged, this, [&levels] { ++levels; });

        QElapsedTimer elapsed;
        await(recorder->start(path, AudioRecordingSettings{}));
        elapsed.start();
        QVERIFY(recorder->isRecording());
        QTest::qWait(2500);
        const std::optional<QString> written = await(recorder->stop());
        const double seconds = elapsed.elapsed() / 1000.0;
        QCOMPARE(written, std::optional<QString>(QFileInfo(path).absoluteFilePath()));
        QVERIFY(!recorder->isRecording());
        QVERIFY2(levels > 0, "the level meter reported nothing while recording");

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // An MPEG-4 file (not MP3 under the .m4a name) with one AAC-LC stereo track at 44.1 kHz.
        QCOMPARE(bytes.mid(4, 4), QByteArray("ftyp"));
        const Mp4Audio audio = readMp4Audio(bytes);
        QVERIFY(audio.hasMp4aEntry);
        QCOMPARE(audio.objectTypeIndication, 0x40);
        QCOMPARE(audio.audioObjectType, 2);
        QCOMPARE(audio.channels, 2);
        QCOMPARE(audio.sampleRate, 44100);
        // The sound lasts about as long as the wait between start and stop; the time measured
        // around them also holds how long stopping took, which grows on a busy machine.
        QVERIFY2(audio.durationSeconds > 2.5 - 0.6 && audio.durationSeconds < seconds + 0.3,
                 qPrintable(u"file %1 s, recorded %2 s"_s.arg(audio.durationSeconds).arg(seconds)));
    }
};

QTEST_MAIN(TestAudioRecorder)
#include "tst_audio_recorder.moc"
