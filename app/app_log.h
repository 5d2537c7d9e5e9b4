#pragma once
// The logging category of the main program's core ("korvane.app").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)
