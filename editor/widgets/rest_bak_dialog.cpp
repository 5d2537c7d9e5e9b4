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
  switch (action) {
    case TAction::taVerify:
      return Tr("Specify the same settings used for the backup to be verified.");
    case TAction::taCleanup:
      return Tr("Specify the same settings used for the backup to be cleaned up.");
    default:
      return Tr("Specify the same settings used for the backup to be restored.");
  }
}

QComboBox* Choice(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->addItems({Tr("Ignore"), Tr("Include")});
  return c;
}

QLineEdit* Edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  return e;
}

// A group of the two kinds of copies: folders by prefix, files by suffix, with extra
// (when given) after the suffix's placeholder buttons.
QGroupBox* CopyGroup(QWidget* parent, const QString& title, QComboBox* dirs, QLineEdit* prefix,
                     QComboBox* files, QLineEdit* suffix, const QString& namePrefix,
                     QWidget* extra = nullptr) {
  auto* box = new QGroupBox(title, parent);
  auto* grid = new QGridLayout(box);
  for (QWidget* w : std::initializer_list<QWidget*>{dirs, prefix, files, suffix}) w->setParent(box);
  grid->addWidget(new QLabel(Tr("Directories with matching prefix:"), box), 0, 0);
  grid->addWidget(dirs, 0, 1);
  grid->addWidget(prefix, 0, 2);
  grid->addWidget(new QLabel(Tr("Files with matching suffix:"), box), 1, 0);
  grid->addWidget(files, 1, 1);
  grid->addWidget(suffix, 1, 2);
  auto* buttons = new QHBoxLayout;
  PlaceholderButtons(box, buttons, suffix, namePrefix);
  if (extra) buttons->addWidget(extra);
  grid->addLayout(buttons, 1, 3);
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
  m_bakDirs = Choice(this, "cbBakDirs");
  m_bakFiles = Choice(this, "cbBakFiles");
  m_syncDirs = Choice(this, "cbSyncDirs");
  m_syncFiles = Choice(this, "cbSyncFiles");
  m_bakPrefix = Edit(this, "edBakPrefix");
  m_bakSuffix = Edit(this, "edBakSuffix");
  m_syncPrefix = Edit(this, "edSyncPrefix");
  m_syncSuffix = Edit(this, "edSyncSuffix");
  auto* history = new QPushButton(QStringLiteral("-#"), this);
  history->setObjectName(QStringLiteral("btnHistory"));
  history->setToolTip(Tr("Insert placeholder for history"));
  history->setAutoDefault(false);
  auto* bakBox = CopyGroup(this, Tr("Security copies created on backup"), m_bakDirs, m_bakPrefix,
                           m_bakFiles, m_bakSuffix, QStringLiteral("btnBak"), history);
  connect(history, &QPushButton::clicked, this,
          [this] { m_bakSuffix->insert(QStringLiteral("-#")); });
  auto* syncBox = CopyGroup(this, Tr("Security copies created on synchronization"), m_syncDirs,
                            m_syncPrefix, m_syncFiles, m_syncSuffix, QStringLiteral("btnSync"));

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

void TRestBakDialog::Load(TAction action, const QString& title, const TSecSettings& bak,
                          const TSecSettings& sync, const QString& buTask) {
  setWindowTitle(title);
  m_hint->setText(HintFor(action));
  m_buTask = buTask;
  for (QComboBox* c : {m_bakDirs, m_bakFiles, m_syncDirs, m_syncFiles})
    c->setVisible(action != TAction::taVerify);
  Show(RestBakToForm(bak, sync));
}

void TRestBakDialog::Show(const TRestBakForm& f) {
  m_bakDirs->setCurrentIndex(f.bakDirs ? 1 : 0);
  m_bakFiles->setCurrentIndex(f.bakFiles ? 1 : 0);
  m_syncDirs->setCurrentIndex(f.syncDirs ? 1 : 0);
  m_syncFiles->setCurrentIndex(f.syncFiles ? 1 : 0);
  m_bakPrefix->setText(f.bakPrefix);
  m_bakSuffix->setText(f.bakSuffix);
  m_syncPrefix->setText(f.syncPrefix);
  m_syncSuffix->setText(f.syncSuffix);
}

TRestBakForm TRestBakDialog::Form() const {
  TRestBakForm f;
  f.bakDirs = m_bakDirs->currentIndex() == 1;
  f.bakFiles = m_bakFiles->currentIndex() == 1;
  f.syncDirs = m_syncDirs->currentIndex() == 1;
  f.syncFiles = m_syncFiles->currentIndex() == 1;
  f.bakPrefix = m_bakPrefix->text();
  f.bakSuffix = m_bakSuffix->text();
  f.syncPrefix = m_syncPrefix->text();
  f.syncSuffix = m_syncSuffix->text();
  return f;
}

void TRestBakDialog::ImportFrom(const QString& taskFile) {
  TRestBakForm f = Form();
  ImportRestBakForm(f, taskFile, m_program);
  Show(f);
}

void TRestBakDialog::ImportClicked() {
  const QString start = m_buTask.isEmpty() ? ProgramState().TaskFolder : m_buTask;
  const QString file = QFileDialog::getOpenFileName(
      this, Tr("Import settings from backup task"), start,
      Tr("Backup tasks") + QStringLiteral(" (*.buj);;") + Tr("all") + QStringLiteral(" (*)"));
  if (!file.isEmpty()) ImportFrom(file);
}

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
  dialog.placeAt(DefaultPos);
  return dialog.Execute(action, title, bakSec, buTask, syncSec);
}
