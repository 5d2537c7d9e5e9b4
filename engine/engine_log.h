#pragma once
// Logging category of the copy, archive and transfer engine ("korvane.engine").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)
