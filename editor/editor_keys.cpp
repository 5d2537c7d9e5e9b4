/*
 * Maps a key press in the task editor to the pages it shows and the action that follows, picks the
 * help topic and supplies a few translated texts. EditorKeyTarget sorts by modifiers first and
 * hands Ctrl and Ctrl+Shift combinations to their own tables, keeping the plain function keys
 * itself. A default-built target means the key is not handled and stays with the focused control.
 * The functions keep no state and touch no window, so the result depends on the arguments and the
 * translation alone.
 */
#include "editor/editor_keys.h"

#include <Qt>

#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

using A = TEditorKeyAction;

// Sets Handled in each target it builds, so a table entry cannot forget it; the plain {} returned
// elsewhere leaves Handled false.
TEditorKeyTarget Target(int main, int selection, int tool, A action) {
  return {true, main, selection, tool, action};
}

TEditorKeyTarget CtrlShiftKey(int key, bool typesShown) {
  switch (key) {
    case Qt::Key_A:
      return Target(kPageDirectories, kSelSubdirs, -1, A::ApplyFolderFilters);
    case Qt::Key_B:
      return Target(kPageDirectories, kSelSubdirs, -1, A::ShowAllFiles);
    case Qt::Key_D:
      return Target(kPageDirectories, kSelSubdirs, -1, A::EditFolderFilters);
    case Qt::Key_F:
      return Target(kPageDirectories, kSelFiles, -1, A::FileNameFilter);
    case Qt::Key_Y:
      // An entry of single files has no "Types" page: only the directories page shows.
      if (!typesShown) return Target(kPageDirectories, -1, -1, A::None);
      return Target(kPageDirectories, kSelTypes, kToolTypes, A::TypeFilter);
    default:
      return {};
  }
}

TEditorKeyTarget CtrlKey(int key, bool typesShown) {
  switch (key) {
    case Qt::Key_B:
      return Target(kPageDirectories, kSelSubdirs, -1, A::FocusSourceList);
    case Qt::Key_D:
      return Target(kPageDirectories, kSelSubdirs, kToolDirs, A::AddDirectory);
    case Qt::Key_F:
      return Target(kPageDirectories, kSelFiles, -1, A::ShowFileSelection);
    case Qt::Key_O:
      return Target(kPageOptions, -1, -1, A::FocusSyncGroup);
    case Qt::Key_S:
      return Target(kPageSettings, -1, -1, A::FocusMethodGroup);
    case Qt::Key_T:
      return Target(kPageDirectories, -1, kToolDirs, A::SelectDestination);
    case Qt::Key_U:
      return Target(kPageDirectories, kSelSubdirs, -1, A::FocusSubdirMode);
    case Qt::Key_Y:
      // Unlike Ctrl+Shift+Y, this key changes no page for an entry of single files, yet it counts
      // as handled and so does not reach the focused control.
      if (!typesShown) return {true, -1, -1, -1, A::None};
      return Target(kPageDirectories, kSelTypes, kToolTypes, A::ShowTypeList);
    default:
      return {};
  }
}

}  // namespace

// The test for both modifiers must come first, or Ctrl+Shift+B would be taken for Ctrl+B and focus
// the source list instead of showing all files.
TEditorKeyTarget EditorKeyTarget(int key, bool ctrl, bool shift, bool typesShown) {
  if (ctrl && shift) return CtrlShiftKey(key, typesShown);
  if (ctrl) return CtrlKey(key, typesShown);
  // Function keys count only without modifiers: Shift+F5 is left to the focused control.
  if (shift) return {};
  switch (key) {
    case Qt::Key_F2:
      return Target(-1, -1, -1, A::HelpOverview);
    case Qt::Key_F5:
      return Target(-1, -1, -1, A::UpdateView);
    case Qt::Key_F10:
      return Target(-1, -1, -1, A::MainMenu);
    case Qt::Key_F11:
      return Target(-1, -1, -1, A::ShowHint);
    case Qt::Key_F12:
      return Target(-1, -1, -1, A::NavigationMenu);
    default:
      return {};
  }
}

// The main page decides before the tab, so a tab that still has the focus number of "Types" does
// not matter on the settings page.
QString EditorHelpTopic(int mainPage, int focusedSelectionTab, bool ftp) {
  if (mainPage == kPageSettings) return QStringLiteral("kv-settings.html");
  if (mainPage == kPageOptions) return QStringLiteral("kv-options.html");
  switch (focusedSelectionTab) {
    case kSelFiles:
      return QStringLiteral("kv-selections.html#filesel");
    case kSelTypes:
      return QStringLiteral("kv-selections.html#types");
    case kSelSubdirs:
      return QStringLiteral("kv-selections.html#subdir");
    default:
      break;
  }
  // Reached on the directories page when no known tab has the focus, for example with -1.
  return ftp ? QStringLiteral("kv-task.html#ftp") : QStringLiteral("kv-task.html#budialog");
}

QString FoldersSelectedText(int count) { return SafeFormat(Tr("%u directories selected!"), count); }

QString EntryCheckHint(bool checked) {
  return checked ? Tr("Backup of directory enabled") : Tr("Backup of directory disabled");
}

// The position is the item's identity: "Task security" is index 1, and an insertion shifts the
// index of each later item.
QStringList OptionListItems() {
  return {Tr("Task description"), Tr("Task security"),       Tr("Log file"),
          Tr("Log settings"),     Tr("Filename processing"), Tr("Junction points"),
          Tr("Copy settings"),    Tr("Copy time out"),       Tr("Copy priority"),
          Tr("Transfer speed"),   Tr("Timestamp file"),      Tr("Skip directories"),
          Tr("Scan directories"), Tr("Status display"),      Tr("Removable media")};
}
