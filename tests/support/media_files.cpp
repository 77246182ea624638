/*
 * Builds small picture, video and sound files without outside encoders or sample files. JPEGs go
 * through Qt's image writer, while AVI and WAV are assembled byte by byte from nested RIFF chunks.
 * The inner chunks are built first in memory, because each chunk states its length ahead of its
 * data, and the finished tree is written in one go.
 */
#include "support/media_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QtEndian>

#include <cmath>

namespace testing {

namespace {

// Creates the parent folder first, since QFile does not, and ends the run when the file cannot be
// opened.
void openForWriting(QFile& file)
{
    QDir().mkpath(QFileInfo(file.fileName()).absolutePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("could not write %s", qPrintable(file.fileName()));
    }
}

// Writes little-endian on any host, as RIFF requires.
void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

/// A RIFF chunk: four-character id, little-endian length, the data, padded to an even length.
QByteArray chunk(const char* id, const QByteArray& data)
{
    QByteArray out(id, 4);
    // The length leaves out the eight header bytes and the padding: 3 bytes of data are stored
    // with length 3 but take up 12 bytes.
    put32(out, quint32(data.size()));
    out.append(data);
    if (data.size() % 2 != 0) {
        out.append('\0');
    }
    return out;
}

// The type counts as data, so 10 bytes of content give a LIST of length 14.
QByteArray list(const char* type, const QByteArray& content)
{
    return chunk("LIST", QByteArray(type, 4) + content);
}

} // namespace

QImage filledImage(QSize size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

void writeJpeg(const QString& path, const QImage& image, int exifTransformation)
{
    QFile file(path);
    openForWriting(file);
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(92);
    if (exifTransformation != 0) {
        writer.setTransformation(QImageIOHandler::Transformations(exifTransformation));
    }
    if (!writer.write(image)) {
        qFatal("could not write %s: %s", qPrintable(path), qPrintable(writer.errorString()));
    }
}

void writeMjpegAvi(const QString& path, const QList<QImage>& frames, int framesPerSecond)
{
    if (frames.isEmpty()) {
        qFatal("a video needs at least one frame");
    }
    // The first frame's size goes into the headers for the whole stream, so the frames should all
    // share it.
    const QSize size = frames.first().size();
    QList<QByteArray> jpegs;
    quint32 largest = 0;
    for (const QImage& frame : frames) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        frame.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 90);
        largest = std::max(largest, quint32(bytes.size()));
        jpegs.append(bytes);
    }
    const quint32 count = quint32(frames.size());

    QByteArray avih;
    // Whole microseconds, so 30 frames per second give 33333; the rate must not be zero. The
    // stream header below holds the exact rate as frames per second over a scale of 1.
    put32(avih, quint32(1000000 / framesPerSecond)); // microseconds per frame
    put32(avih, largest * quint32(framesPerSecond)); // max bytes per second
    put32(avih, 0);                                  // padding granularity
    put32(avih, 0x10);                               // flags: has index
    put32(avih, count);                              // total frames
    put32(avih, 0);                                  // initial frames
    put32(avih, 1);                                  // streams
    put32(avih, largest);                            // suggested buffer size
    put32(avih, quint32(size.width()));
    put32(avih, quint32(size.height()));
    for (int i = 0; i < 4; ++i) {
        put32(avih, 0);
    }

    QByteArray strh("vidsMJPG", 8);
    put32(strh, 0); // flags
    put16(strh, 0); // priority
    put16(strh, 0); // language
    put32(strh, 0); // initial frames
    put32(strh, 1); // scale
    put32(strh, quint32(framesPerSecond));
    put32(strh, 0); // start
    put32(strh, count);
    put32(strh, largest);
    put32(strh, quint32(-1)); // quality
    put32(strh, 0);           // sample size
    put16(strh, 0);
    put16(strh, 0);
    put16(strh, quint16(size.width()));
    put16(strh, quint16(size.height()));

    QByteArray strf;
    // The size of this format header, counting this field: 12 bytes up to the height, 4 for planes
    // and depth, 8 for codec and image size, 16 of zeros.
    put32(strf, 40);
    put32(strf, quint32(size.width()));
    put32(strf, quint32(size.height()));
    put16(strf, 1);  // planes
    put16(strf, 24); // bits per pixel
    strf.append("MJPG", 4);
    put32(strf, quint32(size.width() * size.height() * 3));
    for (int i = 0; i < 4; ++i) {
        put32(strf, 0);
    }

    QByteArray movi;
    QByteArray index;
    for (const QByteArray& jpeg : std::as_const(jpegs)) {
        index.append("00dc", 4);
        put32(index, 0x10);                     // key frame
        // Must be taken before the frame is appended. The first frame is at 4; if its JPEG has 101
        // bytes, its chunk takes 8 + 101 + 1 = 110, which puts the second at 114.
        put32(index, quint32(4 + movi.size())); // offset from the "movi" fourcc
        // The JPEG's own length, without chunk header or padding.
        put32(index, quint32(jpeg.size()));
        movi.append(chunk("00dc", jpeg));
    }

    const QByteArray header =
        list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    const QByteArray body = QByteArray("AVI ", 4) + header + list("movi", movi) + chunk("idx1", index);
    QFile file(path);
    openForWriting(file);
    file.write(chunk("RIFF", body));
}

void writeWav(const QString& path, int milliseconds, int frequency)
{
    constexpr int rate = 44100;
    // 500 ms give 22050 samples, or 44100 bytes. The product is an int, so the length must stay
    // within 48695 ms.
    const int samples = rate * milliseconds / 1000;
    QByteArray data;
    data.reserve(samples * 2);
    for (int i = 0; i < samples; ++i) {
        const double value = std::sin(2 * M_PI * frequency * i / rate) * 0.3;
        // The factor 0.3 above keeps peaks near 9830, well inside 16 bits. Going through qint16
        // matters for the negative half of the wave, since converting a negative double straight
        // to an unsigned type is undefined.
        put16(data, quint16(qint16(value * 32767)));
    }
    QByteArray format;
    put16(format, 1); // PCM
    put16(format, 1); // mono
    put32(format, rate);
    // Bytes per second; the next two fields are bytes per sample frame and bits per sample.
    put32(format, rate * 2);
    put16(format, 2);
    put16(format, 16);
    QFile file(path);
    openForWriting(file);
    file.write(chunk("RIFF", QByteArray("WAVE", 4) + chunk("fmt ", format) + chunk("data", data)));
}

} // namespace testing
