// The image file a user picks as the app's icon: any format the installed image plugins read
// (PNG, JPEG, WebP, GIF, BMP, TIFF, ICO, SVG …), told apart by its content. It is decoded,
// cut to its centred square, scaled to the icon's size and encoded as the stored PNG.
#include "app/app_icon_image.h"
#include "core/errors/app_exception.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

QString pickedFile;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzSupport::silenceQtMessages();
    // Some image plugins expect a GUI application; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    pickedFile = QDir(fuzzSupport::scratchFolder()).filePath(QStringLiteral("picked-image"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(pickedFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(pickedFile));
            std::abort();
        }
    }
    try {
        const QImage icon = appIconImage::readNormalizedIcon(pickedFile, QStringLiteral("missing"));
        if (icon.width() != appIconImage::iconSize || icon.height() != appIconImage::iconSize) {
            std::fprintf(stderr, "The icon is %dx%d\n", icon.width(), icon.height());
            std::abort();
        }
        appIconImage::encodePng(icon);
    } catch (const AppException&) {
        // Bytes that are no image this build can read are refused with a message.
    }
    return 0;
}
