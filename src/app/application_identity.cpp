/*
 * Hands the app's names, version and desktop entry id to Qt's global application settings; the id
 * and the version come from macros set at build time.
 */
#include "app/application_identity.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace applicationIdentity {

QString appId()
{
    return QStringLiteral(QUENLOW_APP_ID);
}

void describe()
{
    QCoreApplication::setApplicationName(QStringLiteral("quenlow"));
    QCoreApplication::setOrganizationName(QStringLiteral("quenlow"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUENLOW_VERSION));
}

void describeDesktopApp()
{
    describe();
    QGuiApplication::setDesktopFileName(appId());
}

} // namespace applicationIdentity
