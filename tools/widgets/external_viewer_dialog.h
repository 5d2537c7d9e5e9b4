#pragma once
// The choice of the programs the confirmation list starts (TExternalViewerDialog): the
// external viewer (empty: the desktop's default application for the file), the
// compare program and its command-line options. Main thread.
#include <QString>

#include "ui/widgets/kv_dialog.h"

class QLineEdit;

class TExternalViewerDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TExternalViewerDialog(QWidget* parent = nullptr);

  // Fills the fields without showing the dialog (Execute and the gallery).
  void Prepare(const QString& viewProg, const QString& compProg, const QString& compOpt);
  // Shows the dialog modally; on OK writes the three texts back and returns true.
  bool Execute(QString& viewProg, QString& compProg, QString& compOpt);

 private:
  // A file dialog titled title for the program of edit, starting in its folder.
  void Browse(QLineEdit* edit, const QString& title);

  QLineEdit* m_viewer;
  QLineEdit* m_compare;
  QLineEdit* m_options;
};

// Runs TExternalViewerDialog on the three settings; true on OK.
bool ShowExternalViewerDialog(QString& viewProg, QString& compProg, QString& compOpt);
