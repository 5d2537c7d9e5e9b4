#pragma once
// Logging category of the platform layer ("korvane.platform").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
