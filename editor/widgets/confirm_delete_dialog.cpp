/*
 * Warns that a backup will delete its source files and asks which empty directories should go as
 * well. ShowConfirmDeleteDialog runs the whole sequence: Prepare turns the caller's bits into
 * ticks, exec() waits for the answer, and DeleteDirs turns the ticks back into bits. The caller's
 * value is replaced only after "Yes".
 */
#include "editor/widgets/confirm_delete_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "foundation/translate.h"
#include "ui/widgets/message_icons.h"

TConfirmDeleteDialog::TConfirmDeleteDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("ConfirmDeleteDialog"));
  setWindowTitle(Tr("Confirmation"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(this);
  // The icon size comes from the style, so it matches the system's own message boxes.
  const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(MessagePixmap(TMsgIcon::Warning, size, *this));
  icon->setAlignment(Qt::AlignTop);
  top->addWidget(icon);
  auto* texts = new QVBoxLayout;
  auto* warning = new QLabel(Tr("Files will be deleted at source after backup!"), this);
  warning->setObjectName(QStringLiteral("laWarning"));
  QFont bold = warning->font();
  bold.setBold(true);
  warning->setFont(bold);
  texts->addWidget(warning);
  texts->addWidget(new QLabel(Tr("Are you sure you wish to do this?"), this));
  top->addLayout(texts, 1);
  layout->addLayout(top);
  m_subDirs = new QCheckBox(Tr("Delete also empty &subdirectories at source"), this);
  m_subDirs->setObjectName(QStringLiteral("cbSubDirs"));
  layout->addWidget(m_subDirs);
  m_rootDirs = new QCheckBox(Tr("Delete also empty &root directories at source"), this);
  m_rootDirs->setObjectName(QStringLiteral("cbRootDirs"));
  layout->addWidget(m_rootDirs);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(ResultButton(this, Tr("&Yes"), "btnYes", false, QDialog::Accepted),
                     QDialogButtonBox::AcceptRole);
  // A slip of the Enter key keeps the source files.
  buttons->addButton(ResultButton(this, Tr("&No"), "btnNo", true, QDialog::Rejected),
                     QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  finishSetup();
}

void TConfirmDeleteDialog::Prepare(const QString& title, int deleteDirs) {
  // An empty title keeps the caption "Confirmation" set in the constructor.
  if (!title.isEmpty()) setWindowTitle(title);
  // Each bit drives its own box: a value of 2 ticks the root directories only, 3 ticks both and 0
  // neither.
  m_subDirs->setChecked((deleteDirs & 1) != 0);
  m_rootDirs->setChecked((deleteDirs & 2) != 0);
}

int TConfirmDeleteDialog::DeleteDirs() const {
  return (m_subDirs->isChecked() ? 1 : 0) | (m_rootDirs->isChecked() ? 2 : 0);
}

bool ShowConfirmDeleteDialog(QWidget* parent, const QString& title, int& deleteDirs) {
  TConfirmDeleteDialog dialog(parent);
  dialog.Prepare(title, deleteDirs);
  // Leaving here keeps the caller's value untouched, including bits that have no box. After "Yes"
  // those are lost: 5 with the boxes unchanged comes back as 1.
  if (dialog.exec() != QDialog::Accepted) return false;
  deleteDirs = dialog.DeleteDirs();
  return true;
}
