#pragma once
// "Korvane update": the offer of a newer version, with the choice of deleting earlier
// downloads and of the hash the download is verified with. It stays on top; an offer
// that nobody asked for closes itself after 10 s as "Later". Main thread.
#include "ui/widgets/kv_dialog.h"

class QCheckBox;
class QRadioButton;
class QTimer;

class TUpdateDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TUpdateDialog(QWidget* parent = nullptr);

  // 6 "Yes" (download), 7 "No" (shown with showNeg: skip this version), 2 "Later".
  // clean and checkHash are written back on "Yes" only. A hash check of "none" is
  // shown as SHA-256: downloads are always verified.
  int Execute(const QString& version, bool showNeg, bool autoClose, bool& clean, int& checkHash);
  // What Execute shows before it waits.
  void Prepare(const QString& version, bool showNeg, bool clean, int checkHash);

 private:
  QCheckBox* m_clean;
  QRadioButton* m_md5;
  QRadioButton* m_sha256;
  QTimer* m_timer;
};

int ShowUpdateDialog(const QString& version, bool showNeg, bool autoClose, bool& clean,
                     int& checkHash);
// Brings the shown update dialog to the front; nothing when none is shown.
void UpdateDialogToFront();
