#pragma once
// The dialog of file comparison settings: how a backup decides that a file is copied
// again (the comparison mode, full form only), the tolerance within which two time
// stamps count as equal, and whether a difference of exactly one hour (summer and winter
// time) is ignored. Restore and KvRestore use the short form without the mode.
// OK writes the values back; Cancel leaves them exactly as they were. Main thread only.
#include <QPoint>

#include "ui/widgets/kv_dialog.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;

class TTimeCompareDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TTimeCompareDialog(QWidget* parent = nullptr);

  // Sets the dialog up without showing it. pos with a negative coordinate centres it;
  // otherwise its top-left corner (its bottom-left with bottomPos) goes to pos.
  void Prepare(const QPoint& pos, bool bottomPos, bool isBackup, bool noSzComp, int mode, int diff,
               bool dlSt);
  // The full form. True on OK with mode (0-3), diff and dlSt written back.
  bool Execute(const QPoint& pos, bool bottomPos, bool isBackup, bool noSzComp, int& mode,
               int& diff, bool& dlSt);
  // The short form: tolerance and daylight-saving choice only.
  bool Execute(const QPoint& pos, int& diff, bool& dlSt);

  // The values the controls hold now.
  int Mode() const;
  int Diff() const;
  bool DlSt() const;

 private:
  QGroupBox* m_modeGroup;
  QRadioButton* m_modes[4];
  QSpinBox* m_diff;
  QCheckBox* m_dlSt;
};

bool ShowCompareModeDialog(const QPoint& pos, bool bottomPos, bool isBackup, bool noSzComp,
                           int& mode, int& diff, bool& dlSt);
bool ShowTimeCompareDialog(const QPoint& pos, int& diff, bool& dlSt);
