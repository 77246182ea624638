/*
 * Defines the category, with messages below warning level off by default.
 */
#include "features/diary/services/diary_ai_log.h"

Q_LOGGING_CATEGORY(lcAi, "quenlow.ai", QtWarningMsg)
