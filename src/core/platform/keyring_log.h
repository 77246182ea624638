#pragma once

#include <QLoggingCategory>

/// "quenlow.keyring" logs where the master key of the data protection is found or kept.
/// No message names a key, a passcode or an entry's title, text, tags or place.
/// Warnings are on; debug output only when asked for: QT_LOGGING_RULES="quenlow.keyring.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcKeyring)
