#pragma once
// The dialog "Take security copies into account on restore": how restore, verify and
// clean-up recognise the security copies that a backup and its synchronisation made
// (the Selection, DirPrefix and FileSuffix of both TSecSettings records), by the rules
// of editor/sec_dialog_rules.h. Main thread.
#include "editor/sec_dialog_rules.h"
#include "ui/widgets/kv_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;

// The fields of one origin of security copies: whether folders and files are taken into
// account, and their prefix and suffix.
struct TCopyControls {
  QComboBox* dirs = nullptr;
  QLineEdit* prefix = nullptr;
  QComboBox* files = nullptr;
  QLineEdit* suffix = nullptr;
};

class TRestBakDialog final : public TKvDialog {
  Q_OBJECT
 public:
  // program: the default prefixes and suffixes (the running program's unless given);
  // not owned, must outlive the dialog.
  explicit TRestBakDialog(QWidget* parent = nullptr, const TKvSecCopySettings* program = nullptr);

  // Shows the records for action, titled title; buTask is the backup task whose
  // settings "Import settings from backup task" offers first (may be empty).
  void Load(TAction action, const QString& title, const TSecSettings& bak, const TSecSettings& sync,
            const QString& buTask);
  TRestBakForm Form() const;
  // Fills the prefix and suffix fields from the backup task file taskFile.
  void ImportFrom(const QString& taskFile);
  // Shows the dialog modally: true on OK, the records changed only then.
  bool Execute(TAction action, const QString& title, TSecSettings& bak, const QString& buTask,
               TSecSettings& sync);

 private:
  void Show(const TRestBakForm& form);
  void ImportClicked();

  const TKvSecCopySettings& m_program;
  QString m_buTask;
  QLabel* m_hint;
  TCopyControls m_bak;
  TCopyControls m_sync;
};

bool ShowRestBakDialog(TAction action, const QString& title, TSecSettings& bakSec,
                       const QString& buTask, TSecSettings& syncSec);
