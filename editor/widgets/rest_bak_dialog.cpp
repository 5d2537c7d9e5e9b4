/*
 * Edits how security copies are recognised, in two like groups of fields: one for copies made on
 * backup, one for those made on synchronization. Data takes one round trip: Load turns the two
 * records into a form, Show puts the form into the fields, Form reads it back, and Execute writes
 * it to the records after OK. An import goes through the same Form and Show pair, so it changes
 * fields only and Cancel drops it with the other edits.
 */
#include "editor/widgets/rest_bak_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/widgets/sec_dialog_parts.h"
#include "foundation/program_state.h"
#include "foundation/translate.h"
#include "task/sec_naming.h"
#include "ui/widgets/help_key.h"

namespace {

// The sentence under the title for each action.
QString HintFor(TAction action) {
  // Restore and every action without a case of its own share the last sentence.
  switch (action) {
    case TAction::taVerify:
      return Tr("Specify the same settings used for the backup to be verified.");
    case TAction::taCleanup:
      return Tr("Specify the same settings used for the backup to be cleaned up.");
    default:
      return Tr("Specify the same settings used for the backup to be restored.");
  }
}

// The order of the items is fixed by their use: Show and Form take index 0 as Ignore and index 1
// as Include.
QComboBox* Choice(QWidget* parent, const QString& name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems({Tr("Ignore"), Tr("Include")});
  return c;
}

QLineEdit* Edit(QWidget* parent, const QString& name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

// A group of the two kinds of copies of one origin (kind "Bak" or "Sync" in the names):
// folders by prefix, files by suffix, then the suffix's placeholder buttons and, when
// withHistory, the one for the history counter. The controls are made in the order a
// reader meets them, which is the order Tab visits them.
QGroupBox* CopyGroup(QWidget* parent, const QString& title, const QString& kind, TCopyControls& c,
                     bool withHistory) {
  auto* box = new QGroupBox(title, parent);
  auto* grid = new QGridLayout(box);
  grid->addWidget(new QLabel(Tr("Directories with matching prefix:"), box), 0, 0);
  c.dirs = Choice(box, QStringLiteral("cb%1Dirs").arg(kind));
  c.prefix = Edit(box, QStringLiteral("ed%1Prefix").arg(kind));
  grid->addWidget(c.dirs, 0, 1);
  grid->addWidget(c.prefix, 0, 2);
  grid->addWidget(new QLabel(Tr("Files with matching suffix:"), box), 1, 0);
  c.files = Choice(box, QStringLiteral("cb%1Files").arg(kind));
  c.suffix = Edit(box, QStringLiteral("ed%1Suffix").arg(kind));
  grid->addWidget(c.files, 1, 1);
  grid->addWidget(c.suffix, 1, 2);
  auto* buttons = new QHBoxLayout;
  PlaceholderButtons(box, buttons, c.suffix, QStringLiteral("btn") + kind);
  if (withHistory) {
    auto* history = new QPushButton(QStringLiteral("-#"), box);
    history->setObjectName(QStringLiteral("btnHistory"));
    history->setToolTip(Tr("Insert placeholder for history"));
    // A push button in a dialog is auto-default unless told otherwise, and with the focus on it
    // Enter would press it instead of OK.
    history->setAutoDefault(false);
    // The click comes long after this function has returned, so the lambda holds its own copy of
    // the pointer. With the field as context object, the connection ends when the field is
    // destroyed.
    QLineEdit* suffix = c.suffix;
    // insert replaces the selected text, or else adds at the cursor: "old" with the cursor at its
    // end becomes "old-#".
    QObject::connect(history, &QPushButton::clicked, suffix,
                     [suffix] { suffix->insert(QStringLiteral("-#")); });
    buttons->addWidget(history);
  }
  grid->addLayout(buttons, 1, 3);
  // Spare width goes to the prefix and suffix fields; labels, choices and buttons keep their size.
  grid->setColumnStretch(2, 1);
  return box;
}

}  // namespace

TRestBakDialog::TRestBakDialog(QWidget* parent, const TKvSecCopySettings* program)
    : TKvDialog(parent), m_program(program ? *program : ProgramSecCopySettings()) {
  setObjectName(QStringLiteral("RestBakDialog"));
  setWindowTitle(Tr("Take security copies into account on restore"));
  m_hint = new QLabel(this);
  m_hint->setObjectName(QStringLiteral("laHint"));
  // CopyGroup stores the new controls in m_bak, and below in m_sync. Load, Show and Form use these
  // pointers unchecked, so both groups must be built here.
  auto* bakBox =
      CopyGroup(this, Tr("Security copies created on backup"), QStringLiteral("Bak"), m_bak, true);
  auto* syncBox = CopyGroup(this, Tr("Security copies created on synchronization"),
                            QStringLiteral("Sync"), m_sync, false);

  auto* import = new QPushButton(Tr("&Import settings from backup task"), this);
  import->setObjectName(QStringLiteral("btnImport"));
  import->setAutoDefault(false);
  connect(import, &QPushButton::clicked, this, [this] { ImportClicked(); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(import);
  buttons->addStretch();
  buttons->addWidget(ResultButton(this, Tr("OK"), "btnOk", true, QDialog::Accepted));
  buttons->addWidget(ResultButton(this, Tr("Cancel"), "btnCancel", false, QDialog::Rejected));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_hint);
  layout->addWidget(bakBox);
  layout->addWidget(syncBox);
  layout->addStretch();
  layout->addLayout(buttons);
  InstallHelpKey(*this, QStringLiteral("kv-restore.html#bak"));
  finishSetup();
}

// Sets everything that depends on the call, so the same dialog can be loaded again for another
// action. The records are only read here.
void TRestBakDialog::Load(TAction action, const QString& title, const TSecSettings& bak,
                          const TSecSettings& sync, const QString& buTask) {
  setWindowTitle(title);
  m_hint->setText(HintFor(action));
  m_buTask = buTask;
  // Verify hides the Ignore/Include choices, but Show still sets them and Form still reads them,
  // so the loaded selections come back unchanged. The other actions show them again after a
  // verify.
  for (QComboBox* c : {m_bak.dirs, m_bak.files, m_sync.dirs, m_sync.files})
    c->setVisible(action != TAction::taVerify);
  Show(RestBakToForm(bak, sync));
}

void TRestBakDialog::Show(const TRestBakForm& f) {
  m_bak.dirs->setCurrentIndex(f.bakDirs ? 1 : 0);
  m_bak.files->setCurrentIndex(f.bakFiles ? 1 : 0);
  m_sync.dirs->setCurrentIndex(f.syncDirs ? 1 : 0);
  m_sync.files->setCurrentIndex(f.syncFiles ? 1 : 0);
  m_bak.prefix->setText(f.bakPrefix);
  m_bak.suffix->setText(f.bakSuffix);
  m_sync.prefix->setText(f.syncPrefix);
  m_sync.suffix->setText(f.syncSuffix);
}

// The inverse of Show: a field added to the form must be handled in both, or it is lost on OK and
// on import. A choice with no current item (index -1) reads as Ignore.
TRestBakForm TRestBakDialog::Form() const {
  TRestBakForm f;
  f.bakDirs = m_bak.dirs->currentIndex() == 1;
  f.bakFiles = m_bak.files->currentIndex() == 1;
  f.syncDirs = m_sync.dirs->currentIndex() == 1;
  f.syncFiles = m_sync.files->currentIndex() == 1;
  f.bakPrefix = m_bak.prefix->text();
  f.bakSuffix = m_bak.suffix->text();
  f.syncPrefix = m_sync.prefix->text();
  f.syncSuffix = m_sync.suffix->text();
  return f;
}

// Starts from what the fields hold now, so whatever the import leaves alone is shown again as the
// user had it.
void TRestBakDialog::ImportFrom(const QString& taskFile) {
  TRestBakForm f = Form();
  ImportRestBakForm(f, taskFile, m_program);
  Show(f);
}

void TRestBakDialog::ImportClicked() {
  // Given a file path, the file dialog opens in its folder with that file selected; without a
  // backup task it starts in the program's task folder.
  const QString start = m_buTask.isEmpty() ? ProgramState().TaskFolder : m_buTask;
  const QString file = QFileDialog::getOpenFileName(
      this, Tr("Import settings from backup task"), start,
      Tr("Backup tasks") + QStringLiteral(" (*.buj);;") + Tr("all") + QStringLiteral(" (*)"));
  // An empty name means the file dialog was cancelled; the fields stay as they are.
  if (!file.isEmpty()) ImportFrom(file);
}

// The order matters: Load fills the fields before exec shows them, and Form is read only after OK.
// Note that buTask stands between the two records here but after them in Load.
bool TRestBakDialog::Execute(TAction action, const QString& title, TSecSettings& bak,
                             const QString& buTask, TSecSettings& sync) {
  Load(action, title, bak, sync, buTask);
  if (exec() != QDialog::Accepted) return false;
  RestBakFromForm(Form(), bak, sync);
  return true;
}

bool ShowRestBakDialog(TAction action, const QString& title, TSecSettings& bakSec,
                       const QString& buTask, TSecSettings& syncSec) {
  TRestBakDialog dialog;
  // Execute takes no position, so the dialog is placed before it runs.
  dialog.placeAt(DefaultPos);
  return dialog.Execute(action, title, bakSec, buTask, syncSec);
}
