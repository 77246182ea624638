#pragma once

#include <QLoggingCategory>

/// "quenlow.snapshots" logs taking, thinning and restoring snapshots of the diary.
/// No message names a key, a passcode or an entry's title, text, tags or place.
/// Warnings are on; debug output only when asked for: QT_LOGGING_RULES="quenlow.snapshots.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcSnapshots)
