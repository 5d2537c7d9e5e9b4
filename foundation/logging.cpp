/*
 * Defines the Qt logging category lcFoundation for messages to log under.
 */
#include "foundation/logging.h"

Q_LOGGING_CATEGORY(lcFoundation, "korvane.foundation")
