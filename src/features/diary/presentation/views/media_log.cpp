/*
 * Defines the media logging category, enabled by default from warnings upward.
 */
#include "features/diary/presentation/views/media_log.h"

Q_LOGGING_CATEGORY(lcMedia, "quenlow.media", QtWarningMsg)
