/*
 * Defines the category lcApp that the header declares for logging.
 */
#include "app/app_log.h"

Q_LOGGING_CATEGORY(lcApp, "korvane.app")
