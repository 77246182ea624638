#include "core/imaging/image_decoding.h"

#include <QImageReader>

#include <algorithm>

namespace imageDecoding {

QSize limitedSize(QSize sourceSize, qint64 maxPixels)
{
    if (!sourceSize.isValid() || sourceSize.isEmpty() || maxPixels <= 0) {
        return sourceSize;
    }
    // Halves rounded down: the JPEG reader picks its decoding scale as the largest power of two
    // by which the wanted size still fits into the source.
    QSize size = sourceSize;
    while (qint64(size.width()) * size.height() > maxPixels && (size.width() > 1 || size.height() > 1)) {
        size = QSize(std::max(1, size.width() / 2), std::max(1, size.height() / 2));
    }
    return size;
}

QImage readLimited(QImageReader& reader, qint64 maxPixels)
{
    const QSize source = reader.size();
    const QSize wanted = limitedSize(source, maxPixels);
    if (wanted != source) {
        reader.setScaledSize(wanted);
    }
    return reader.read();
}

} // namespace imageDecoding
