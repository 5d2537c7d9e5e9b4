#pragma once
// The bottom panel of kvrestore's window, shared by its directory and zip pages: where
// the files go ("Restore to:" with its history and a folder button), when an existing
// file is overwritten (always, never, only when older, with a button for the
// timestamp comparison), and the check boxes for write-protected files, the archive
// bit and the creation time. It shows and edits the values of TRestoreControls; the
// controller reads them back with Store before a restore. UI thread.
#include <QWidget>

#include "restore-program/restore_controller.h"

class QAbstractButton;
class QCheckBox;
class QRadioButton;
class THistoryCombo;

class TRestoreOptionsPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit TRestoreOptionsPanel(QWidget* parent = nullptr);

  // Shows the destination, overwrite mode and check boxes of controls; an overwrite
  // mode outside the three gives "Never".
  void Load(const TRestoreControls& controls);
  // Writes what the panel shows into controls (its other values stay). The creation
  // time is written only while its box is shown: a hidden box keeps the value.
  void Store(TRestoreControls& controls) const;
  // The creation-time box is shown only in directory mode while unpacking is offered.
  void ShowCreationTime(bool shown);

  THistoryCombo* TargetBox() const { return m_target; }

 Q_SIGNALS:
  // The folder button was pressed: the window asks for a folder and sets the box.
  void SelectTargetClicked();
  // The button beside "Only older": the window opens the timestamp settings.
  void TimeSettingsClicked();

 private:
  THistoryCombo* m_target;
  QRadioButton* m_overwriteAll;
  QRadioButton* m_overwriteNone;
  QRadioButton* m_overwriteOlder;
  QAbstractButton* m_timeSettings;
  QCheckBox* m_protected;
  QCheckBox* m_resetArchive;
  QCheckBox* m_creationTime;
  bool m_creationTimeShown = true;
};
