/*
 * Defines the database log category with warnings as its default threshold.
 */
#include "features/diary/data/local/database_log.h"

Q_LOGGING_CATEGORY(lcDatabase, "quenlow.db", QtWarningMsg)
