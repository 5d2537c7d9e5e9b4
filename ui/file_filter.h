#pragma once
// File-dialog filters written as description and mask pairs, all separated by "|"
// ("Task files|*.buj|All files|*"). Pure; any thread.
#include <QString>
#include <QStringList>

// The 1-based number of the first pair whose mask contains text (ignoring case); the
// number of pairs when none does.
int GetFilterIndex(const QString& filter, const QString& text);

// The name filters of a file dialog for a text of display names and masks ("Task
// files|*.buj|All files|*.*|"): one "name (patterns)" per complete pair, in order, where
// the patterns are the pair's ";"-separated masks, each matching without regard to case
// ("*.buj" becomes "*.[bB][uU][jJ]"), and "*.*" matches every name as "*" does. A pair
// without a mask and a name left without its mask are skipped.
QStringList FileTypeFilters(const QString& text);
