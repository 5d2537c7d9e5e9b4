#pragma once
// The backup library's logging category ("korvane.backup").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBackup)
