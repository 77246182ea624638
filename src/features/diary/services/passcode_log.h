#pragma once

#include <QLoggingCategory>

/// "quenlow.passcode" logs the startup passcode: checks and changes of the stored state.
/// No message names a key, a passcode or an entry's title, text, tags or place.
/// Warnings are on; debug output only when asked for: QT_LOGGING_RULES="quenlow.passcode.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcPasscode)
