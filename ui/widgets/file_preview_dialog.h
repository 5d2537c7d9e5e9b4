#pragma once
// The file preview: what a task's selection rules would take, for one source folder or
// for all of a task, as a list of folders and files from the selection scan
// (task/source_scan.h), with a folder choice and a search. It only shows and searches
// the caller's list, never copies it. Its placement is kept in the settings file named
// by Init (section "Preview"). KvRestore shows the same dialog. Main thread only.
#include <QList>
#include <QString>

#include "task/source_scan.h"
#include "ui/file_preview.h"
#include "ui/widgets/kv_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TElidedLabel;
class TFilePreviewModel;

class TShowFilePreview final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TShowFilePreview(QWidget* parent = nullptr);
  // Writes the placement to the settings file named by Init.
  ~TShowFilePreview() override;

  // Effective once: reads the placement from section "Preview" of iniName (empty: none).
  void Init(const QString& iniName);
  // Readies what the first show needs (styles, layout, the native window) without
  // showing anything, so that a caller can do it while a worker still finds the list.
  void BuildAhead();
  // Sets the dialog up for list (not owned; it must outlive the dialog) without showing
  // it: title, base (the folder), hint (the caller's summary) and options.
  void Prepare(const QString& title, const QString& base, const QString& hint,
               const TPreviewOptions& options, const QList<TSelectionLine>& list);
  // Prepare, then shows the dialog modally until OK or Escape.
  void Execute(const QString& title, const QString& base, const QString& hint,
               const TPreviewOptions& options, const QList<TSelectionLine>& list);

  // Searches from the first visible row (Find) or after the last match (Find next);
  // false after "No more matches found!".
  bool Find(bool next);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FitColumns();
  void ShowDirsChanged();

  TFilePreviewModel* m_model;
  TElidedLabel* m_base;
  QComboBox* m_showDirs;
  QLabel* m_showDirsLabel;
  QTableView* m_view;
  QLabel* m_hint;
  QLineEdit* m_search;
  QPushButton* m_find;
  QPushButton* m_findNext;
  const QList<TSelectionLine>* m_list = nullptr;
  int m_findIndex = -1;
  QString m_iniName;
  bool m_initDone = false;
};
