#include "app/app.h"
#include "core/state/provider_container.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quenlow"));
    QApplication::setOrganizationName(QStringLiteral("quenlow"));
    QApplication::setApplicationVersion(QStringLiteral(QUENLOW_VERSION));

    // The video player's back end (QtMultimedia over GStreamer) initialises itself on first
    // use within the process; nothing has to be prepared before the first screen.
    ProviderContainer container;
    DiaryApp window(container);
    window.show();
    return QApplication::exec();
}
