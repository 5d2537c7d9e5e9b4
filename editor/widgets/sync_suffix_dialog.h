#pragma once
// The dialog "Security copies during synchronization": how the files and folders that
// a synchronisation would delete are renamed and where they are kept (TSecSettings
// SyncSec), by the rules of editor/sec_dialog_rules.h. Main thread.
#include "editor/sec_dialog_rules.h"
#include "ui/widgets/kv_dialog.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;

class TSyncSuffixDialog final : public TKvDialog {
  Q_OBJECT
 public:
  // program: the default prefixes and suffixes (the running program's unless given);
  // not owned, must outlive the dialog.
  explicit TSyncSuffixDialog(QWidget* parent = nullptr,
                             const TKvSecCopySettings* program = nullptr);

  // Adjusts sync to the destination (kept also after Cancel) and shows it.
  void Load(TSecSettings& sync, bool isFtp, bool sepDrives);
  TSyncSecForm Form() const;
  // Shows the dialog modally: true on OK, with the fields stored into sync.
  bool Execute(bool isFtp, bool sepDrives, TSecSettings& sync);

 private:
  void Show(const TSyncSecForm& form);
  void ApplyView();

  const TKvSecCopySettings& m_program;
  bool m_isFtp = false;
  bool m_sepDrives = false;
  QLineEdit* m_dirPrefix;       // in the group of folders, while copies stay in place
  QLineEdit* m_locationPrefix;  // in the group of locations otherwise; mirrors m_dirPrefix
  QLabel* m_locationPrefixLabel;
  QLabel* m_syncFolder;
  QLineEdit* m_dirSuffix;
  QLineEdit* m_fileSuffix;
  QList<QAbstractButton*> m_dirPlaceholders;
  QList<QAbstractButton*> m_filePlaceholders;
  QButtonGroup* m_locations;
  QCheckBox* m_byDrive;
};

// isFtp: an FTP destination; sepDrives: the destination is separated by drives. Over
// parent, or over the main window without one. True on OK.
bool ShowSyncSuffixDialog(bool isFtp, bool sepDrives, TSecSettings& syncSec,
                          QWidget* parent = nullptr);
