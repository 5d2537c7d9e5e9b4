/*
 * Defines the logging category object that the lcPlatform declarations refer to.
 */
#include "platform/platform_log.h"

Q_LOGGING_CATEGORY(lcPlatform, "korvane.platform")
