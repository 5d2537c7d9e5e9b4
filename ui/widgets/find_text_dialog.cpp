/*
 * Builds the dialog in its constructor and leaves the searching to whoever listens to findNext. A
 * listener can then ask for FindText, Down and Options, which read the widgets directly, so there
 * is no second copy of the state to keep in step. The widgets belong to the dialog or to its group
 * box and are freed with it.
 */
#include "ui/widgets/find_text_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/dialog_texts.h"
#include "ui/widgets/kv_dialog.h"

TFindTextDialog::TFindTextDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FindDialog"));
  setWindowTitle(DlgTr("Find"));
  auto* grid = new QGridLayout(this);
  auto* label = new QLabel(DlgTr("Fi&nd what:"), this);
  m_text = new QLineEdit(this);
  m_text->setObjectName(QStringLiteral("FindText"));
  // The buddy makes the label's Alt+N shortcut move the focus to the edit field.
  label->setBuddy(m_text);
  grid->addWidget(label, 0, 0);
  grid->addWidget(m_text, 0, 1, 1, 2);
  auto* checks = new QVBoxLayout;
  m_wholeWord = new QCheckBox(DlgTr("Match &whole word only"), this);
  m_wholeWord->setObjectName(QStringLiteral("WholeWord"));
  m_matchCase = new QCheckBox(DlgTr("Match &case"), this);
  m_matchCase->setObjectName(QStringLiteral("MatchCase"));
  checks->addWidget(m_wholeWord);
  checks->addWidget(m_matchCase);
  grid->addLayout(checks, 1, 0, 1, 2);
  auto* direction = new QGroupBox(DlgTr("Direction"), this);
  auto* directions = new QHBoxLayout(direction);
  // Both radio buttons have the group box as parent, which makes them exclusive: checking one
  // unchecks the other.
  m_up = new QRadioButton(DlgTr("&Up"), direction);
  m_up->setObjectName(QStringLiteral("DirUp"));
  m_down = new QRadioButton(DlgTr("&Down"), direction);
  m_down->setObjectName(QStringLiteral("DirDown"));
  m_down->setChecked(true);
  directions->addWidget(m_up);
  directions->addWidget(m_down);
  grid->addWidget(direction, 1, 2);
  auto* buttons = new QVBoxLayout;
  QPushButton* find = DialogButton(this, DlgTr("&Find next"), "FindBtn", true);
  connect(find, &QPushButton::clicked, this, &TFindTextDialog::findNext);
  QPushButton* cancel = DialogButton(this, DlgTr("Cancel"), "CancelBtn", false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(find);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  grid->addLayout(buttons, 0, 3, 2, 1);
  // The button is also the connection's context, so the lambda cannot run once the button is gone.
  connect(m_text, &QLineEdit::textChanged, find,
          [find](const QString& t) { find->setEnabled(!t.isEmpty()); });
  // textChanged comes only with a change, so the state for the initially empty field is set by
  // hand.
  find->setEnabled(false);
}

QString TFindTextDialog::FindText() const { return m_text->text(); }

void TFindTextDialog::SetFindText(const QString& text) { m_text->setText(text); }

bool TFindTextDialog::Down() const { return m_down->isChecked(); }

// Checks the wanted button rather than unchecking the other, because Qt ignores unchecking the
// checked button of an exclusive group.
void TFindTextDialog::SetDown(bool down) { (down ? m_down : m_up)->setChecked(true); }

// FindBackward is left out, so a caller that searches upwards has to add it according to Down.
QTextDocument::FindFlags TFindTextDialog::Options() const {
  QTextDocument::FindFlags flags;
  if (m_matchCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
  if (m_wholeWord->isChecked()) flags |= QTextDocument::FindWholeWords;
  return flags;
}
