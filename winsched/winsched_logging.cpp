/*
 * Defines the lcWinSched logging category once; a second definition would break linking.
 */
#include "winsched/winsched_logging.h"

Q_LOGGING_CATEGORY(lcWinSched, "korvane.winsched")
