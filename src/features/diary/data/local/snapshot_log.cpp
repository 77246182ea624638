/*
 * Defines the snapshots log category, with debug and info messages off by default.
 */
#include "features/diary/data/local/snapshot_log.h"

Q_LOGGING_CATEGORY(lcSnapshots, "quenlow.snapshots", QtWarningMsg)
