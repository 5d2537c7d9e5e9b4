#pragma once
// The program's help: the help file in the program folder, opened with the
// desktop's viewer for its type.
#include <QString>
#include <functional>

// The program folder + the translated help file name ("kve-help.chm" in
// English); the program folder + "kve-help.chm" when the translated file is
// missing.
void GetHelpFileName(QString& Path);

// Opens the help file with the desktop's viewer. A viewer started from outside
// opens the file at its start page, so Topic only tells the log what was asked
// for. When the file is missing or no viewer can be started, ErrorMsg is called
// with "Help is not available on this system!"; false then.
bool ShowHelp(const QString& Topic, const std::function<void(const QString&)>& ErrorMsg);
