#pragma once
// Stored passwords and protected commands of task files. Passwords are protected
// as UTF-8 bytes, so that every character the user typed survives storing.
#include <QString>

// A password in its stored form (64 bytes protected, printable); empty stays empty.
QString ProtectPassword(const QString& password);
// The password of a stored form; empty when it cannot be read back.
QString UnprotectPassword(const QString& stored);
// A command in its stored hexadecimal form; empty stays empty.
QString ProtectCommand(const QString& command);
// The command of a stored hexadecimal form; empty when it cannot be read back.
QString UnprotectCommand(const QString& stored);
