#pragma once
// The dialog "Security copies during backups": how the older versions of files that a
// backup replaces are named and where they are kept (TSecSettings BakSec), by the
// rules of editor/sec_dialog_rules.h. Main thread.
#include "editor/sec_dialog_rules.h"
#include "ui/widgets/kv_dialog.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TRangeEdit;

class TSuffixDialog final : public TKvDialog {
  Q_OBJECT
 public:
  // program: the default prefixes and suffixes (the running program's unless given);
  // not owned, must outlive the dialog.
  explicit TSuffixDialog(QWidget* parent = nullptr, const TKvSecCopySettings* program = nullptr);

  // Adjusts bak to the destination (kept also after Cancel) and shows it.
  void Load(TSecSettings& bak, TSecTarget target, bool sepDrives);
  TBakSecForm Form() const;
  // Shows the dialog modally: true on OK, with the fields stored into bak.
  bool Execute(TSecTarget target, bool sepDrives, TSecSettings& bak);

 protected:
  void done(int result) override;

 private:
  void Show(const TBakSecForm& form);
  void ApplyView();
  void LocationClicked(int id);
  void ByDateClicked(bool on);

  const TKvSecCopySettings& m_program;
  TSecTarget m_target = TSecTarget::stLocal;
  bool m_sepDrives = false;
  QLineEdit* m_suffix;
  QList<QAbstractButton*> m_placeholders;
  QButtonGroup* m_locations;
  QCheckBox* m_byDate;
  QCheckBox* m_byDrive;
  QLineEdit* m_prefix;
  QLabel* m_prefixLabel;
  QLabel* m_dirSuffix;
  QGroupBox* m_suffixBox;
  QGroupBox* m_ageBox;
  QGroupBox* m_historyBox;
  TRangeEdit* m_age;
  TRangeEdit* m_maxHist;
  TRangeEdit* m_minHist;
};

// Options: 0 separate files on a local destination, 1 an FTP destination, 2 one zip
// archive; sepDrives: the destination is separated by drives. Over parent, or over the
// main window without one. True on OK.
bool ShowSuffixDialog(int options, bool sepDrives, TSecSettings& bakSec, QWidget* parent = nullptr);
