/*
 * Defines the logging category whose threshold lets warnings through by default.
 */
#include "features/diary/services/passcode_log.h"

Q_LOGGING_CATEGORY(lcPasscode, "quenlow.passcode", QtWarningMsg)
