/*
 * Builds an option page with one group of radio buttons for the case of filenames and another for
 * replacing illegal characters, and moves the values between these controls and a TOptionPage. The
 * constructor names the input controls and hands them to Watch; Fill writes a page into them and
 * Read takes it back out. The button ids in m_case double as the numeric CaseMode, and Read and
 * Fill look the replacement buttons up by object name, so ids and names must stay in step.
 */
#include "editor/widgets/filenames_option_page.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/editor_session.h"
#include "foundation/translate.h"

TFilenamesOptionPage::TFilenamesOptionPage(QWidget* parent)
    : TOptionPageWidget("tsFilenames", Tr("Filename processing"), parent) {
  auto* caseBox = Named(new QGroupBox(Tr("Change case of filenames"), this), "gbCase");
  auto* v = new QVBoxLayout(caseBox);
  m_case = new QButtonGroup(this);
  const std::pair<const char*, const char*> cases[] = {
      {"rbChgNot", "No"}, {"rbChgLower", "To lower case"}, {"rbChgUpper", "To UPPER CASE"}};
  // The loop index becomes the button id and is later cast to TTextChange, so the order of the
  // table matters: checking the third entry gives id 2 and CaseMode 2.
  for (int i = 0; i < 3; ++i) {
    auto* button = Named(new QRadioButton(Tr(cases[i].second), caseBox), cases[i].first);
    m_case->addButton(button, i);
    v->addWidget(button);
    Watch(button);
  }
  Body()->addWidget(caseBox);
  auto* chars = Named(new QGroupBox(Tr("Illegal characters in filenames"), this), "gbIllegalChars");
  auto* c = new QVBoxLayout(chars);
  auto* replace = new QButtonGroup(this);
  auto* keep = Named(new QRadioButton(Tr("Do not replace"), chars), "rbNoRepl");
  auto* with = Named(new QRadioButton(Tr("Replace with"), chars), "rbRepl");
  replace->addButton(keep);
  replace->addButton(with);
  m_char = Named(new QLineEdit(chars), "edReplChar");
  m_char->setMaxLength(1);
  m_char->setMaximumWidth(m_char->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
  auto* row = new QHBoxLayout;
  row->addWidget(with);
  row->addWidget(m_char);
  row->addStretch(1);
  c->addWidget(keep);
  c->addLayout(row);
  Body()->addWidget(chars);
  Watch(keep);
  Watch(with);
  Watch(m_char);
}

void TFilenamesOptionPage::Read(TOptionPage& page) const {
  // checkedId is -1 while no button is checked; max turns that into 0, the "No" entry.
  page.CaseMode = static_cast<TTextChange>(std::max(0, m_case->checkedId()));
  page.Replace = findChild<QRadioButton*>(QStringLiteral("rbRepl"))->isChecked();
  page.ReplChar = m_char->text();
}

void TFilenamesOptionPage::Fill(const TOptionPage& page, const TControlStates&) {
  // The remainder keeps the id within the three buttons, as button() returns null for an unknown
  // id: a CaseMode of 4 would check button 1.
  m_case->button(static_cast<int>(page.CaseMode) % 3)->setChecked(true);
  findChild<QRadioButton*>(QString::fromLatin1(page.Replace ? "rbRepl" : "rbNoRepl"))
      ->setChecked(true);
  // setText moves the cursor and signals a change, so an equal text is left alone.
  if (m_char->text() != page.ReplChar) m_char->setText(page.ReplChar);
  // A destination on a server names files by its own rules.
  findChild<QGroupBox*>(QStringLiteral("gbIllegalChars"))
      ->setVisible(m_session && !m_session->Draft().BuFtp);
}
