#pragma once

#include <QLoggingCategory>

/// "quenlow.migration" logs migration packages: export, import and the repair of an interrupted import.
/// No message names a key, a passcode or an entry's title, text, tags or place.
/// Warnings are on; debug output only when asked for: QT_LOGGING_RULES="quenlow.migration.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcMigration)
