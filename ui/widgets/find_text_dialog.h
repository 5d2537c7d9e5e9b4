#pragma once
// The text viewer's find dialog: the text to find, match case, whole words and the
// direction. Modeless: "Find next" reports through findNext and the dialog stays, so
// that the user searches on; the viewer also sets its text and direction for its jumps.
// UI thread only.
#include <QDialog>
#include <QTextDocument>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class TFindTextDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit TFindTextDialog(QWidget* parent);

  QString FindText() const;
  void SetFindText(const QString& text);
  // True: towards the end of the text.
  bool Down() const;
  void SetDown(bool down);
  // Match case and whole words as flags of a document search (no direction).
  QTextDocument::FindFlags Options() const;

 Q_SIGNALS:
  void findNext();

 private:
  QLineEdit* m_text;
  QCheckBox* m_matchCase;
  QCheckBox* m_wholeWord;
  QRadioButton* m_up;
  QRadioButton* m_down;
};
