/*
 * Gives lcEngine its one definition; the header that users include only declares it.
 */
#include "engine/engine_log.h"

Q_LOGGING_CATEGORY(lcEngine, "korvane.engine")
