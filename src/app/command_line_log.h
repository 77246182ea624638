#pragma once

#include <QLoggingCategory>

/// "quenlow.cli" logs the command line: the command run and its exit code.
/// No message names a key, a passcode or an entry's title, text, tags or place.
/// Warnings are on; debug output only when asked for: QT_LOGGING_RULES="quenlow.cli.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcCli)
