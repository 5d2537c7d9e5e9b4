#pragma once
// The compact summary of a source entry's selection rules, as the editor's source list
// shows it beside each folder and as the run's log writes it under each folder's
// "Filter:" line. Pure apart from the catalogue and the date, time and size texts of
// Qt's default locale (the one of the language in use); any thread.
#include <QString>

#include "task/extension_list.h"

// The summary, built from left to right: the subfolder mark (" [F]" single files,
// " [P]" portable, " [+n]"/" [-n]" marked subfolders, " [+0]" include mode without
// marks), the bracketed time slot, name filter, attribute and size rules ("all" when
// neither time slot nor name filter is set), and the type mark (" [E]" excluded types,
// " [I]" included types). The short form cuts a name filter of 28 characters or more to
// its first 25 and ".."; the long form shows it whole, except that a single-files
// entry's list is cut to 75 characters and "..".
QString TimePeriodText(const TExtensionList& entry, bool shortForm);
