#pragma once
// The keyboard of the task editor window and its help topics, decided without the
// window: which page, selection page and tool page a key shows and which action it
// then carries out, and which help topic the help menu opens where. UI thread only.
#include <QString>
#include <QStringList>
#include <cstdint>

// What a key does once its pages are shown.
enum class TEditorKeyAction : std::uint8_t {
  None,
  ApplyFolderFilters,  // Ctrl+Shift+A
  ShowAllFiles,        // Ctrl+Shift+B
  EditFolderFilters,   // Ctrl+Shift+D
  FileNameFilter,      // Ctrl+Shift+F
  TypeFilter,          // Ctrl+Shift+Y
  FocusSourceList,     // Ctrl+B
  AddDirectory,        // Ctrl+D: "Select and add directory"
  ShowFileSelection,   // Ctrl+F
  FocusSyncGroup,      // Ctrl+O
  FocusMethodGroup,    // Ctrl+S
  SelectDestination,   // Ctrl+T: the destination folder dialog
  FocusSubdirMode,     // Ctrl+U: "All except tagged"
  ShowTypeList,        // Ctrl+Y
  HelpOverview,        // F2
  UpdateView,          // F5
  MainMenu,            // F10
  ShowHint,            // F11
  NavigationMenu,      // F12
};

// The main pages, selection pages and tool pages in their order; -1 leaves a page as it is.
inline constexpr int kPageDirectories = 0, kPageSettings = 1, kPageOptions = 2;
inline constexpr int kSelSubdirs = 0, kSelFiles = 1, kSelTypes = 2;
inline constexpr int kToolDirs = 0, kToolTypes = 1;

struct TEditorKeyTarget {
  bool Handled = false;  // the key belongs to the window, not to the focused control
  int MainPage = -1;
  int SelectionPage = -1;
  int ToolPage = -1;
  TEditorKeyAction Action = TEditorKeyAction::None;
  friend bool operator==(const TEditorKeyTarget&, const TEditorKeyTarget&) = default;
};

// key is a Qt key code (Qt::Key_A .. Qt::Key_Z, Qt::Key_F1 ..). typesShown: the
// selected entry is a folder entry, so that its "Types" page exists.
TEditorKeyTarget EditorKeyTarget(int key, bool ctrl, bool shift, bool typesShown);

// The help topic of "Data backups": by the main page and, on the directories page with
// a selection tab focused, by that tab; else the destination's topic.
QString EditorHelpTopic(int mainPage, int focusedSelectionTab, bool ftp);

// The folder edit's text for a selection of several folders in the tree.
QString FoldersSelectedText(int count);
// The F11 text of a source-list item by its check mark.
QString EntryCheckHint(bool checked);

// The items of the option list on "Other options", in order (index 0-14).
QStringList OptionListItems();
