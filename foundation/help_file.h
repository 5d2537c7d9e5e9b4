#pragma once
// The program's help: the help file in the program folder and the pages of its
// topics beside it, opened with the desktop's viewer for their type.
#include <QString>
#include <functional>

// The program folder + the translated help file name ("kve-help.chm" in
// English); the program folder + "kve-help.chm" when the translated file is
// missing.
void GetHelpFileName(QString& Path);

// What the viewer opens for topic ("kv-restore.html#bak"): the topic's page in the
// folder of pages beside the help file (the help file's name without extension, as
// "kve-help/"), as a file address with the topic's anchor; without such a page (or
// topic) the help file at its start page; empty when neither exists.
QString HelpTarget(const QString& helpFile, const QString& topic);

// Opens HelpTarget of the program's help file and Topic with the desktop's viewer.
// When there is nothing to open or no viewer can be started, ErrorMsg is called
// with "Help is not available on this system!"; false then.
bool ShowHelp(const QString& Topic, const std::function<void(const QString&)>& ErrorMsg);
