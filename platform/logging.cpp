/*
 * Defines the log category for the platform code's messages.
 */
#include "platform/logging.h"

Q_LOGGING_CATEGORY(lcPlatform, "korvane.platform")
