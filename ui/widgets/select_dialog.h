#pragma once
// The button-choice dialog: a question with any number of answer buttons, a cancel
// button at the bottom right and an optional check box. Main thread only.
#include <QPoint>
#include <QString>
#include <QStringList>

#include "ui/widgets/kv_dialog.h"
#include "ui/widgets/message_box.h"

class QCheckBox;
class QLabel;
class QPushButton;

class TSelectDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TSelectDialog(QWidget* parent = nullptr);

  // Sets the dialog up without showing it. buttonWidth 0: the design width; buttons
  // grow to their captions. cancelCaption empty: "Cancel".
  void prepare(const QPoint& pos, const QString& title, const QString& caption, TMsgDlgType type,
               bool bold, const QStringList& answers, const QString& option, int buttonWidth,
               int preSelection, const QString& cancelCaption);
  // The index of the answer pressed, plus 256 when the check box was ticked; -1 for
  // the cancel button, Esc and the close box.
  int Execute(const QPoint& pos, const QString& title, const QString& caption, TMsgDlgType type,
              bool bold, const QStringList& answers, const QString& option, int buttonWidth,
              int preSelection, const QString& cancelCaption);

 private:
  int result() const;

  QLabel* m_icon;
  QLabel* m_caption;
  QCheckBox* m_option;
  QList<QPushButton*> m_buttons;
  int m_selection = -1;
};

int ShowSelectDialogAt(const QPoint& pos, const QString& title, const QString& caption,
                       TMsgDlgType type, bool bold, const QStringList& answers,
                       const QString& option, int buttonWidth, int preSelection,
                       const QString& cancelCaption);
int ShowSelectDialog(const QString& title, const QString& caption, TMsgDlgType type, bool bold,
                     const QStringList& answers, const QString& option, int buttonWidth,
                     int preSelection, const QString& cancelCaption);
