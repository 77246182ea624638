#include "features/diary/presentation/views/media_thumbnails.h"

#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/views/media_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMediaPlayer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>
#include <functional>

/// Takes the first picture of one video file at a time, with one player that is made at the
/// first request. The player plays without an audio output (so it needs no sound device) and is
/// stopped from a queued call as soon as a frame arrives: stopping inside the frame handler
/// would pull the pipeline down under the sink that is delivering the frame.
class VideoFrameGrabber final : public QObject {
public:
    using Done = std::function<void(const QImage& frame, const QString& error)>;

    VideoFrameGrabber()
    {
        m_player = new QMediaPlayer(this);
        m_sink = new QVideoSink(this);
        m_player->setVideoSink(m_sink);
        m_timeout.setSingleShot(true);
        m_timeout.setInterval(MediaThumbnails::videoFrameTimeoutMs);
        connect(&m_timeout, &QTimer::timeout, this,
                [this] { fail(QStringLiteral("no picture within %1 ms").arg(m_timeout.interval())); });
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            if (!m_done || m_haveFrame || !frame.isValid()) {
                return;
            }
            QImage image = frame.toImage();
            if (image.isNull()) {
                return;
            }
            m_haveFrame = true;
            QMetaObject::invokeMethod(
                this, [this, image] { complete(image, {}); }, Qt::QueuedConnection);
        });
        connect(m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString& message) { fail(message); });
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::InvalidMedia) {
                fail(QStringLiteral("the file is not a playable video"));
            } else if (status == QMediaPlayer::EndOfMedia && !m_haveFrame) {
                fail(QStringLiteral("the video has no picture"));
            }
        });
    }

    void grab(const QString& path, Done done)
    {
        m_done = std::move(done);
        m_haveFrame = false;
        m_timeout.start();
        m_player->setSource(QUrl::fromLocalFile(path));
        m_player->play();
    }

private:
    void fail(const QString& error)
    {
        if (m_done && !m_haveFrame) {
            m_haveFrame = true;
            QMetaObject::invokeMethod(
                this, [this, error] { complete({}, error); }, Qt::QueuedConnection);
        }
    }

    void complete(const QImage& frame, const QString& error)
    {
        m_timeout.stop();
        m_player->stop();
        m_player->setSource(QUrl());
        Done done = std::exchange(m_done, {});
        if (done) {
            done(frame, error);
        }
    }

    QMediaPlayer* m_player = nullptr;
    QVideoSink* m_sink = nullptr;
    QTimer m_timeout;
    Done m_done;
    bool m_haveFrame = false;
};

namespace {

/// Bumped when the way thumbnails are made changes, so old cache files are not used.
constexpr QStringView cacheVersion = u"1";

QImage readCacheFile(const QString& folder, const QString& baseName, QSize pixelSize)
{
    for (const char* extension : {".jpg", ".png"}) {
        const QString path = folder + u'/' + baseName + QLatin1String(extension);
        if (!QFileInfo::exists(path)) {
            continue;
        }
        QImageReader reader(path);
        QImage image = reader.read();
        if (!image.isNull() && image.size() == pixelSize) {
            return image;
        }
    }
    return {};
}

void writeCacheFile(const QString& folder, const QString& baseName, const QImage& image)
{
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return;
    }
    // Pictures with see-through parts stay PNG; everything else is a JPEG, a tenth of the size.
    const bool transparent = image.hasAlphaChannel();
    QSaveFile file(folder + u'/' + baseName + (transparent ? u".png" : u".jpg"));
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcMedia) << "cannot write thumbnail" << file.fileName() << file.errorString();
        return;
    }
    const bool saved = transparent ? image.save(&file, "PNG") : image.save(&file, "JPEG", 88);
    if (!saved || !file.commit()) {
        qCWarning(lcMedia) << "cannot write thumbnail" << file.fileName() << file.errorString();
    }
}

} // namespace

QString MediaThumbnails::defaultCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/thumbnails";
}

MediaThumbnails::MediaThumbnails(const QString& cacheFolder, QObject* parent)
    : QObject(parent)
    , m_cacheFolder(cacheFolder)
{
    // Two decoders keep a list scrolling into new photos busy without taking both cores from
    // the UI thread on a small machine.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 2));
    m_pool.setExpiryTimeout(5000);
    m_memory.setMaxCost(defaultMemoryBudget);
}

MediaThumbnails::~MediaThumbnails()
{
    // Jobs hand their results back with queued calls to this object; once it is gone those calls
    // are dropped, so waiting for the running ones is enough.
    m_pool.clear();
    m_pool.waitForDone();
}

void MediaThumbnails::setMemoryBudget(qint64 bytes)
{
    m_memory.setMaxCost(std::max<qint64>(bytes, 1));
}

void MediaThumbnails::clearMemory()
{
    m_memory.clear();
}

QString MediaThumbnails::key(const QString& path, QSize pixelSize)
{
    return path + u'|' + QString::number(pixelSize.width()) + u'x' + QString::number(pixelSize.height());
}

std::optional<MediaThumbnails::FileStamp> MediaThumbnails::stampOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        return std::nullopt;
    }
    return FileStamp{info.lastModified(), info.size()};
}

QString MediaThumbnails::cacheFileFor(const QString& path, QSize pixelSize, const FileStamp& stamp) const
{
    if (m_cacheFolder.isEmpty()) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(cacheVersion.toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(QFileInfo(path).absoluteFilePath().toUtf8());
    hash.addData(QStringLiteral("\n%1x%2\n%3\n%4")
                     .arg(pixelSize.width())
                     .arg(pixelSize.height())
                     .arg(stamp.modified.toMSecsSinceEpoch())
                     .arg(stamp.size)
                     .toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

bool MediaThumbnails::hasFailed(const QString& path, QSize pixelSize) const
{
    return m_failed.contains(key(path, pixelSize));
}

QImage MediaThumbnails::thumbnail(const DiaryMedia& media, QSize pixelSize)
{
    if (media.type == MediaType::audio || pixelSize.isEmpty() || media.path.isEmpty()) {
        return {};
    }
    const QString k = key(media.path, pixelSize);
    const std::optional<FileStamp> stamp = stampOf(media.path);
    if (!stamp) {
        // A missing file fails at once; it is looked at again at the next request, so a file
        // that appears later (a copy still on its way) gets its picture.
        const bool known = m_failed.contains(k);
        m_failed.insert(k, FileStamp{});
        m_memory.remove(k);
        if (!known) {
            ++m_counters.failures;
        }
        return {};
    }
    if (const Cached* cached = m_memory.object(k)) {
        if (cached->stamp == *stamp) {
            ++m_counters.memoryHits;
            return cached->image;
        }
        m_memory.remove(k);
    }
    if (auto failed = m_failed.constFind(k); failed != m_failed.constEnd()) {
        if (*failed == *stamp) {
            return {};
        }
        m_failed.erase(failed);
    }
    if (auto pending = m_pending.constFind(k); pending != m_pending.constEnd() && *pending == *stamp) {
        return {};
    }
    m_pending.insert(k, *stamp);
    if (media.type == MediaType::video) {
        startVideo(media.path, pixelSize, *stamp);
    } else {
        startImage(media.path, pixelSize, *stamp);
    }
    return {};
}

void MediaThumbnails::startImage(const QString& path, QSize pixelSize, const FileStamp& stamp)
{
    const QString folder = m_cacheFolder;
    const QString cacheName = cacheFileFor(path, pixelSize, stamp);
    m_pool.start(
        [this, path, pixelSize, stamp, folder, cacheName] {
            QImage image = cacheName.isEmpty() ? QImage() : readCacheFile(folder, cacheName, pixelSize);
            const bool fromDisk = !image.isNull();
            if (!fromDisk) {
                image = decodeThumbnail(path, pixelSize);
                if (!image.isNull() && !cacheName.isEmpty()) {
                    writeCacheFile(folder, cacheName, image);
                }
            }
            QMetaObject::invokeMethod(
                this,
                [this, path, pixelSize, stamp, image, fromDisk] { finish(path, pixelSize, stamp, image, fromDisk); },
                Qt::QueuedConnection);
        },
        m_nextPriority++);
}

void MediaThumbnails::startVideo(const QString& path, QSize pixelSize, const FileStamp& stamp)
{
    const QString folder = m_cacheFolder;
    const QString cacheName = cacheFileFor(path, pixelSize, stamp);
    // The disk cache is read off the UI thread like a photo's; only a miss needs the player.
    m_pool.start(
        [this, path, pixelSize, stamp, folder, cacheName] {
            const QImage image = cacheName.isEmpty() ? QImage() : readCacheFile(folder, cacheName, pixelSize);
            QMetaObject::invokeMethod(
                this,
                [this, path, pixelSize, stamp, cacheName, image] {
                    if (!image.isNull()) {
                        finish(path, pixelSize, stamp, image, true);
                        return;
                    }
                    m_videoQueue.push_back(VideoRequest{path, pixelSize, stamp, cacheName});
                    grabNextVideo();
                },
                Qt::QueuedConnection);
        },
        m_nextPriority++);
}

void MediaThumbnails::grabNextVideo()
{
    if (m_grabbing || m_videoQueue.empty()) {
        return;
    }
    if (!m_grabber) {
        m_grabber = std::make_unique<VideoFrameGrabber>();
    }
    m_grabbing = true;
    const VideoRequest request = m_videoQueue.front();
    m_videoQueue.pop_front();
    qCDebug(lcMedia) << "taking the first frame of" << request.path;
    m_grabber->grab(request.path, [this, request](const QImage& frame, const QString& error) {
        m_grabbing = false;
        if (frame.isNull()) {
            qCDebug(lcMedia) << "no first frame of" << request.path << error;
            finish(request.path, request.pixelSize, request.stamp, {}, false);
        } else {
            ++m_counters.videoFrames;
            const QString folder = m_cacheFolder;
            // Scaling a full-size frame and writing it takes a while: the pool does it.
            m_pool.start(
                [this, request, frame, folder] {
                    const QImage image = coverCrop(frame, request.pixelSize);
                    if (!request.cacheFile.isEmpty()) {
                        writeCacheFile(folder, request.cacheFile, image);
                    }
                    QMetaObject::invokeMethod(
                        this,
                        [this, request, image] {
                            finish(request.path, request.pixelSize, request.stamp, image, false);
                        },
                        Qt::QueuedConnection);
                },
                m_nextPriority++);
        }
        grabNextVideo();
    });
}

void MediaThumbnails::finish(const QString& path, QSize pixelSize, const FileStamp& stamp, const QImage& image,
                             bool fromDisk)
{
    const QString k = key(path, pixelSize);
    if (auto pending = m_pending.constFind(k); pending != m_pending.constEnd() && *pending == stamp) {
        m_pending.erase(pending);
    }
    if (image.isNull()) {
        ++m_counters.failures;
        m_failed.insert(k, stamp);
        m_memory.remove(k);
    } else {
        if (fromDisk) {
            ++m_counters.diskHits;
        } else {
            ++m_counters.decodes;
        }
        m_failed.remove(k);
        store(path, pixelSize, stamp, image);
    }
    Q_EMIT thumbnailReady(path, pixelSize);
}

void MediaThumbnails::store(const QString& path, QSize pixelSize, const FileStamp& stamp, const QImage& image)
{
    m_memory.insert(key(path, pixelSize), new Cached{image, stamp}, std::max<qsizetype>(image.sizeInBytes(), 1));
}

QImage MediaThumbnails::coverCrop(const QImage& image, QSize pixelSize)
{
    if (image.isNull() || pixelSize.isEmpty()) {
        return {};
    }
    if (image.size() == pixelSize) {
        return image;
    }
    const QImage scaled = image.scaled(pixelSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect middle((scaled.width() - pixelSize.width()) / 2, (scaled.height() - pixelSize.height()) / 2,
                       pixelSize.width(), pixelSize.height());
    return scaled.copy(middle);
}

QImage MediaThumbnails::decodeThumbnail(const QString& path, QSize pixelSize)
{
    if (pixelSize.isEmpty()) {
        return {};
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize source = reader.size();
    if (source.isEmpty()) {
        return coverCrop(reader.read(), pixelSize);
    }
    // Scale and clip apply to the picture as stored; the EXIF turn comes after them, so a
    // picture stored on its side is cut to the turned shape. The decoder scales while it decodes
    // (a JPEG at an eighth of its size costs little more than an eighth) and the crop comes after
    // the scaling: a clip before it would make the decoder read the whole picture.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize target = turned ? pixelSize.transposed() : pixelSize;
    const QSize covering = source.scaled(target, Qt::KeepAspectRatioByExpanding);
    reader.setScaledSize(covering);
    reader.setScaledClipRect(QRect((covering.width() - target.width()) / 2, (covering.height() - target.height()) / 2,
                                   target.width(), target.height()));
    QImage image = reader.read();
    if (image.isNull()) {
        qCDebug(lcMedia) << "cannot decode" << path << reader.errorString();
        return {};
    }
    return image.size() == pixelSize ? image : coverCrop(image, pixelSize);
}

const Provider<MediaThumbnails> mediaThumbnailsProvider("mediaThumbnailsProvider", [](ProviderContainer&) {
    return std::make_shared<MediaThumbnails>();
});
