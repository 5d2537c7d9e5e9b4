/*
 * Defines the Qt logging category lcWinSched under the name "korvane.winsched".
 */
#include "winsched/logging.h"

Q_LOGGING_CATEGORY(lcWinSched, "korvane.winsched")
