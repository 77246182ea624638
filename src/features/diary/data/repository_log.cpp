/*
 * Defines the repository's logging category, whose default threshold is warnings.
 */
#include "features/diary/data/repository_log.h"

Q_LOGGING_CATEGORY(lcRepository, "quenlow.repository", QtWarningMsg)
