#pragma once
// The name masks that recognise security copies in a backup, one rule for restore,
// verify, clean-up and kvrestore. They follow the names the backup gives: a copy of a
// file carries "." + its suffix before the file's extension (a synchronisation suffix
// with a leading "+" after the whole name), with the date placeholders expanded and, in
// a backup history, "#" replaced by the copy's number; a security folder's name begins
// with its prefix. A suffix setting may list several suffixes separated by ";". Pure;
// any thread.
#include <QString>

#include "foundation/settings_types.h"

// Which copies a suffix names: those of a backup or those of a synchronisation.
enum class TSecKind { skBackup, skSync };

// The file mask of the copies made with suffixes: for each ";"-separated part
// "*." + its text + "*", joined with "|". The text of a backup part is the part before
// a "#" when it has one, else the part with its placeholders as "?" patterns; that of a
// synchronisation part is the part without a leading "+", its placeholders as "?"
// patterns. Empty when no part gives a text.
QString SecCopyFileMask(const QString& suffixes, TSecKind kind);
// The part of suffixes whose mask matches the file name; empty when none does.
QString MatchingSecSuffix(const QString& suffixes, const QString& name, TSecKind kind);
// The folder mask of security folders: the prefix with its placeholders as "?"
// patterns + "*"; empty for an empty prefix.
QString SecCopyDirMask(const QString& prefix);

// The masks of the copies that sec.Selection names (ssFiles, ssDirs), as verify and
// clean-up take them; empty for a kind it does not name.
QString SecFileMask(const TSecSettings& sec, TSecKind kind);
QString SecDirMask(const TSecSettings& sec);
