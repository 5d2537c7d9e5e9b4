#pragma once
// The preconfigured file-type lists of the editor's "File types" page: taking a list
// from a source entry, applying one to an entry, finding one by name, the selection
// after a deletion, and the type-list files (".but") that carry one list between
// users. Pure functions and file reads and writes; UI thread only.
#include <QList>
#include <QString>

#include "editor/editor_settings.h"
#include "task/extension_list.h"

// The list under the name with the entry's type choice: its include mode and the names
// of its active side.
TTypeListSetting TypeListFromEntry(const QString& name, const TExtensionList& entry);
// The entry takes the list's type choice with zeroed counters and is to be rescanned;
// its file-name filter is switched off.
void ApplyTypeList(const TTypeListSetting& list, TExtensionList& entry);
// The types a list shows: those of its active side.
const QStringList& ActiveTypes(const TTypeListSetting& list);
// Position of the list with the name (case ignored), or -1.
int FindTypeList(const QList<TTypeListSetting>& lists, const QString& name);
// The selection after the list at deleted was removed from count lists: the one before
// it, none (-1) after the first, the new last one after the last.
int SelectionAfterDelete(int count, int deleted);

// A type-list file as read: the list's name, its mode when the file gives one, and the
// types of both sides.
struct TTypeListFile {
  QString Name;
  bool HasMode = false;
  TIncludeMode Mode = TIncludeMode::buExclude;
  QStringList Include;
  QStringList Exclude;
};
// Reads a type-list file. False with error set when the file cannot be read or holds no
// section "Filter" (it is no type list).
bool ReadTypeListFile(const QString& fileName, TTypeListFile& file, QString& error);
// Merges a file read into a list: the mode the file gives (else the list's own) and
// the file's types of that side; the list's other side stays.
void MergeTypeListFile(const TTypeListFile& file, TTypeListSetting& list);
// Writes the list as a type-list file that replaces any old one: its name, mode and the
// types of its active side. False with the error's message when it cannot be written.
bool WriteTypeListFile(const QString& fileName, const TTypeListSetting& list, QString& error);
