/*
 * Supplies the body of lcFoundation(), which the header only declares.
 */
#include "foundation/foundation_logging.h"

Q_LOGGING_CATEGORY(lcFoundation, "korvane.foundation")
