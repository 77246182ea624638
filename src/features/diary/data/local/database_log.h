#pragma once

#include <QLoggingCategory>

/// "quenlow.db" logs the diary database: opening, schema upgrades, failed statements.
/// No message names a key, a passcode or an entry's title, text, tags or place.
/// Warnings are on; debug output only when asked for: QT_LOGGING_RULES="quenlow.db.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)
