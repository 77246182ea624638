#pragma once

#include "core/state/provider_container.h"

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <memory>
#include <optional>

struct DiaryMedia;
class VideoFrameGrabber;

/// Small pictures of photos and videos at the size they are shown, for lists that may hold
/// thousands of entries with gigabytes of photos.
///
/// A photo is decoded at display size (the decoder scales while reading, so a 12 MP JPEG never
/// exists in memory at full size), cover-cropped (the shorter side fills, the aspect is kept) and
/// turned upright by its EXIF orientation, on a small thread pool of its own; never on the UI
/// thread and never on the storage worker. A video's picture is its first frame, taken once
/// with a player that exists only while frames are being taken, then treated like a photo.
///
/// Every thumbnail is kept in memory (least recently used first out, bounded in bytes) and on
/// disk in the per-user cache folder, under a name made from the file's path, the pixel size
/// and the file's modification time and size: a file that changes gets a new thumbnail, and the
/// next start finds the old ones without decoding anything. Cache files are written to a
/// temporary name and renamed, so a crash never leaves half a thumbnail.
///
/// A file that cannot be read is remembered as failed (until it changes), so a list does not
/// try it again at every paint. All calls are made on the UI thread.
class MediaThumbnails final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MediaThumbnails)

public:
    /// How requests were answered, for tests and benchmarks.
    struct Counters {
        int memoryHits = 0;
        int diskHits = 0;
        int decodes = 0;
        int videoFrames = 0;
        int failures = 0;
    };

    static constexpr qint64 defaultMemoryBudget = 24 * 1024 * 1024;
    /// How long a video may take to show its first frame before it counts as unreadable.
    static constexpr int videoFrameTimeoutMs = 15000;

    /// The per-user cache folder's "thumbnails" folder (never under the data root: thumbnails
    /// are not the user's data and must not travel with a migration package).
    static QString defaultCacheFolder();

    /// Keeps disk thumbnails in cacheFolder; an empty folder keeps them in memory only.
    explicit MediaThumbnails(const QString& cacheFolder = defaultCacheFolder(), QObject* parent = nullptr);
    ~MediaThumbnails() override;

    QString cacheFolder() const { return m_cacheFolder; }

    /// The thumbnail of the medium at pixelSize (device pixels), if it is in memory; otherwise
    /// a null image, and the thumbnail is made in the background (thumbnailReady tells when).
    /// Audio has no picture and always gives a null image.
    QImage thumbnail(const DiaryMedia& media, QSize pixelSize);
    /// Whether the medium's file could not be made into a thumbnail at that size (and has not
    /// changed since).
    bool hasFailed(const QString& path, QSize pixelSize) const;

    /// The most bytes of decoded pictures kept in memory.
    void setMemoryBudget(qint64 bytes);
    qint64 memoryBudget() const { return m_memory.maxCost(); }
    /// Forgets what is in memory (not what is on disk, nor the failures).
    void clearMemory();

    Counters counters() const { return m_counters; }

    /// Makes the cover-cropped picture of an image file at pixelSize, as the pool does: scaled
    /// while decoding, turned upright, cropped to the middle. A null image when it cannot be read.
    static QImage decodeThumbnail(const QString& path, QSize pixelSize);
    /// The picture scaled so that it covers pixelSize and cropped to its middle.
    static QImage coverCrop(const QImage& image, QSize pixelSize);

Q_SIGNALS:
    /// A request for the file at pixelSize has finished, made or failed (see hasFailed).
    void thumbnailReady(const QString& path, QSize pixelSize);

private:
    struct FileStamp {
        QDateTime modified;
        qint64 size = -1;

        bool operator==(const FileStamp&) const = default;
    };
    struct Cached {
        QImage image;
        FileStamp stamp;
    };
    struct VideoRequest {
        QString path;
        QSize pixelSize;
        FileStamp stamp;
        QString cacheFile;
    };

    static QString key(const QString& path, QSize pixelSize);
    static std::optional<FileStamp> stampOf(const QString& path);
    QString cacheFileFor(const QString& path, QSize pixelSize, const FileStamp& stamp) const;

    void startImage(const QString& path, QSize pixelSize, const FileStamp& stamp);
    void startVideo(const QString& path, QSize pixelSize, const FileStamp& stamp);
    void grabNextVideo();
    void finishVideoFrame(const QImage& frame);
    void finish(const QString& path, QSize pixelSize, const FileStamp& stamp, const QImage& image, bool fromDisk);
    void store(const QString& path, QSize pixelSize, const FileStamp& stamp, const QImage& image);

    QString m_cacheFolder;
    QThreadPool m_pool;
    /// Later requests run first: after a fast scroll the tiles on screen now matter more than
    /// those scrolled past.
    int m_nextPriority = 0;
    QCache<QString, Cached> m_memory;
    QHash<QString, FileStamp> m_failed;
    QHash<QString, FileStamp> m_pending;
    std::deque<VideoRequest> m_videoQueue;
    /// Made when the first video needs a picture, so that a start without videos sets up no
    /// multimedia at all.
    std::unique_ptr<VideoFrameGrabber> m_grabber;
    bool m_grabbing = false;
    Counters m_counters;
};

extern const Provider<MediaThumbnails> mediaThumbnailsProvider;
