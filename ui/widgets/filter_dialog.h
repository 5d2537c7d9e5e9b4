#pragma once
// The dialog that edits a text filter (foundation/text_filter.h): everything, only the
// names that match, or only those that do not; a list of masks joined by "|" (all of
// them must match when the list begins with "+") or a regular expression. The texts
// entered are kept as a history in a section of the settings file named by
// SetFilterDialogIni.
//
// OK checks the edited filter on a copy and hands it to the caller only when it is
// valid: an invalid mask or expression keeps the dialog open with its message, and
// Cancel leaves the caller's filter exactly as it was. Main thread only.
#include <QPoint>
#include <QString>

#include "ui/widgets/kv_dialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class THistoryCombo;
class TTextFilter;

class TFilterDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TFilterDialog(QWidget* parent = nullptr);
  // Writes the history back when it came from a settings file.
  ~TFilterDialog() override;

  // Reads the history from section of iniName; nothing when either is empty.
  void LoadFromIni(const QString& iniName, const QString& section);
  // Sets the dialog up for filter (not owned; it must outlive the dialog) without
  // showing it: showRegular offers regular expressions, showListBtn the list editor.
  void Prepare(const QPoint& pos, const QString& title, const QString& desc, bool showRegular,
               bool showListBtn, TTextFilter& filter);
  // Prepare, then shows the dialog modally. True on OK; filter is then changed.
  bool Execute(const QPoint& pos, const QString& title, const QString& desc, bool showRegular,
               bool showListBtn, TTextFilter& filter);

  void done(int result) override;

 private:
  void ModeClicked();
  void RegExpClicked();
  void EvalClicked(bool andOperation);
  void EditMasks();
  // Checks the dialog's filter on a copy and hands it over; false after the message.
  bool Commit();
  bool AllChosen() const;

  TTextFilter* m_filter = nullptr;
  QGroupBox* m_group;
  QRadioButton* m_all;
  QRadioButton* m_include;
  QRadioButton* m_exclude;
  QLabel* m_maskLabel;
  THistoryCombo* m_combo;
  QGroupBox* m_eval;
  QRadioButton* m_or;
  QRadioButton* m_and;
  QPushButton* m_editMask;
  QCheckBox* m_regExp;
};

// Where later filter dialogs keep their history (a section of the program's settings
// file, named once the settings are read; empty: no history is kept).
void SetFilterDialogIni(const QString& iniName, const QString& section);
// Runs a filter dialog at pos (DefaultPos: centred over the main window) on filter.
bool ShowFilterDialogAt(const QPoint& pos, const QString& title, const QString& desc,
                        bool showRegular, bool showListBtn, TTextFilter& filter);
bool ShowFilterDialog(const QString& title, const QString& desc, bool showRegular, bool showListBtn,
                      TTextFilter& filter);
