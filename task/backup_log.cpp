/*
 * Defines the one category object that the header declares for all its users.
 */
#include "task/backup_log.h"

Q_LOGGING_CATEGORY(lcBackup, "korvane.backup")
