/*
 * Asks QStandardPaths for the user's Documents folder on every call and turns an empty answer into
 * an exception.
 */
#include "core/platform/documents_folder.h"

#include "core/errors/app_exception.h"

#include <QStandardPaths>

const Provider<DocumentsFolder> documentsFolderProvider("documentsFolderProvider", [](ProviderContainer&) {
    return std::make_shared<SystemDocumentsFolder>();
});

QString SystemDocumentsFolder::path() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // QStandardPaths gives an empty string when it cannot determine the location.
    if (folder.isEmpty()) {
        throw AppException(QStringLiteral("Could not find the Documents folder"));
    }
    return folder;
}
