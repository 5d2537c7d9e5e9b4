/*
 * Shows the folders of an FTP server as a tree and returns the absolute path of the chosen one.
 * Open connects, takes the server's current directory as root and fills the tree; it must succeed
 * before folders are made or the root is moved up. Tree paths are relative to that root, and the
 * root is joined on only when a path is needed. The scan is given no path, so the connection's
 * current directory has to be the root whenever the tree is read.
 */
#include "editor/widgets/ftp_dir_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editor/ftp_dialog_rules.h"
#include "engine/net/ext_ftp.h"
#include "foundation/drive_prompts.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "runkit/ftp_connection.h"
#include "ui/widgets/input_text_dialog.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/password_dialog.h"
#include "ui/widgets/status_window.h"

namespace {

// The questions of the connection, asked in the kit's dialogs.
class TDialogDrivePrompts final : public IDrivePrompts {
 public:
  bool ConfirmRetry(const QString& text) override {
    return ConfirmDialog(text, mbfRetry, TDefaultMonitor::dmActiveForm);
  }
  void ShowError(const QString& text) override { ErrorDialog(text, TDefaultMonitor::dmActiveForm); }
  bool QueryPassword(const QString& title, const QString& prompt, QString& password) override {
    return EnterPassword(DefaultPos, title, prompt, password);
  }
};

}  // namespace

TFtpDirDialog::TFtpDirDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("FtpDirDialog"));
  setWindowTitle(Tr("Select FTP subdirectory"));
  auto* baseLabel = new QLabel(Tr("Root directory on FTP server"), this);
  m_base = new QLineEdit(this);
  m_base->setObjectName(QStringLiteral("edBase"));
  m_base->setReadOnly(true);
  auto* up = DialogButton(this, Tr("One directory &up"), "btUp", false);
  auto* baseRow = new QHBoxLayout;
  baseRow->addWidget(m_base, 1);
  baseRow->addWidget(up);
  m_tree = new QTreeWidget(this);
  m_tree->setObjectName(QStringLiteral("tvFolders"));
  m_tree->setHeaderHidden(true);
  m_tree->setMinimumSize(360, 260);
  auto* selectedLabel = new QLabel(Tr("&Selected subdirectory:"), this);
  m_selected = new QLineEdit(this);
  m_selected->setObjectName(QStringLiteral("edSelected"));
  m_selected->setReadOnly(true);
  // The label's shortcut moves the focus to the tree, since the field below only displays the
  // path.
  selectedLabel->setBuddy(m_tree);
  auto* buttons = new QHBoxLayout;
  auto* make = DialogButton(this, Tr("&New folder..."), "btNewFolder", false);
  buttons->addWidget(make);
  buttons->addStretch();
  buttons->addWidget(ResultButton(this, Tr("OK"), "btnOk", true, QDialog::Accepted));
  buttons->addWidget(ResultButton(this, Tr("Cancel"), "btnCancel", false, QDialog::Rejected));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(baseLabel);
  layout->addLayout(baseRow);
  layout->addWidget(selectedLabel);
  layout->addWidget(m_tree, 1);
  layout->addWidget(m_selected);
  layout->addLayout(buttons);
  connect(m_tree, &QTreeWidget::currentItemChanged, this,
          [this] { m_selected->setText(SelectedPath()); });
  connect(up, &QPushButton::clicked, this, &TFtpDirDialog::GoUp);
  connect(make, &QPushButton::clicked, this, [this, make] {
    QString name;
    // The input box opens at the lower left corner of the button. A name of blanks only is treated
    // like Cancel, and other names are trimmed before use.
    if (ShowInputTextDialog(make->mapToGlobal(QPoint(0, make->height())), Tr("New folder"),
                            Tr("Name:"), false, name) &&
        !name.trimmed().isEmpty())
      MakeFolder(name.trimmed());
  });
  finishSetup();
}

// The connection exists only after Open, so a dialog that was never opened has nothing to
// disconnect.
TFtpDirDialog::~TFtpDirDialog() {
  if (m_ftp) m_ftp->Disconnect();
}

bool TFtpDirDialog::Open(const TFtpParams& params, IDrivePrompts& prompts) {
  // The limits below are set on the dialog's own copy: browsing makes a single attempt, while the
  // caller's settings keep their values.
  m_params = params;
  m_params.ConnAttempts = 1;
  m_params.ResponseTimeOut = 60000;
  m_params.UseHost = false;
  m_base->setText(FtpBaseAddress(params.SecureMode, params.Host, params.Port, params.UseIPv6,
                                 params.Directory));
  TStatusWindow status;
  status.ShowStatus(DefaultPos, Tr("FTP connection"),
                    Tr("Trying to connect to FTP server") + QStringLiteral(": ") + params.Host,
                    false, 10);
  // Lets the status window paint before the connection attempt occupies this thread.
  QApplication::processEvents();
  if (!OpenFtpConnection(m_params, m_ftp, prompts)) {
    // The status window is closed first, so it doesn't stay on screen beside the error message.
    status.close();
    ErrorDialog(Tr("Connection to FTP server failed"), TDefaultMonitor::dmActiveForm);
    return false;
  }
  // Asked from the server instead of taken from the parameters, so a relative folder such as
  // "pc2/new" becomes an absolute root.
  m_root = m_ftp->GetCurrentDir();
  status.SetStatus(Tr("Searching for directories"));
  ReadTree();
  return true;
}

void TFtpDirDialog::ReadTree() {
  m_tree->clear();
  // The callback keeps the windows responding while a large tree is read.
  const std::vector<TFtpFolder> folders =
      ScanFtpFolders(*m_ftp, [] { QApplication::processEvents(); });
  AddNodes(nullptr, folders);
  // The rebuilt tree has new items, so the path of the earlier selection no longer applies.
  m_selected->clear();
}

// Recursion mirrors the nesting of the folders; a null parent puts the items at the top level.
void TFtpDirDialog::AddNodes(QTreeWidgetItem* parent, const std::vector<TFtpFolder>& folders) {
  for (const TFtpFolder& f : folders) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, f.Name);
    item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    AddNodes(item, f.Children);
  }
}

// Walks from the current item to the top and puts each name in front, giving for example
// "pc1/docs". Without a current item the path is empty, which stands for the root.
QString TFtpDirDialog::SelectedPath() const {
  QStringList parts;
  for (const QTreeWidgetItem* item = m_tree->currentItem(); item; item = item->parent())
    parts.prepend(item->text(0));
  return parts.join(u'/');
}

QString TFtpDirDialog::Result() const { return FtpChosenFolder(m_root, SelectedPath()); }

// Creates the folder below the selected one, or below the root when nothing is selected. With root
// "/", selection "pc1/docs" and name "made" the target is "/pc1/docs/made".
bool TFtpDirDialog::MakeFolder(const QString& name) {
  const QString folder = FtpChosenFolder(m_root, SelectedPath());
  const QString target = (folder.endsWith(u'/') ? folder : folder + QStringLiteral("/")) + name;
  const bool made = m_ftp->SetRemoteDir(target);
  if (!made) ErrorDialog(m_ftp->IndyError(), TDefaultMonitor::dmActiveForm);
  // SetRemoteDir has moved the connection into the target, so it goes back to the root before the
  // scan. This is done after a failure too, as the current directory may have changed.
  if (m_ftp->SetRemoteDir(m_root)) ReadTree();
  return made;
}

bool TFtpDirDialog::GoUp() {
  const QString parent = FtpParentFolder(m_root);
  // On failure the root and the tree stay as they were; m_root changes only once the server has
  // accepted the parent.
  if (!m_ftp->ChangeToDir(parent)) return false;
  m_root = parent;
  TStatusWindow status;
  status.ShowStatus(DefaultPos, Tr("FTP connection"), Tr("Searching for directories"), false, 10);
  ReadTree();
  m_base->setText(FtpBaseAddress(0, m_params.Host, m_params.Port, false, m_root));
  return true;
}

// subDir is written only on OK; a failed connection and Cancel both return false and leave it
// unchanged.
bool ShowFtpDirDialog(const TFtpParams& params, QString& subDir) {
  TFtpDirDialog dialog;
  TDialogDrivePrompts prompts;
  if (!dialog.Open(params, prompts)) return false;
  dialog.adjustSize();
  dialog.placeAt(DefaultPos);
  if (dialog.exec() != QDialog::Accepted) return false;
  subDir = dialog.Result();
  return true;
}
