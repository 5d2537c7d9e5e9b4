#pragma once
// Names read from the headers of backup files. A single-file backup stores the name
// part of its source; whoever restores by that name must stay inside the destination
// folder, so a stored name that is not one plain path component is refused.
#include <QString>

// The stored name when it is a single component: not empty, not "." or "..", without
// "/", "\" or NUL, and without a drive ("C:"). Anything else gives an empty text,
// which callers treat as "no name stored". Pure and thread-safe.
QString HeaderFileName(const QString& stored);
