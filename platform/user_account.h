#pragma once
// The account the process runs under and the computer it runs on, as Linux knows
// them. Every call is thread-safe and never fails: a value the system cannot give
// comes back empty (texts) or false (tests).
#include <QString>

// Name of the effective user (the password database, else $USER, else the uid).
QString EffectiveUserName();

// Numeric effective user id as decimal text ("1000"); the per-user key of names
// that must differ between users, such as the single-instance lock.
QString EffectiveUserIdText();

// Home folder of the effective user ($HOME, else the password database), without
// a trailing "/"; empty when neither knows one.
QString UserHomeFolder();

// Host name up to its first ".", as gethostname gives it; empty on failure.
QString ShortHostName();

// True when the process runs with effective user id 0.
bool RunsAsRoot();

// True when the process runs as root or its user belongs to one of the groups that
// may become root on Debian-like systems ("sudo", "wheel", "admin").
bool UserMayAdminister();
