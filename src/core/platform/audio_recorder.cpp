#include "core/platform/audio_recorder.h"

#include "core/errors/app_exception.h"
#include "core/state/future_utils.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QAudioSource>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPromise>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <cmath>

const Provider<AudioRecorderFactory> audioRecorderFactoryProvider("audioRecorderFactoryProvider",
                                                                  [](ProviderContainer&) {
                                                                      return std::make_shared<QtAudioRecorderFactory>();
                                                                  });

namespace {

Q_LOGGING_CATEGORY(lcAudio, "quenlow.audio", QtWarningMsg)

/// The microphone to record from. PulseAudio lists the monitors of its outputs as inputs too,
/// and Qt's default input does not follow PulseAudio's own default: a real source comes first,
/// the system's default when it is one, else the first that is no monitor.
QAudioDevice chooseInput()
{
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    const QAudioDevice fallback = QMediaDevices::defaultAudioInput();
    const auto isMonitor = [](const QAudioDevice& device) {
        return device.id().endsWith(".monitor");
    };
    if (!fallback.isNull() && !isMonitor(fallback)) {
        return fallback;
    }
    for (const QAudioDevice& device : inputs) {
        if (!isMonitor(device)) {
            return device;
        }
    }
    return inputs.isEmpty() ? fallback : inputs.constFirst();
}

enum class Mpeg4State { unfinished, silent, finished };

/// Whether an MPEG-4 file is complete: its top-level boxes run back to back and one of them is
/// the whole movie box, which the muxer writes last, when the recording is closed (until then
/// no player can open the file). A complete file whose media data box is empty holds no sound.
Mpeg4State mpeg4State(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Mpeg4State::unfinished;
    }
    const qint64 size = file.size();
    qint64 at = 0;
    bool hasMovie = false;
    bool hasSound = false;
    while (at + 8 <= size) {
        file.seek(at);
        const QByteArray header = file.read(16);
        if (header.size() < 8) {
            return Mpeg4State::unfinished;
        }
        qint64 boxSize = qFromBigEndian<quint32>(header.constData());
        qint64 headerSize = 8;
        if (boxSize == 1 && header.size() == 16) {
            boxSize = static_cast<qint64>(qFromBigEndian<quint64>(header.constData() + 8));
            headerSize = 16;
        } else if (boxSize == 0) {
            boxSize = size - at;
        }
        if (boxSize < headerSize || at + boxSize > size) {
            return Mpeg4State::unfinished;
        }
        const QByteArray type = header.mid(4, 4);
        hasMovie = hasMovie || type == "moov";
        hasSound = hasSound || (type == "mdat" && boxSize > headerSize);
        at += boxSize;
    }
    if (!hasMovie) {
        return Mpeg4State::unfinished;
    }
    return hasSound ? Mpeg4State::finished : Mpeg4State::silent;
}

/// The peak of a block of samples, from 0 to 1.
qreal peakLevel(const QAudioFormat& format, const QByteArray& bytes)
{
    const int sampleBytes = format.bytesPerSample();
    if (sampleBytes <= 0) {
        return 0;
    }
    qreal peak = 0;
    for (qsizetype offset = 0; offset + sampleBytes <= bytes.size(); offset += sampleBytes) {
        peak = std::max<qreal>(peak, std::abs(format.normalizedSampleValue(bytes.constData() + offset)));
    }
    return std::min<qreal>(peak, 1);
}

class QtAudioRecorder final : public AudioRecorder {
public:
    QtAudioRecorder()
    {
        m_timeout.setSingleShot(true);
        m_timeout.setInterval(QtAudioRecorderFactory::stateTimeoutMs);
        connect(&m_timeout, &QTimer::timeout, this, [this] {
            failPending(QStringLiteral("The recorder did not answer"));
            if (m_stopping) {
                auto promise = std::exchange(m_stopping, nullptr);
                promise->addResult(std::nullopt);
                promise->finish();
            }
            if (m_recorder) {
                m_recorder->stop();
            }
        });
        m_soundWait.setSingleShot(true);
        m_soundWait.setInterval(QtAudioRecorderFactory::soundWaitMs);
        connect(&m_soundWait, &QTimer::timeout, this, [this] { restartWithoutSound(); });
    }

    ~QtAudioRecorder() override
    {
        // A recording still running when its page closes is dropped: stopping here would leave a
        // file that nothing refers to, so the recorder is simply released.
        failPending(QStringLiteral("The recorder was released"));
        stopMeter();
    }

    QFuture<bool> hasPermission() override { return readyFuture(!QMediaDevices::audioInputs().isEmpty()); }

    QFuture<void> start(const QString& path, const AudioRecordingSettings& settings) override
    {
        if (m_starting || m_stopping || isRecording()) {
            return failedFuture<void>(AppException(QStringLiteral("A recording is already running")));
        }
        const QAudioDevice device = chooseInput();
        if (device.isNull()) {
            return failedFuture<void>(AppException(QStringLiteral("No microphone is available")));
        }
        m_path = path;
        m_device = device;
        m_settings = settings;
        m_starting = std::make_shared<QPromise<void>>();
        m_starting->start();
        QFuture<void> future = m_starting->future();
        m_timeout.start();
        beginRecording();
        startMeter(device);
        return future;
    }

    QFuture<std::optional<QString>> stop() override
    {
        stopMeter();
        if (!m_recorder || m_recorder->recorderState() == QMediaRecorder::StoppedState) {
            failPending(QStringLiteral("The recording was stopped"));
            return readyFuture(std::optional<QString>());
        }
        if (m_stopping) {
            return m_stopping->future();
        }
        failPending(QStringLiteral("The recording was stopped"));
        m_stopping = std::make_shared<QPromise<std::optional<QString>>>();
        m_stopping->start();
        QFuture<std::optional<QString>> future = m_stopping->future();
        m_timeout.start();
        m_recorder->stop();
        return future;
    }

    bool isRecording() const override
    {
        return m_recorder && m_recorder->recorderState() == QMediaRecorder::RecordingState;
    }

private:
    void ensureRecorder()
    {
        if (m_recorder) {
            return;
        }
        m_session = new QMediaCaptureSession(this);
        m_input = new QAudioInput(this);
        m_recorder = new QMediaRecorder(this);
        m_session->setAudioInput(m_input);
        m_session->setRecorder(m_recorder);
        connect(m_recorder, &QMediaRecorder::recorderStateChanged, this, [this](QMediaRecorder::RecorderState state) {
            if (state == QMediaRecorder::RecordingState) {
                finishStartOnceSoundArrives();
            } else if (state == QMediaRecorder::StoppedState) {
                finishStop();
            }
        });
        connect(m_recorder, &QMediaRecorder::durationChanged, this, [this] { finishStartOnceSoundArrives(); });
        connect(m_recorder, &QMediaRecorder::errorOccurred, this,
                [this](QMediaRecorder::Error, const QString& message) {
                    failPending(message.isEmpty() ? QStringLiteral("Recording failed") : message);
                    finishStop(false);
                });
    }

    /// The recorder says it records before the microphone's first sound reaches the encoder; on a
    /// busy machine that takes a while, and a note stopped before then holds no sound at all. The
    /// start is over, and the running time begins, once the recording has a length.
    void finishStartOnceSoundArrives()
    {
        if (!m_starting || m_recorder->recorderState() != QMediaRecorder::RecordingState ||
            m_recorder->duration() <= 0) {
            return;
        }
        m_timeout.stop();
        m_soundWait.stop();
        auto promise = std::exchange(m_starting, nullptr);
        promise->finish();
    }

    void beginRecording()
    {
        ensureRecorder();
        m_input->setDevice(m_device);
        QMediaFormat format(QMediaFormat::Mpeg4Audio);
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        m_recorder->setMediaFormat(format);
        m_recorder->setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
        m_recorder->setAudioBitRate(m_settings.bitRate);
        m_recorder->setAudioSampleRate(m_settings.sampleRate);
        m_recorder->setAudioChannelCount(m_settings.channelCount);
        m_recorder->setOutputLocation(QUrl::fromLocalFile(m_path));
        m_soundWait.start();
        m_recorder->record();
    }

    /// Now and then (more often on a busy machine) the recorder's pipeline starts without any
    /// sound reaching its encoder, and it stays so: the note would be empty however long it ran.
    /// A start still without sound after a while begins again on a new capture session: stopping
    /// and reusing the old one is no cure, as its late end-of-stream closes the next recording.
    void restartWithoutSound()
    {
        if (!m_starting) {
            return;
        }
        qCDebug(lcAudio) << "No sound reached the recording yet; starting it again";
        releaseRecorder();
        QFile::remove(m_path);
        beginRecording();
    }

    void releaseRecorder()
    {
        if (!m_recorder) {
            return;
        }
        disconnect(m_recorder, nullptr, this, nullptr);
        delete std::exchange(m_recorder, nullptr);
        delete std::exchange(m_session, nullptr);
        delete std::exchange(m_input, nullptr);
    }

    /// The file the recorder wrote: where it says it wrote, else the path it was given.
    std::optional<QString> writtenFile() const
    {
        QString path = m_recorder->actualLocation().toLocalFile();
        if (path.isEmpty()) {
            path = m_path;
        }
        const QFileInfo info(path);
        return info.isFile() && info.size() > 0 ? std::optional<QString>(info.absoluteFilePath()) : std::nullopt;
    }

    /// After an error the file is taken as it is; after a plain stop it may still be closing.
    void finishStop(bool waitForFile = true)
    {
        stopMeter();
        if (!m_stopping) {
            return;
        }
        m_timeout.stop();
        m_finishDeadline.start();
        settleStop(waitForFile);
    }

    /// The recorder may say it stopped a moment before its file is closed on a busy machine, so
    /// the file is looked at again until it is complete. A file that never completes is no voice
    /// note: the stop then gives no file rather than one no player opens.
    void settleStop(bool waitForFile)
    {
        if (!m_stopping) {
            return;
        }
        std::optional<QString> file = writtenFile();
        const Mpeg4State state = file ? mpeg4State(*file) : Mpeg4State::finished;
        if (state == Mpeg4State::unfinished && waitForFile &&
            !m_finishDeadline.hasExpired(QtAudioRecorderFactory::stateTimeoutMs)) {
            QTimer::singleShot(50, this, [this] { settleStop(true); });
            return;
        }
        if (state != Mpeg4State::finished) {
            qCWarning(lcAudio) << "The recorder closed" << *file
                               << (state == Mpeg4State::silent ? "without any sound" : "without finishing it");
            file.reset();
        }
        auto promise = std::exchange(m_stopping, nullptr);
        promise->addResult(file);
        promise->finish();
    }

    void failPending(const QString& message)
    {
        if (m_starting) {
            m_timeout.stop();
            m_soundWait.stop();
            auto promise = std::exchange(m_starting, nullptr);
            promise->setException(AppException(message));
            promise->finish();
        }
    }

    void startMeter(const QAudioDevice& device)
    {
        stopMeter();
        QAudioFormat format = device.preferredFormat();
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) {
            format = device.preferredFormat();
        }
        m_meterFormat = format;
        m_meter = new QAudioSource(device, format, this);
        // About twenty readings a second are enough for a meter that moves smoothly.
        m_meter->setBufferSize(format.bytesForDuration(50000));
        QIODevice* stream = m_meter->start();
        if (!stream) {
            stopMeter();
            return;
        }
        connect(stream, &QIODevice::readyRead, this, [this, stream] {
            const QByteArray bytes = stream->readAll();
            if (!bytes.isEmpty()) {
                Q_EMIT levelChanged(peakLevel(m_meterFormat, bytes));
            }
        });
    }

    void stopMeter()
    {
        if (m_meter) {
            m_meter->stop();
            delete std::exchange(m_meter, nullptr);
            Q_EMIT levelChanged(0);
        }
    }

    QMediaCaptureSession* m_session = nullptr;
    QAudioInput* m_input = nullptr;
    QMediaRecorder* m_recorder = nullptr;
    QAudioSource* m_meter = nullptr;
    QAudioFormat m_meterFormat;
    QString m_path;
    QTimer m_timeout;
    QTimer m_soundWait;
    QAudioDevice m_device;
    AudioRecordingSettings m_settings;
    QElapsedTimer m_finishDeadline;
    std::shared_ptr<QPromise<void>> m_starting;
    std::shared_ptr<QPromise<std::optional<QString>>> m_stopping;
};

} // namespace

std::unique_ptr<AudioRecorder> QtAudioRecorderFactory::createRecorder()
{
    return std::make_unique<QtAudioRecorder>();
}
