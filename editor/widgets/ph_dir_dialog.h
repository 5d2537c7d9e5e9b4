#pragma once
// A source folder of a backup task edited as text: a hint line (the caller's caption,
// hidden when there is none), the folder text, a button that inserts a path
// placeholder over the selection and one that browses for a folder (which replaces
// the whole text). OK takes the text as it stands, whether the folder exists or not.
// Main thread.
#include "ui/widgets/kv_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TPhDirDialog final : public TKvDialog {
  Q_OBJECT
 public:
  // documents: where the folder browser starts when the text names no existing folder.
  explicit TPhDirDialog(const QString& documents, QWidget* parent = nullptr);
  void Prepare(const QString& caption, const QString& dir);
  QString Dir() const;
  // Shows the dialog at pos: true on OK with the text in dir, false with dir unchanged.
  bool Execute(const QPoint& pos, const QString& caption, QString& dir);

 private:
  void InsertPlaceholder();
  void BrowseFolder();

  QString m_documents;
  QLabel* m_hint;
  QLineEdit* m_dir;
  QPushButton* m_placeholder;
  QPushButton* m_browse;
};

// The folder dialog at pos (centred when a coordinate is negative), starting with dir:
// true with the new text in dir on OK.
bool ShowPhDirDialog(const QPoint& pos, const QString& caption, QString& dir,
                     const QString& documents, QWidget* parent = nullptr);
