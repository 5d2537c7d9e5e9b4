#pragma once
// The nine pages of the preferences dialog, built empty: each control carries its
// name (objectName), by which the dialog fills and reads it. Main thread.
#include <QString>

class QWidget;

// Index: 0 view, 1 program start, 2 shutdown, 3 copy, 4 security copies, 5 log,
// 6 printer, 7 directories, 8 other.
inline constexpr int kPrefPageCount = 9;
QWidget* BuildPrefsPage(int index, QWidget* parent);
// The page's entry in the list and its caption in the title panel.
QString PrefsPageEntry(int index);
QString PrefsPageCaption(int index);
// The folder rows of the directories page: 0 tasks, 1 log files, 2 temporary files,
// 3 settings file. Their controls are named rbDef<n>, rbSel<n>, edDir<n>, btDir<n>
// and laDirNote<n>.
inline constexpr int kPrefFolderCount = 4;
