#pragma once

#include <QLoggingCategory>

/// "quenlow.export" logs the export of single entries.
/// No message names a key, a passcode or an entry's title, text, tags or place.
/// Warnings are on; debug output only when asked for: QT_LOGGING_RULES="quenlow.export.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcExport)
