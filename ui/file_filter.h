#pragma once
// File-dialog filters written as description and mask pairs, all separated by "|"
// ("Task files|*.buj|All files|*"). Pure; any thread.
#include <QString>

// The 1-based number of the first pair whose mask contains text (ignoring case); the
// number of pairs when none does.
int GetFilterIndex(const QString& filter, const QString& text);
