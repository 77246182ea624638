/*
 * Defines the logging category, with messages below warning level off by default.
 */
#include "features/diary/presentation/views/home_list_log.h"

Q_LOGGING_CATEGORY(lcHomeList, "quenlow.home", QtWarningMsg)
