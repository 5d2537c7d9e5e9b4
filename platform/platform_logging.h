#pragma once
// The platform library's logging category ("korvane.platform").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
