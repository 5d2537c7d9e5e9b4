#pragma once
// Three small modal dialogs that edit one piece of text: a multi-line text (plain, or a
// comma list shown one item a line), one line, and one or two lines with an optional
// check box. The text changes only on OK. Main thread only.
#include <QString>

#include "ui/widgets/kv_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TMemoDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TMemoDialog(QWidget* parent = nullptr);
  void prepare(const QPoint& pos, const QString& title, const QString& desc, const QString& text,
               bool commaText);
  // True on OK, with text set from the lines (joined as a comma list, or by CR LF).
  bool Execute(const QPoint& pos, const QString& title, const QString& desc, QString& text,
               bool commaText);

 private:
  QLabel* m_desc;
  QPlainTextEdit* m_memo;
};

class TInputStringDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TInputStringDialog(QWidget* parent = nullptr);
  // An empty title keeps the caption "Edit text".
  void prepare(const QPoint& pos, const QString& title, const QString& desc, const QString& text);
  bool Execute(const QPoint& pos, const QString& title, const QString& desc, QString& text);

 private:
  QLabel* m_desc;
  QLineEdit* m_text;
  int m_defWidth = 0;
};

// Whether the check box of the two-field dialog is shown, and ticked.
enum class TSwitchMode { tsNotVis = 0, tsOff = 1, tsOn = 2 };

class TTextEingabe final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TTextEingabe(QWidget* parent = nullptr);
  // desc2 empty: one field, as wide as the frame allows.
  void prepare(const QPoint& pos, const QString& title, const QString& desc1, const QString& desc2,
               const QString& swDesc, const QString& aText, const QString& bText, TSwitchMode sw);
  bool Execute(const QPoint& pos, const QString& title, const QString& desc1, const QString& desc2,
               const QString& swDesc, QString& aText, QString& bText, TSwitchMode& sw);

 private:
  QLabel* m_desc1;
  QLabel* m_desc2;
  QLineEdit* m_text1;
  QLineEdit* m_text2;
  QCheckBox* m_switch;
};

bool ShowMemoDialog(const QPoint& pos, const QString& title, const QString& desc, QString& text);
bool ShowMemoDialogCommaText(const QPoint& pos, const QString& title, const QString& desc,
                             QString& text);
bool ShowInputStringDialog(const QPoint& pos, const QString& title, const QString& desc,
                           QString& text);
// One field, no check box.
bool ShowTextEingabe(const QPoint& pos, const QString& title, const QString& desc, QString& text);
