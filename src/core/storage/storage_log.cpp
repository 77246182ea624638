/*
 * Defines the storage log category, with warnings as its default level.
 */
#include "core/storage/storage_log.h"

Q_LOGGING_CATEGORY(lcStorage, "quenlow.storage", QtWarningMsg)
