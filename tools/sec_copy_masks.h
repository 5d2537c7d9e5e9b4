#pragma once
// The name masks of security copies that verify and clean-up runs build from a task's
// security-copy settings: the file mask of a kind ("*." + each ";"-separated suffix with
// its date placeholders as "?" patterns, or cut before a "#", joined with "|") and its
// folder mask (the prefix as a pattern + "*"). Both are empty unless the kind's
// Selection holds ssFiles or ssDirs and its suffix or prefix is not empty. Pure.
#include <QString>

#include "foundation/settings_types.h"

QString SecFileMask(const TSecSettings& sec);
QString SecDirMask(const TSecSettings& sec);
