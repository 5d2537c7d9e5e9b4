#pragma once
// The task editor's part of the program's settings file: the last folders and log,
// the window placement with the per-mille proportions of its panels, the preconfigured
// file-type lists (sections "Filter0" to "Filter99"), the destination history
// ("BDestination") and the recently opened tasks ("RecentBuTasks"). UI thread only.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "foundation/mem_ini_file.h"
#include "foundation/settings_types.h"

// One preconfigured file-type list.
struct TTypeListSetting {
  QString Name;
  TIncludeMode Mode = TIncludeMode::buExclude;
  QStringList Include;
  QStringList Exclude;
  friend bool operator==(const TTypeListSetting&, const TTypeListSetting&) = default;
};

// The placement of the window.
struct TFormProps {
  TFormPos FormPos{50, 50, 50, 50, 0, 0, 0, 0};
  int CWidth = 0;          // right pane width in per mille of the client width; 0 none
  int SHeight = 0;         // selection panel height in per mille of the main pages' height; 0 none
  int ws = 0;              // window state: 0 normal, 1 minimised, 2 maximised
  bool UseDefault = true;  // no placement stored yet
  friend bool operator==(const TFormProps&, const TFormProps&) = default;
};

// "Set default window position": the four positions back to 50, window state normal.
void SetDefaultPos(TFormProps& form);
// "Set default window size": window state normal, and the design size and panel
// proportions at the next showing (a size saved with UseDefault is not stored).
void SetDefaultSize(TFormProps& form);

struct TEditorSettings {
  // The window's client size as designed (at 96 dpi); smaller stored sizes are raised.
  static constexpr int kDefWidth = 876;
  static constexpr int kDefHeight = 591;
  static constexpr int kMaxTypeLists = 100;
  static constexpr int kMaxRecentTasks = 25;

  QString LastDir;  // written only while it names an existing folder
  QString LastDest;
  QString LastLog;
  int FilterCount = 0;  // number of type lists the file holds, at most 100
  int PixelsPerInch = 96;
  TFormProps UForm;
  QList<TTypeListSetting> TypeLists;
  QStringList Destinations;  // destination history, most recent first
  QStringList RecentTasks;   // recently opened task files, most recent first
  friend bool operator==(const TEditorSettings&, const TEditorSettings&) = default;
};

// Reads the editor's settings into settings, whose values serve as the defaults of
// missing keys (client size, monitor dpi, placement); the placement counts as stored
// (UseDefault false) when the file holds the window's width. Widths below 90 % of kDefWidth
// and heights below kDefHeight read as the design size; a proportion is taken only when
// it is an integer followed by the per-mille sign; FilterCount is cut to 0..100; a type
// list without name is skipped. Never throws.
void LoadEditorSettings(const TMemIniFile& ini, TEditorSettings& settings);
// Writes them: the type-list sections 0 to 99 are erased first, the legacy key
// "DualMonPos" is deleted. Never throws; a value that cannot be written is skipped.
void SaveEditorSettings(TMemIniFile& ini, const TEditorSettings& settings);

// The recently opened tasks alone ("RecentBuTasks"), for a start that changes only them.
QStringList LoadRecentTasks(const TMemIniFile& ini);
void SaveRecentTasks(TMemIniFile& ini, const QStringList& tasks);
// Moves name (or adds it) to the top of the recent tasks, keeping at most
// kMaxRecentTasks; an empty name changes nothing.
void PutOnTopOfRecentTasks(QStringList& tasks, const QString& name);

// The stored form of a proportion ("625‰") and back; nullopt for a text that is not
// an integer (blanks trimmed) followed by the per-mille sign.
QString PerMilleText(int value);
std::optional<int> ParsePerMille(const QString& text);
