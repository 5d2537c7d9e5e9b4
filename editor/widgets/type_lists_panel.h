#pragma once
// The "File types" tool page of the editor: the preconfigured type lists of the editor
// settings, the types of the chosen one, and the commands that make a list from the
// selected source entry ("New", "Update"), give a list to the entry ("Apply"), delete
// one ("Remove"), and load or save one as a type-list file (".but"). UI thread only.
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TEditorSession;
class TExtensionList;
struct TEditorSettings;

class TTypeListsPanel final : public QWidget {
  Q_OBJECT
 public:
  explicit TTypeListsPanel(QWidget* parent = nullptr);

  // The settings hold the lists; both must outlive their use (nullptr: none).
  void SetContext(TEditorSession* session, TEditorSettings* settings);
  // The entry that "New", "Update" and "Apply" work on (nullptr: none).
  void SetEntry(TExtensionList* entry) { m_entry = entry; }
  // Fills the choice of lists and selects the list at index (-1: none).
  void ShowLists(int index);
  int Selected() const;

  QComboBox* Choice() const { return m_choice; }

 Q_SIGNALS:
  // The entry took a list's type choice.
  void Applied();

 private:
  void ShowSelected();
  void NewList();
  void UpdateList();
  void ApplyList();
  void DeleteList();
  void LoadList();
  void SaveList();
  QString TaskFolder() const;

  TEditorSession* m_session = nullptr;
  TEditorSettings* m_settings = nullptr;
  TExtensionList* m_entry = nullptr;
  QComboBox* m_choice;
  QListWidget* m_types;
  QLabel* m_mode;
};
