#pragma once

#include <QLoggingCategory>

/// "quenlow.location" logs location lookups and their reverse-geocoding requests.
/// No message names a key, a passcode or an entry's title, text, tags or place.
/// Warnings are on; debug output only when asked for: QT_LOGGING_RULES="quenlow.location.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcLocation)
