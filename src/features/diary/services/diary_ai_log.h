#pragma once

#include <QLoggingCategory>

/// "quenlow.ai" logs the requests of the AI analysis.
/// No message names a key, a passcode or an entry's title, text, tags or place.
/// Warnings are on; debug output only when asked for: QT_LOGGING_RULES="quenlow.ai.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcAi)
