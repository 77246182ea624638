/*
 * Defines the log category its header declares, with debug and info off by default.
 */
#include "features/diary/services/migration_log.h"

Q_LOGGING_CATEGORY(lcMigration, "quenlow.migration", QtWarningMsg)
