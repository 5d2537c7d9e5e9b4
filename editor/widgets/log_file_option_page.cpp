/*
 * Shows a task's log file choice: default or own log, its name, the folder and the deletion of
 * earlier entries. Fill writes the page data into the widgets and Read collects it again, while
 * clicks and typing go through Watch, with a rule function for the two radio buttons. The
 * placeholder button changes the page data itself and then emits Edited.
 */
#include "editor/widgets/log_file_option_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/translate.h"
#include "ui/widgets/elided_label.h"

TLogFileOptionPage::TLogFileOptionPage(QWidget* parent)
    : TOptionPageWidget("tsLogFile", Tr("Log file"), parent) {
  // The group lets one button be on at a time, so Read asks rbTaskLog alone and Fill checks one
  // without clearing the other.
  auto* group = new QButtonGroup(this);
  auto* def = Named(new QRadioButton(Tr("Use default log file"), this), "rbDefLog");
  auto* own =
      Named(new QRadioButton(Tr("Use following log file for current task"), this), "rbTaskLog");
  group->addButton(def);
  group->addButton(own);
  Body()->addWidget(def);
  Body()->addWidget(own);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(20, 0, 0, 0);
  m_name = Named(new QLineEdit(this), "edLogname");
  auto* placeholder = Named(new QPushButton(QStringLiteral("%"), this), "btLogPh");
  placeholder->setToolTip(Tr("Insert placeholder"));
  auto* reset = Named(new QPushButton(Tr("Default"), this), "btLogReset");
  reset->setToolTip(Tr("Reset to default log name"));
  // Keeps Enter in a dialog from pressing one of these.
  for (QPushButton* b : {placeholder, reset}) b->setAutoDefault(false);
  row->addWidget(m_name, 1);
  row->addWidget(placeholder);
  row->addWidget(reset);
  Body()->addLayout(row);
  auto* dirRow = new QHBoxLayout;
  dirRow->setContentsMargins(20, 0, 0, 0);
  dirRow->addWidget(Named(new QLabel(Tr("Directory:"), this), "lblLogDirCaption"));
  m_dir = Named(new TElidedLabel(this), "lblLogDir");
  dirRow->addWidget(m_dir, 1);
  Body()->addLayout(dirRow);
  auto* del = Named(new QCheckBox(Tr("Delete previous log entries"), this), "cbDelLog");
  Body()->addWidget(del);
  Watch(def, UseDefaultLog);
  Watch(own, UseTaskLog);
  Watch(m_name);
  Watch(del);
  connect(placeholder, &QPushButton::clicked, this, [this] {
    if (!m_session) return;
    const qsizetype at = InsertLogPlaceholder(*m_session, *m_page, m_name->cursorPosition());
    // A negative position means there is no new cursor place, and nothing is reported as edited.
    if (at < 0) return;
    Q_EMIT Edited();
    // Comes after Edited because a setText in Fill moves the cursor to the end; set earlier, the
    // place behind the placeholder could be lost.
    m_name->setCursorPosition(static_cast<int>(at));
    m_name->setFocus();
  });
  connect(reset, &QPushButton::clicked, this, [this] {
    Changed(ResetLogName);
    // A disabled field cannot take the focus.
    if (m_name->isEnabled()) m_name->setFocus();
  });
}

void TLogFileOptionPage::Read(TOptionPage& page) const {
  page.TaskLog = findChild<QRadioButton*>(QStringLiteral("rbTaskLog"))->isChecked();
  page.LogName = m_name->text();
  page.DelLog = findChild<QCheckBox*>(QStringLiteral("cbDelLog"))->isChecked();
}

void TLogFileOptionPage::Fill(const TOptionPage& page, const TControlStates& states) {
  findChild<QRadioButton*>(QString::fromLatin1(page.TaskLog ? "rbTaskLog" : "rbDefLog"))
      ->setChecked(true);
  // setText moves the cursor to the end and clears the undo history, so it is skipped for an equal
  // text; otherwise a refill while the user types in the middle of the name would make the cursor
  // jump.
  if (m_name->text() != page.LogName) m_name->setText(page.LogName);
  // The folder is shortened to the page's width; the whole path is its hint then.
  const QString dir = states.at(QStringLiteral("lblLogDir")).Value;
  m_dir->setFullText(dir);
  // Without a folder the caption would stand alone, so it goes too.
  findChild<QLabel*>(QStringLiteral("lblLogDirCaption"))->setVisible(!dir.isEmpty());
}
