#pragma once

#include <QImage>
#include <QtGlobal>

class QImageReader;

/// Decoding pictures of any size, from a phone's 48 or 108 megapixels to a screenshot, within a
/// bounded amount of memory.
namespace imageDecoding {

/// The most pixels decoded for a picture shown whole (the photo preview, the icon's crop): at
/// four bytes a pixel 96 MB, within what the image reader allows for one picture (128 MB).
inline constexpr qint64 shownPixels = 24'000'000;

/// The size a picture of sourceSize is decoded at to hold at most maxPixels: the source halved
/// as often as needed (a JPEG decoder scales by halves while it decodes, so the picture never
/// exists at its full size). The source itself when it fits or is not known.
QSize limitedSize(QSize sourceSize, qint64 maxPixels);

/// Reads the reader's picture at limitedSize(). Null when the picture cannot be decoded.
QImage readLimited(QImageReader& reader, qint64 maxPixels);

} // namespace imageDecoding
