/*
 * Gives the quenlow.cli log category its definition, with warnings as the default threshold.
 */
#include "app/command_line_log.h"

Q_LOGGING_CATEGORY(lcCli, "quenlow.cli", QtWarningMsg)
