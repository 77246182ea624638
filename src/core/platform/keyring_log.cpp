/*
 * Defines the keyring logging category with warnings and above enabled by default.
 */
#include "core/platform/keyring_log.h"

Q_LOGGING_CATEGORY(lcKeyring, "quenlow.keyring", QtWarningMsg)
