#pragma once
// The settings beside the folder tree of kvrestore's directory page for the two source
// kinds that restore a whole tree: "whole directory" (the filter, subfolders, empty
// folders, the security copies with their suffix and day) and "files from schedule"
// (the step-folder and drive masks, the day, the filter). Each shows and edits the
// values of TRestoreControls and offers "Preview". Main thread.
#include <QWidget>

#include "restore-program/restore_controller.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The filter line shared by both panels: its text, "As regular expression" and
// "Settings", which edits the filter in the filter dialog with its history.
class TFilterLine final : public QWidget {
  Q_OBJECT

 public:
  explicit TFilterLine(QWidget* parent = nullptr);
  // The settings file whose section "FileFilter" keeps the filter dialog's history.
  void SetHistoryFile(const QString& iniName) { m_historyFile = iniName; }
  void Load(int filterMode, const QString& filter);
  void Store(TRestoreControls& controls) const;

 Q_SIGNALS:
  // The filter was changed in the dialog (the other page's line shows it too).
  void Changed(int filterMode, const QString& filter);

 private:
  void ShowFilter();

  QLineEdit* m_text;
  QLabel* m_regular;
  int m_mode = 0;
  QString m_filter;
  QString m_historyFile;
};

class TWholeDirPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit TWholeDirPanel(QWidget* parent = nullptr);
  void Load(const TRestoreControls& controls);
  void Store(TRestoreControls& controls) const;
  // Inside a zip archive neither subfolders nor security copies are chosen.
  void ShowFolderOptions(bool shown);
  TFilterLine* FilterLine() const { return m_filter; }

 Q_SIGNALS:
  void PreviewClicked();

 private:
  void ShowBakMode(int mode);

  TFilterLine* m_filter;
  QCheckBox* m_subDirs;
  QCheckBox* m_emptyDirs;
  QGroupBox* m_bakGroup;
  QRadioButton* m_bakModes[3];
  QLineEdit* m_suffix;
  QPushButton* m_defaultSuffix;
  QDateEdit* m_bakDate;
  QPushButton* m_bakToday;
};

class TSchedPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit TSchedPanel(QWidget* parent = nullptr);
  void Load(const TRestoreControls& controls);
  void Store(TRestoreControls& controls) const;
  TFilterLine* FilterLine() const { return m_filter; }

 Q_SIGNALS:
  void PreviewClicked();

 private:
  QLineEdit* m_stepMask;
  QLineEdit* m_driveMask;
  QDateEdit* m_date;
  TFilterLine* m_filter;
};
