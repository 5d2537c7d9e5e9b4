#pragma once
// Logging category of the foundation library ("korvane.foundation").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcFoundation)
