#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QSize>

namespace testing {

/// A colour JPEG as a phone's camera takes it (48 megapixels: 8064 × 6048 by default), made
/// in memory: the top half red, the bottom half blue, so that a test can tell which part it sees.
/// Decoded whole it needs 195 MB, above what the image reader allows for one picture.
inline QByteArray phonePhotoJpeg(QSize size = QSize(8064, 6048))
{
    QByteArray bytes;
    {
        QImage image(size, QImage::Format_RGB888);
        const int half = size.height() / 2;
        for (int y = 0; y < size.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < size.width(); ++x) {
                line[3 * x] = y < half ? 220 : 20;
                line[3 * x + 1] = 30;
                line[3 * x + 2] = y < half ? 20 : 220;
            }
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(40);
        writer.write(image);
    }
    return bytes;
}

} // namespace testing
