/*
 * Defines the function lcFoundation(), which Qt's category logging macros call.
 */
#include "foundation/foundation_log.h"

Q_LOGGING_CATEGORY(lcFoundation, "korvane.foundation")
