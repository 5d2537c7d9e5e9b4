#pragma once
// The user's utility programs, shown after the fixed entries of the utilities menu
// and kept in the settings file's section [Utilities]: "Count", then "App00",
// "App01", ... each "caption|program". Any thread; the list is a plain value.
#include <QString>
#include <vector>

class TMemIniFile;
class TUnicodeIniFile;

struct TAppDesc {
  QString caption;
  QString path;
  friend bool operator==(const TAppDesc&, const TAppDesc&) = default;
};
using TAppList = std::vector<TAppDesc>;

// The stored entries in order; an entry without caption or whose program file does
// not exist is left out and the following ones move up.
TAppList LoadAppList(const TMemIniFile& ini, const QString& section);
// Writes "Count" and each entry; keys of a former, longer list stay unread.
void SaveAppList(TUnicodeIniFile& ini, const QString& section, const TAppList& list);

// The editing steps of the list's dialog. Each returns the entry to select afterwards
// (-1: none); an index outside the list changes nothing and keeps it.
// Removes entry index: the entry now at its place is selected, or the new last one.
int RemoveApp(TAppList& list, int index);
// Swaps entry index with its neighbour above (delta -1) or below (+1); the selection
// follows the entry.
int MoveApp(TAppList& list, int index, int delta);
// The name of the menu item of entry index ("miApp00", ..., "miApp100") and back; -1
// for a name of another item.
QString AppItemName(int index);
int AppIndexOfItem(const QString& name);
