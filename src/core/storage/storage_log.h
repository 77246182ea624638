#pragma once

#include <QLoggingCategory>

/// "quenlow.storage" logs the storage worker, media files under the data root and the settings files.
/// No message names a key, a passcode or an entry's title, text, tags or place.
/// Warnings are on; debug output only when asked for: QT_LOGGING_RULES="quenlow.storage.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
