#pragma once
// The foundation library's logging category ("korvane.foundation").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcFoundation)
