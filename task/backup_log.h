#pragma once
// The logging category of backups ("korvane.backup"): the task model, the run kit
// and the backup run share it.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBackup)
