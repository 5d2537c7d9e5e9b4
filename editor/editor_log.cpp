/*
 * Defines the category under which failed writes of editor settings are logged.
 */
#include "editor/editor_log.h"

Q_LOGGING_CATEGORY(lcEditor, "korvane.editor")
