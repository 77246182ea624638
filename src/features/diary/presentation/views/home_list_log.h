#pragma once

#include <QLoggingCategory>

/// "quenlow.home" logs the home list: when its first cards reached the screen (on the monotonic
/// clock, so a benchmark can tell how long the start took). No message names an entry's title,
/// text, tags or place. Warnings are on; the rest when asked for:
/// QT_LOGGING_RULES="quenlow.home.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcHomeList)
