// Writes the orbital preset icon as a seven-image ICO file, the same way the app writes a
// chosen icon into the Windows build resources.

#include "app/app_icon_image.h"
#include "app/windows_build_identity_service.h"
#include "core/errors/app_exception.h"
#include "core/storage/file_bytes.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (arguments.size() != 2) {
        err << "usage: make_app_ico <output.ico>\n";
        return 2;
    }
    try {
        const QImage icon = appIconImage::renderPresetImage(AppIconPreset::orbital);
        const QByteArray ico = WindowsBuildIdentityService::encodeIco(WindowsBuildIdentityService::iconImages(icon));
        fileBytes::write(arguments.at(1), ico);
    } catch (const AppException& error) {
        err << error.toString() << '\n';
        return 1;
    }
    return 0;
}
