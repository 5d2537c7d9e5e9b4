/*
 * Shows the two password fields of the task's security options and moves their texts to and from
 * TOptionPage; whether the two match is not checked here.
 */
#include "editor/widgets/security_option_page.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "foundation/translate.h"

TSecurityOptionPage::TSecurityOptionPage(QWidget* parent)
    : TOptionPageWidget("tsSecurity", Tr("Task security"), parent) {
  auto* note = new QLabel(Tr("Password protection of task file"), this);
  note->setWordWrap(true);
  Body()->addWidget(note);
  auto* form = new QFormLayout;
  m_pwd = Named(new QLineEdit(this), "edTaskPwd");
  m_conf = Named(new QLineEdit(this), "edConfPwd");
  for (QLineEdit* edit : {m_pwd, m_conf}) {
    edit->setEchoMode(QLineEdit::Password);
    Watch(edit);
  }
  form->addRow(Tr("Password:"), m_pwd);
  form->addRow(Tr("Confirm password:"), m_conf);
  Body()->addLayout(form);
}

void TSecurityOptionPage::Read(TOptionPage& page) const {
  page.TaskPwd = m_pwd->text();
  page.ConfPwd = m_conf->text();
}

void TSecurityOptionPage::Fill(const TOptionPage& page, const TControlStates&) {
  // setText() moves the cursor to the end and drops the undo history, so a field that already
  // holds the text is left alone and typing is not disturbed.
  if (m_pwd->text() != page.TaskPwd) m_pwd->setText(page.TaskPwd);
  if (m_conf->text() != page.ConfPwd) m_conf->setText(page.ConfPwd);
}
