#pragma once
// Shortcuts are desktop entries: ".desktop" files of type Application that
// desktops show as launchers and run at log-in from the autostart folder. A
// shortcut asked for under a ".lnk" name is written to, and read from, the same
// name with ".desktop" instead. A shortcut that runs its program with
// administrator rights starts it through "pkexec".
//
// The arguments are one command-line text as the suite writes them (blanks
// between arguments, double quotes around an argument with blanks, a quote inside
// them doubled: SplitCommandLine of foundation/process_execution.h); they are
// split into single arguments and quoted as desktop entries require, so that no
// character of a file name is taken as anything but a character.
//
// Results are status codes: 0 on success, else the negative status of the
// failing step (0x80070000 | the Windows error code). Nothing throws; any thread.
#include <QString>

// One argument of an Exec key: quoted when it holds a reserved character, with the
// characters that keep a meaning inside quotes escaped, and "%" doubled.
QString QuoteExecArgument(const QString& argument);
// A string value of a desktop entry with line breaks and backslashes escaped.
QString EscapeValue(const QString& value);

// LinkFile with a ".lnk" extension replaced by ".desktop"; other names unchanged.
QString ShortcutFileName(const QString& LinkFile);

// Writes the shortcut: Name = the file's base name, Exec = target and arguments,
// Path = WorkDir, Comment = Description and Icon = IconFile when not empty
// (IconIndex has no counterpart). The file replaces an older one whole and is
// made executable, as desktops want of launchers they trust.
qint32 CreateShortcutEx(const QString& LinkFile, const QString& Target, const QString& IconFile,
                        const QString& Args, const QString& WorkDir, const QString& Description,
                        int IconIndex, bool RunAsAdmin);
// CreateShortcutEx without icon: program files carry none here.
qint32 CreateShortcut(const QString& LinkFile, const QString& Target, const QString& Args,
                      const QString& WorkDir, const QString& Description, bool RunAsAdmin);
// The same with the texts in the other order.
qint32 CreateShortcutArgs(const QString& LinkFile, const QString& Target, const QString& Args,
                          bool RunAsAdmin, const QString& Description, const QString& WorkDir);

// Reads a shortcut. All outputs are cleared first; 2 when the file does not
// exist, a negative status when it cannot be read or is no desktop entry of an
// application; outputs that the file does not give stay empty.
qint32 ReadShortcutEx(const QString& LinkFile, QString& Target, QString& Args, bool& RunAsAdmin,
                      QString& Description, QString& WorkDir);
// True when ReadShortcutEx succeeds.
bool ReadShortcut(const QString& LinkFile, QString& Target, QString& Args, QString& Description,
                  QString& WorkDir);
