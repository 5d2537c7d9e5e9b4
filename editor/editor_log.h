#pragma once
// The logging category of the task editor's logic.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEditor)
