/*
 * Builds and runs three modal dialogs for editing text. Each constructor lays out the widgets;
 * prepare() loads the texts, sizes the window and only then places it. Execute() calls prepare(),
 * waits in exec() and writes to the caller's variables only after an accepted dialog, so Cancel
 * leaves them as they were. The Show functions at the end do this with a dialog that lives for one
 * call.
 */
#include "ui/widgets/text_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/text_fields.h"
#include "ui/dialog_texts.h"
#include "ui/text_dialog_sizes.h"
#include "ui/text_measure.h"

namespace {

// "OK" (Enter) and "Cancel" (Esc) of the three dialogs.
QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* box = new QDialogButtonBox(dialog);
  box->addButton(DialogButton(box, DlgTr("OK"), "OKBtn", true), QDialogButtonBox::AcceptRole);
  box->addButton(DialogButton(box, DlgTr("Cancel"), "CancelBtn", false),
                 QDialogButtonBox::RejectRole);
  // The button roles lead to accept() and reject(), which end exec() with the result that the
  // Execute() methods test.
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

// Makes a plain field with a fixed object name, by which findChild() can reach it. Selecting on
// focus is not part of it: TTextEingabe adds that with an event filter, TInputStringDialog does
// not.
QLineEdit* SelectingEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

// A field that selects its whole text whenever it gets the focus.
class TSelectAllOnFocus final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter runs before the field handles the event, and a mouse press that brought the focus
    // would clear a selection made at once, so selectAll waits for the event loop. With edit as
    // its context the call is dropped if the field is gone by then.
    if (event->type() == QEvent::FocusIn)
      if (auto* edit = qobject_cast<QLineEdit*>(watched))
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    // The event is only watched; the field still has to handle it to get its cursor.
    return false;
  }
};

}  // namespace

TMemoDialog::TMemoDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("MemoDialog"));
  setWindowTitle(DlgTr("Dialog"));
  auto* layout = new QVBoxLayout(this);
  m_desc = new QLabel(this);
  m_desc->setObjectName(QStringLiteral("Descriptor"));
  m_memo = new QPlainTextEdit(this);
  m_memo->setObjectName(QStringLiteral("Memo"));
  // Tab moves on to the buttons, so a tab character cannot be typed into the text.
  m_memo->setTabChangesFocus(true);
  m_desc->setBuddy(m_memo);
  layout->addWidget(m_desc);
  layout->addWidget(m_memo, 1);
  layout->addWidget(OkCancel(this));
  resize(301, 146);
  finishSetup();
}

void TMemoDialog::prepare(const QPoint& pos, const QString& title, const QString& desc,
                          const QString& text, bool commaText) {
  setWindowTitle(title);
  m_desc->setText(desc);
  m_memo->setToolTip(desc);
  m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The memo works with LF alone, and Execute() turns the lines back into the caller's form. As a
  // comma list, "a b",c with its quotes becomes the two lines a b and c.
  m_memo->setPlainText(commaText
                           ? SplitCommaText(text).join(QLatin1Char('\n'))
                           : QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  const QFontMetrics fm(m_memo->font());
  const int widest = MaxLineWidth(m_memo->toPlainText(),
                                  [&](const QString& l) { return fm.horizontalAdvance(l); });
  const QScreen* screen = QGuiApplication::screenAt(pos);
  // screenAt() gives null for a point outside all screens.
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  // The dialog's width less the viewport's is what margins and frame take up, and is added to the
  // widest line: with a dialog of 301, a viewport of 270 and a line of 400, the width asked for is
  // 431. The height stays.
  resize(MemoClientWidth(width(), widest + width() - m_memo->viewport()->width(),
                         screen->availableGeometry().width()),
         height());
  placeAt(pos);
  m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // setPlainText() leaves the cursor at the start; from the end, typing continues the text.
  m_memo->moveCursor(QTextCursor::End);
  m_memo->setFocus();
}

bool TMemoDialog::Execute(const QPoint& pos, const QString& title, const QString& desc,
                          QString& text, bool commaText) {
  prepare(pos, title, desc, text, commaText);
  if (exec() != QDialog::Accepted) return false;
  // Soft-wrapped rows add no LF, so each item is a line the user really ended. Plain text always
  // returns with CR LF, even if it came in with bare LF.
  const QStringList lines = m_memo->toPlainText().split(QLatin1Char('\n'));
  text = commaText ? JoinCommaText(lines) : lines.join(QStringLiteral("\r\n"));
  return true;
}

TInputStringDialog::TInputStringDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("InputStringDialog"));
  auto* layout = new QVBoxLayout(this);
  m_desc = new QLabel(this);
  m_desc->setObjectName(QStringLiteral("Descriptor"));
  m_text = SelectingEdit("TextFeld", this);
  m_desc->setBuddy(m_text);
  layout->addWidget(m_desc);
  layout->addWidget(m_text);
  layout->addWidget(OkCancel(this));
  m_defWidth = 311;
  resize(m_defWidth, sizeHint().height());
  finishSetup();
}

void TInputStringDialog::prepare(const QPoint& pos, const QString& title, const QString& desc,
                                 const QString& text) {
  setWindowTitle(title.isEmpty() ? DlgTr("Edit text") : title);
  m_desc->setText(desc);
  m_text->setToolTip(desc);
  m_text->setText(text);
  // The first value grows with the label: a label 400 wide gives 420, a short one keeps 311. The
  // height is asked for anew because the label has a new text.
  resize(InputClientWidth(std::max(m_defWidth, m_desc->sizeHint().width() + 20),
                          m_text->fontMetrics().horizontalAdvance(text) + 20),
         sizeHint().height());
  placeAt(pos);
  m_text->setFocus();
}

bool TInputStringDialog::Execute(const QPoint& pos, const QString& title, const QString& desc,
                                 QString& text) {
  prepare(pos, title, desc, text);
  if (exec() != QDialog::Accepted) return false;
  text = m_text->text();
  return true;
}

TTextEingabe::TTextEingabe(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("TextEingabe"));
  setWindowTitle(DlgTr("Dialog"));
  auto* layout = new QVBoxLayout(this);
  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("Rahmen"));
  frame->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(frame);
  m_desc1 = new QLabel(frame);
  m_desc1->setObjectName(QStringLiteral("Descriptor1"));
  m_desc2 = new QLabel(frame);
  m_desc2->setObjectName(QStringLiteral("Descriptor2"));
  m_text1 = SelectingEdit("TextFeld1", frame);
  m_text2 = SelectingEdit("Textfeld2", frame);
  // One filter serves both fields, as it gets the watched field with each event; the dialog owns
  // it.
  auto* selectAll = new TSelectAllOnFocus(this);
  m_text1->installEventFilter(selectAll);
  m_text2->installEventFilter(selectAll);
  m_desc1->setBuddy(m_text1);
  m_desc2->setBuddy(m_text2);
  grid->addWidget(m_desc1, 0, 0);
  grid->addWidget(m_text1, 1, 0);
  grid->addWidget(m_desc2, 0, 1);
  grid->addWidget(m_text2, 1, 1);
  layout->addWidget(frame);
  m_switch = new QCheckBox(this);
  m_switch->setObjectName(QStringLiteral("Switch"));
  layout->addWidget(m_switch);
  layout->addWidget(OkCancel(this));
  finishSetup();
}

void TTextEingabe::prepare(const QPoint& pos, const QString& title, const QString& desc1,
                           const QString& desc2, const QString& swDesc, const QString& aText,
                           const QString& bText, TSwitchMode sw) {
  setWindowTitle(title);
  m_switch->setVisible(sw != TSwitchMode::tsNotVis);
  m_switch->setText(swDesc);
  m_switch->setChecked(sw == TSwitchMode::tsOn);
  // An empty desc2 selects the form with one field, here and again in Execute().
  const bool two = !desc2.isEmpty();
  m_desc1->setText(desc1);
  m_text1->setToolTip(desc1);
  m_text1->setText(aText);
  m_desc2->setVisible(two);
  m_text2->setVisible(two);
  m_desc2->setText(desc2);
  m_text2->setToolTip(desc2);
  m_text2->setText(bText);
  // Each field 166 wide with two, one field 351 wide alone: a minimum, for the design.
  m_text1->setMinimumWidth(two ? 166 : 351);
  m_text2->setMinimumWidth(166);
  // Has to follow the changes of visibility and minimum width, which decide the size, and come
  // before placeAt(), so that the final size is the one placed.
  adjustSize();
  placeAt(pos);
  m_text1->setFocus();
}

bool TTextEingabe::Execute(const QPoint& pos, const QString& title, const QString& desc1,
                           const QString& desc2, const QString& swDesc, QString& aText,
                           QString& bText, TSwitchMode& sw) {
  prepare(pos, title, desc1, desc2, swDesc, aText, bText, sw);
  if (exec() != QDialog::Accepted) return false;
  aText = m_text1->text();
  // A hidden field or check box gives no answer: bText keeps its value and sw stays tsNotVis.
  if (!desc2.isEmpty()) bText = m_text2->text();
  if (sw != TSwitchMode::tsNotVis)
    sw = m_switch->isChecked() ? TSwitchMode::tsOn : TSwitchMode::tsOff;
  return true;
}

bool ShowMemoDialog(const QPoint& pos, const QString& title, const QString& desc, QString& text) {
  TMemoDialog dialog;
  return dialog.Execute(pos, title, desc, text, false);
}

bool ShowMemoDialogCommaText(const QPoint& pos, const QString& title, const QString& desc,
                             QString& text) {
  TMemoDialog dialog;
  return dialog.Execute(pos, title, desc, text, true);
}

bool ShowInputStringDialog(const QPoint& pos, const QString& title, const QString& desc,
                           QString& text) {
  TInputStringDialog dialog;
  return dialog.Execute(pos, title, desc, text);
}

bool ShowTextEingabe(const QPoint& pos, const QString& title, const QString& desc, QString& text) {
  TTextEingabe dialog;
  // Execute() needs a variable for the second text, but leaves it alone since desc2 is empty.
  QString unused;
  TSwitchMode sw = TSwitchMode::tsNotVis;
  return dialog.Execute(pos, title, desc, QString(), QString(), text, unused, sw);
}
