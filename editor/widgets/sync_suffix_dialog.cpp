/*
 * Edits the sync part of the security copy settings in a form whose widgets hold the values while
 * it is open. The constructor builds and connects the widgets; Execute then calls Load, which
 * keeps the two destination flags and passes the settings through Show to ApplyView, and after OK
 * it reads the widgets back with Form. A click on a location goes a shorter round: Form, the rule
 * for the new location, Show. The prefix sits in two fields that must stay equal, since Form reads
 * only one of them.
 */
#include "editor/widgets/sync_suffix_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/widgets/sec_dialog_parts.h"
#include "foundation/translate.h"
#include "task/sec_naming.h"
#include "ui/widgets/help_key.h"

namespace {

// A labelled text field added to row; its label in labelOut when asked.
QLineEdit* Field(QWidget* parent, QBoxLayout* row, const char* label, const char* name,
                 QLabel** labelOut = nullptr) {
  auto* l = new QLabel(Tr(label), parent);
  if (labelOut) *labelOut = l;
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  // The buddy makes the letter after & in the label a shortcut key that moves the focus to this
  // field.
  l->setBuddy(edit);
  row->addWidget(l);
  row->addWidget(edit, 1);
  return edit;
}

}  // namespace

TSyncSuffixDialog::TSyncSuffixDialog(QWidget* parent, const TKvSecCopySettings* program)
    : TKvDialog(parent), m_program(program ? *program : ProgramSecCopySettings()) {
  setObjectName(QStringLiteral("SyncSuffixDialog"));
  setWindowTitle(Tr("Security copies during synchronization"));

  auto* dirBox = new QGroupBox(Tr("Rename directories to be deleted"), this);
  auto* dirRow = new QHBoxLayout(dirBox);
  m_dirPrefix = Field(dirBox, dirRow, "Pre&fix:", "edtDirPrefix");
  m_dirSuffix = Field(dirBox, dirRow, "Suffi&x:", "edtDirSuffix");
  m_dirPlaceholders = PlaceholderButtons(dirBox, dirRow, m_dirSuffix, QStringLiteral("btnDir"));

  auto* fileBox = new QGroupBox(Tr("Rename files to be deleted"), this);
  auto* fileRow = new QHBoxLayout(fileBox);
  m_fileSuffix = Field(fileBox, fileRow, "Suff&ix:", "edtFileSuffix");
  m_filePlaceholders =
      PlaceholderButtons(fileBox, fileRow, m_fileSuffix, QStringLiteral("btnFile"));

  auto* locationBox = new QGroupBox(Tr("Location for files and directories to be deleted"), this);
  auto* locationColumn = new QVBoxLayout(locationBox);
  // The button ids are TSecLocation values: Show and ApplyView find buttons by them, and the click
  // handler casts the id back.
  m_locations = new QButtonGroup(this);
  LocationButtons(locationBox, locationColumn, m_locations);
  m_byDrive = new QCheckBox(Tr("Separated by dri&ve"), locationBox);
  m_byDrive->setObjectName(QStringLiteral("cbByDrive"));
  auto* driveRow = new QHBoxLayout;
  driveRow->addSpacing(20);
  driveRow->addWidget(m_byDrive);
  locationColumn->addLayout(driveRow);
  auto* prefixRow = new QHBoxLayout;
  // The label is kept too, because ApplyView has to hide it together with the field.
  m_locationPrefix =
      Field(locationBox, prefixRow, "Directory &name:", "edtPrefix", &m_locationPrefixLabel);
  m_syncFolder = new QLabel(m_program.SyncSuffix, locationBox);
  m_syncFolder->setObjectName(QStringLiteral("laSyncSuffix"));
  prefixRow->addWidget(m_syncFolder);
  locationColumn->addLayout(prefixRow);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ResultButton(this, Tr("OK"), "btnOk", true, QDialog::Accepted));
  buttons->addWidget(ResultButton(this, Tr("Cancel"), "btnCancel", false, QDialog::Rejected));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(dirBox);
  layout->addWidget(fileBox);
  layout->addWidget(locationBox);
  layout->addStretch();
  layout->addLayout(buttons);

  // textEdited reports typing only, not setText, so the two connections cannot set each other off
  // in a loop.
  connect(m_dirPrefix, &QLineEdit::textEdited, m_locationPrefix, &QLineEdit::setText);
  connect(m_locationPrefix, &QLineEdit::textEdited, m_dirPrefix, &QLineEdit::setText);
  // The clicked button is already checked here, so Form returns the new location. Show's
  // setChecked does not emit idClicked, so the handler does not start itself again.
  connect(m_locations, &QButtonGroup::idClicked, this, [this](int id) {
    TSyncSecForm f = Form();
    ChooseSyncLocation(f, static_cast<TSecLocation>(id), m_program);
    Show(f);
  });
  InstallHelpKey(*this, QStringLiteral("kv-options.html#savesync"));
  finishSetup();
}

void TSyncSuffixDialog::Load(TSecSettings& sync, bool isFtp, bool sepDrives) {
  // Both flags are stored first, because ApplyView, reached through Show, reads them.
  m_isFtp = isFtp;
  m_sepDrives = sepDrives;
  AdjustSyncSecOnOpen(sync, isFtp, sepDrives);
  Show(SyncSecToForm(sync));
}

// f.location must be the id of a button in the group, as the button found is used without a test.
// ApplyView comes last because it reads which button is checked.
void TSyncSuffixDialog::Show(const TSyncSecForm& f) {
  m_dirPrefix->setText(f.dirPrefix);
  m_locationPrefix->setText(f.dirPrefix);
  m_dirSuffix->setText(f.dirSuffix);
  m_fileSuffix->setText(f.fileSuffix);
  m_locations->button(static_cast<int>(f.location))->setChecked(true);
  m_byDrive->setChecked(f.byDrive);
  ApplyView();
}

TSyncSecForm TSyncSuffixDialog::Form() const {
  TSyncSecForm f;
  f.dirPrefix = m_dirPrefix->text();
  f.dirSuffix = m_dirSuffix->text();
  f.fileSuffix = m_fileSuffix->text();
  f.location = CheckedLocation(m_locations);
  // The box keeps its tick while hidden, so the tick counts only where ApplyView shows the box:
  // ticked under slRoot with m_sepDrives false still gives false.
  f.byDrive = m_sepDrives && f.location == TSecLocation::slRoot && m_byDrive->isChecked();
  return f;
}

void TSyncSuffixDialog::ApplyView() {
  const TSecLocation location = CheckedLocation(m_locations);
  const bool inPlace = location == TSecLocation::slOriginal;
  // A disabled field keeps its text, so Form can read the prefix from here for the other locations
  // too.
  m_dirPrefix->setEnabled(inPlace);
  m_locationPrefix->setVisible(!inPlace);
  m_locationPrefixLabel->setVisible(!inPlace);
  m_syncFolder->setVisible(!inPlace);
  m_locations->button(static_cast<int>(TSecLocation::slSepDir))->setVisible(!m_isFtp);
  m_locations->button(static_cast<int>(TSecLocation::slRoot))->setVisible(!m_isFtp);
  m_byDrive->setVisible(location == TSecLocation::slRoot && m_sepDrives);
  // A server's listing gives no time stamps to rename by.
  m_dirPlaceholders.front()->setEnabled(!m_isFtp);
  m_filePlaceholders.front()->setEnabled(!m_isFtp);
}

bool TSyncSuffixDialog::Execute(bool isFtp, bool sepDrives, TSecSettings& sync) {
  Load(sync, isFtp, sepDrives);
  if (exec() != QDialog::Accepted) return false;
  SyncSecFromForm(Form(), sync, m_program);
  return true;
}

bool ShowSyncSuffixDialog(bool isFtp, bool sepDrives, TSecSettings& syncSec, QWidget* parent) {
  TSyncSuffixDialog dialog(parent);
  if (!parent) dialog.placeAt(DefaultPos);
  return dialog.Execute(isFtp, sepDrives, syncSec);
}
