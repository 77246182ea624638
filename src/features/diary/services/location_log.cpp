/*
 * Defines the location lookup's log category, with debug messages off by default.
 */
#include "features/diary/services/location_log.h"

Q_LOGGING_CATEGORY(lcLocation, "quenlow.location", QtWarningMsg)
