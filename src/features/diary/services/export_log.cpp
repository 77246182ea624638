/*
 * Defines the entry export's log category, with debug messages off by default.
 */
#include "features/diary/services/export_log.h"

Q_LOGGING_CATEGORY(lcExport, "quenlow.export", QtWarningMsg)
