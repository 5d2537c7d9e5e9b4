/*
 * Asks whether a source folder should leave the task and whether its backed-up files go too. The
 * caller runs Prepare, then exec(), then Answer, which combines the dialog's result with the tick
 * box into one of three answers. The path labels receive the full text and shorten it themselves
 * for display.
 */
#include "editor/widgets/confirm_del_dir_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/translate.h"
#include "ui/widgets/elided_label.h"

TConfirmDelDirDialog::TConfirmDelDirDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("ConfirmDelDirDialog"));
  setWindowTitle(Tr("Confirmation"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Tr("Do not backup this directory anymore:"), this));
  m_source = new TElidedLabel(this);
  m_source->setObjectName(QStringLiteral("laSource"));
  layout->addWidget(m_source);
  layout->addWidget(new QLabel(Tr("Assigned backup directory:"), this));
  m_backup = new TElidedLabel(this);
  m_backup->setObjectName(QStringLiteral("laDest"));
  layout->addWidget(m_backup);
  m_delete = new QCheckBox(Tr("&Delete all files backed-up from this directory"), this);
  m_delete->setObjectName(QStringLiteral("cbDelete"));
  layout->addWidget(m_delete);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(ResultButton(this, Tr("&Yes"), "btnYes", true, QDialog::Accepted),
                     QDialogButtonBox::AcceptRole);
  buttons->addButton(ResultButton(this, Tr("&No"), "btnNo", false, QDialog::Rejected),
                     QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  setMinimumWidth(460);
  finishSetup();
}

void TConfirmDelDirDialog::Prepare(const QString& source, const QString& backupFolder) {
  m_source->setFullText(source);
  m_backup->setFullText(backupFolder);
  // The tick is cleared each time, so a choice to delete files does not carry over to the next
  // folder when the dialog is reused.
  m_delete->setChecked(false);
}

TRemoveAnswer TConfirmDelDirDialog::Answer() const {
  // Any result but Accepted gives Cancel, whatever the box says, so a tick followed by "No"
  // deletes nothing.
  if (result() != QDialog::Accepted) return TRemoveAnswer::Cancel;
  return m_delete->isChecked() ? TRemoveAnswer::RemoveAndDelete : TRemoveAnswer::Remove;
}
