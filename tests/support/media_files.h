#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

namespace testing {

/// Writes the picture as a JPEG (quality 92), creating the folder; fails the test run on error.
/// A transformation other than none is stored as the file's EXIF orientation: the pixels stay as
/// given and a reader that honours the orientation turns them.
void writeJpeg(const QString& path, const QImage& image, int exifTransformation = 0);

/// A picture of the given size filled with one colour.
QImage filledImage(QSize size, const QColor& color);

/// Writes a real video file that GStreamer plays: an AVI holding Motion-JPEG frames, one picture
/// per frame at the given frame rate, without sound. The machine needs no video encoder for it.
void writeMjpegAvi(const QString& path, const QList<QImage>& frames, int framesPerSecond = 10);

/// Writes a real sound file: 16-bit mono PCM WAV of a sine tone at 44.1 kHz.
void writeWav(const QString& path, int milliseconds, int frequency = 440);

} // namespace testing
