#pragma once

#include <QLoggingCategory>

/// "quenlow.media" logs the making of thumbnails and the players of voice notes and videos.
/// Messages name media files by path only, never an entry's title or text.
/// Warnings are on; debug output only when asked for: QT_LOGGING_RULES="quenlow.media.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
