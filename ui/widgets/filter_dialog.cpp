/*
 * Runs a modal dialog over a caller's TTextFilter. Prepare copies the filter into the controls,
 * the click handlers keep mode, expression kind and text consistent with each other, and done
 * sends an OK through Commit, which writes back to the filter. AND has no field of its own: it is
 * the leading "+" of the text, and the AND/OR buttons mirror it. The settings file and section for
 * the history are shared by the dialogs that ShowFilterDialogAt opens, so they have to be set
 * before it is called.
 */
#include "ui/widgets/filter_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/text_filter.h"
#include "ui/dialog_texts.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/select_from_list_dialog.h"

namespace {

// Read by ShowFilterDialogAt alone; a TFilterDialog made directly has no stored history until its
// LoadFromIni is called.
QString g_iniName;
QString g_section;

// As the first character of the text it asks for all masks to match: "+a*|*b" is AND, "a*|*b" is
// OR.
const QString kAnd = QStringLiteral("+");

}  // namespace

TFilterDialog::TFilterDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("FilterDialog"));
  setWindowTitle(DlgTr("Text filter dialog"));
  auto* layout = new QVBoxLayout(this);
  m_group = new QGroupBox(this);
  m_group->setObjectName(QStringLiteral("gbFilter"));
  auto* grid = new QGridLayout(m_group);
  m_all = new QRadioButton(DlgTr("All"), m_group);
  m_all->setObjectName(QStringLiteral("NoMaskBtn"));
  m_all->setChecked(true);
  m_include = new QRadioButton(DlgTr("All matching"), m_group);
  m_include->setObjectName(QStringLiteral("IncMaskBtn"));
  m_exclude = new QRadioButton(DlgTr("All not matching"), m_group);
  m_exclude->setObjectName(QStringLiteral("ExcMaskBtn"));
  // The three modes are one choice of their own: the AND/OR choice lies inside the same
  // box, and without a group of their own the arrow keys would wander into it and Space
  // could clear the mode chosen.
  auto* modeGroup = new QButtonGroup(this);
  auto* modes = new QHBoxLayout;
  for (QRadioButton* b : {m_all, m_include, m_exclude}) {
    modeGroup->addButton(b);
    modes->addWidget(b);
    // The clicked signal comes from the user or click(), not from setChecked, so code that checks
    // a mode must call ModeClicked itself, as Prepare does.
    connect(b, &QRadioButton::clicked, this, &TFilterDialog::ModeClicked);
  }
  grid->addLayout(modes, 0, 0, 1, 2);
  m_maskLabel = new QLabel(DlgTr("Filter expressions:"), m_group);
  m_maskLabel->setObjectName(QStringLiteral("lbMask"));
  grid->addWidget(m_maskLabel, 1, 0, 1, 2);
  m_combo = new THistoryCombo(m_group);
  m_combo->setObjectName(QStringLiteral("cbFilter"));
  m_combo->setToolTip(DlgTr("Filter expressions:"));
  m_combo->setMaxVisibleItems(15);
  m_maskLabel->setBuddy(m_combo);
  grid->addWidget(m_combo, 2, 0, 1, 2);
  m_eval = new QGroupBox(DlgTr("Evaluate multiple expressions by"), m_group);
  m_eval->setObjectName(QStringLiteral("rgEval"));
  auto* evals = new QHBoxLayout(m_eval);
  m_or = new QRadioButton(DlgTr("OR operation"), m_eval);
  m_or->setChecked(true);
  m_and = new QRadioButton(DlgTr("AND operation"), m_eval);
  // Keeps this pair exclusive among themselves, apart from the three modes.
  auto* evalGroup = new QButtonGroup(this);
  for (QRadioButton* b : {m_or, m_and}) {
    evalGroup->addButton(b);
    evals->addWidget(b);
  }
  connect(m_or, &QRadioButton::clicked, this, [this] { EvalClicked(false); });
  connect(m_and, &QRadioButton::clicked, this, [this] { EvalClicked(true); });
  grid->addWidget(m_eval, 3, 0);
  m_editMask = DialogButton(m_group, DlgTr("Edit expressions"), "btnEditMask", false);
  connect(m_editMask, &QPushButton::clicked, this, &TFilterDialog::EditMasks);
  grid->addWidget(m_editMask, 3, 1, Qt::AlignBottom);
  layout->addWidget(m_group);
  auto* bottom = new QHBoxLayout;
  m_regExp = new QCheckBox(DlgTr("Use regular expressions"), this);
  m_regExp->setObjectName(QStringLiteral("RegExpCB"));
  connect(m_regExp, &QCheckBox::clicked, this, &TFilterDialog::RegExpClicked);
  bottom->addWidget(m_regExp);
  bottom->addStretch(1);
  bottom->addWidget(ResultButton(this, DlgTr("OK"), "OKBtn", true, QDialog::Accepted));
  bottom->addWidget(ResultButton(this, DlgTr("Cancel"), "CancelBtn", false, QDialog::Rejected));
  layout->addLayout(bottom);
  // Choosing a history entry follows its AND or OR.
  connect(m_combo, &QComboBox::textActivated, this, [this](const QString& text) {
    (text.startsWith(kAnd) ? m_and : m_or)->setChecked(true);
  });
  finishSetup();
}

TFilterDialog::~TFilterDialog() = default;  // the history combo writes the history back

void TFilterDialog::LoadFromIni(const QString& iniName, const QString& section) {
  if (iniName.isEmpty() || section.isEmpty()) return;
  m_combo->EraseSection = true;
  m_combo->LoadFromIni(iniName, section);
}

// The order matters: text and check box are filled first, then RegExpClicked and ModeClicked
// adjust them, as setChecked does not trigger these handlers. ModeClicked has the last word on the
// text, so a filter "*.txt" that is switched off opens with "*" in a disabled box, while the
// filter itself still holds "*.txt".
void TFilterDialog::Prepare(const QPoint& pos, const QString& title, const QString& desc,
                            bool showRegular, bool showListBtn, TTextFilter& filter) {
  m_filter = &filter;
  setWindowTitle(title);
  m_group->setTitle(desc);
  m_regExp->setVisible(showRegular);
  m_editMask->setVisible(showListBtn);
  (filter.Filter().startsWith(kAnd) ? m_and : m_or)->setChecked(true);
  // The text at opening joins the history even if the dialog is then cancelled.
  m_combo->AddItem(filter.Filter());
  m_combo->setEditText(filter.Filter());
  m_regExp->setChecked(filter.Regular());
  RegExpClicked();
  QRadioButton* mode = filter.Mode() == TFilterMode::fmInclude   ? m_include
                       : filter.Mode() == TFilterMode::fmExclude ? m_exclude
                                                                 : m_all;
  mode->setChecked(true);
  ModeClicked();
  // Sized after the handlers have shown or hidden controls, and before placing, so that the
  // position is worked out for the final size.
  adjustSize();
  placeAt(pos);
}

bool TFilterDialog::Execute(const QPoint& pos, const QString& title, const QString& desc,
                            bool showRegular, bool showListBtn, TTextFilter& filter) {
  Prepare(pos, title, desc, showRegular, showListBtn, filter);
  return exec() == QDialog::Accepted;
}

bool TFilterDialog::AllChosen() const { return m_all->isChecked(); }

// Brings the controls in line with the chosen mode. "All" needs no expression, so it clears the
// regular expression box and shows "*"; that text is display only, because Commit does not store
// it in this mode.
void TFilterDialog::ModeClicked() {
  const bool filtering = !AllChosen();
  m_regExp->setEnabled(filtering);
  if (!filtering) m_regExp->setChecked(false);
  m_editMask->setEnabled(!m_regExp->isChecked());
  m_combo->setEnabled(filtering);
  if (!filtering) m_combo->setEditText(QStringLiteral("*"));
  m_maskLabel->setEnabled(filtering);
  // Prepare also runs this before the dialog is shown, when the focus should not be moved.
  if (isVisible() && filtering) m_combo->setFocus();
}

// Regular expressions have neither a mask list nor AND/OR, so both controls go. The
// match-everything text is translated between the two notations, "*" to "." and back; other text
// is left as typed, so "*.txt" stays "*.txt" and is checked as an expression on OK.
void TFilterDialog::RegExpClicked() {
  const bool regular = m_regExp->isChecked();
  m_editMask->setEnabled(!regular);
  m_eval->setVisible(!regular);
  const QString text = m_combo->currentText();
  if (regular && text.compare(QStringLiteral("*"), Qt::CaseInsensitive) == 0)
    m_combo->setEditText(QStringLiteral("."));
  else if (!regular && text == QStringLiteral("."))
    m_combo->setEditText(QStringLiteral("*"));
}

// Adds or strips one "+" and keeps the rest. Testing for it first makes a repeated click harmless:
// "+a*" with AND chosen again stays "+a*".
void TFilterDialog::EvalClicked(bool andOperation) {
  const QString text = m_combo->currentText();
  if (andOperation && !text.startsWith(kAnd))
    m_combo->setEditText(kAnd + text);
  else if (!andOperation && text.startsWith(kAnd))
    m_combo->setEditText(text.mid(1));
}

// Lets the user edit the masks as list entries and puts the text together again. "+a*|B*" is
// listed as "a*" and "B*"; swapped, they come back as "+B*|a*" when AND is checked. The "+" is
// taken off first so that it does not stick to the first mask and move with it. Cancelling the
// list leaves the text alone.
void TFilterDialog::EditMasks() {
  QString text = m_combo->currentText();
  if (text.startsWith(kAnd)) text.remove(0, 1);
  // One entry a mask, so that masks are added, removed and put in another order. They
  // keep their case as typed: masks match without regard to case.
  QStringList masks = text.split(u'|');
  QString chosen;
  if (!ShowSelectFromListDialog(mapToGlobal(QPoint(width(), 0)), m_maskLabel->text().remove(u'&'),
                                windowTitle() + u':', QString(),
                                soEdit | soOrder | soDelAll | soNoConfirm, 1, TTextChange::tcNone,
                                m_combo->currentText(), masks, chosen))
    return;
  QString joined;
  for (const QString& mask : masks) {
    if (!joined.isEmpty()) joined += u'|';
    joined += mask;
  }
  m_combo->setEditText((m_and->isChecked() ? kAnd : QString()) + joined);
}

// Works on a copy that starts with the caller's values, so a text that SetFilter refuses leaves
// the caller's filter as it was.
bool TFilterDialog::Commit() {
  TTextFilter edited(m_filter->IsFileFilter(), true);
  edited.Assign(*m_filter);
  QString text = m_combo->currentText();
  // An empty box means everything, as a mask and not as an expression, even if the check box is
  // set.
  if (text.isEmpty()) {
    edited.SetRegular(false);
    text = edited.MatchAll();
  } else {
    // A hidden check box counts as not set: when the caller did not offer regular expressions, the
    // text is taken as masks.
    edited.SetRegular(m_regExp->isVisible() && m_regExp->isChecked());
  }
  edited.SetMode(m_include->isChecked()   ? TFilterMode::fmInclude
                 : m_exclude->isChecked() ? TFilterMode::fmExclude
                                          : TFilterMode::fmOff);
  // With "All" chosen the copy keeps its earlier text, so a filter "*.txt" is switched off but can
  // be switched on again unchanged.
  if (!AllChosen()) {
    try {
      edited.SetFilter(text);
    } catch (const EFilterError&) {
      // The examples in the message follow the kind of text that was refused: "*" and "[ab]*" for
      // masks, "\D" and "A+[bc]." for expressions.
      const bool regular = edited.Regular();
      ErrorMsg(DlgTr("Invalid filter mask!\r\nShould resemble %1 or %2")
                   .arg(regular ? QStringLiteral("\\D") : QStringLiteral("*"),
                        regular ? QStringLiteral("A+[bc].") : QStringLiteral("[ab]*")));
      return false;
    }
    // Reached after SetFilter has accepted the text, so a refused one does not enter the history
    // here.
    m_combo->AddItem(edited.Filter());
  }
  m_filter->Assign(edited);
  return true;
}

// Both buttons end up here. Returning without calling the base keeps the modal loop running, which
// is how a refused filter leaves the dialog open. Cancel skips Commit, and without a Prepare there
// is no filter to commit to.
void TFilterDialog::done(int result) {
  if (result == QDialog::Accepted && m_filter && !Commit()) return;
  TKvDialog::done(result);
}

void SetFilterDialogIni(const QString& iniName, const QString& section) {
  g_iniName = iniName;
  g_section = section;
}

// The dialog lives for this one call; its history is written back when it goes out of scope, so
// the next call can read it.
bool ShowFilterDialogAt(const QPoint& pos, const QString& title, const QString& desc,
                        bool showRegular, bool showListBtn, TTextFilter& filter) {
  TFilterDialog dialog(MainWindow());
  dialog.LoadFromIni(g_iniName, g_section);
  return dialog.Execute(pos, title, desc, showRegular, showListBtn, filter);
}

bool ShowFilterDialog(const QString& title, const QString& desc, bool showRegular, bool showListBtn,
                      TTextFilter& filter) {
  return ShowFilterDialogAt(DefaultPos, title, desc, showRegular, showListBtn, filter);
}
