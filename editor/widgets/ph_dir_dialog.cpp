/*
 * Lets the user enter a folder as text that may contain placeholders, by typing, inserting a
 * placeholder or browsing. All three ways end in m_dir, which holds the value while the dialog is
 * open. Execute drives one run: it fills the fields, places the window, waits for the answer and
 * copies the text out on OK. Whether the folder exists is not checked here.
 */
#include "editor/widgets/ph_dir_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/widgets/placeholder_dialog.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/translate.h"
#include "ui/widgets/shell_dir_dialog.h"

TPhDirDialog::TPhDirDialog(const QString& documents, QWidget* parent)
    : TKvDialog(parent), m_documents(documents) {
  setObjectName(QStringLiteral("PhDirDialog"));
  setWindowTitle(Tr("Select directory to be backed up"));
  auto* layout = new QVBoxLayout(this);
  m_hint = new QLabel(this);
  m_hint->setObjectName(QStringLiteral("lbHint"));
  m_hint->setWordWrap(true);
  layout->addWidget(m_hint);
  auto* label = new QLabel(Tr("&Directory to be backed up:"), this);
  layout->addWidget(label);
  auto* row = new QHBoxLayout;
  m_dir = new QLineEdit(this);
  m_dir->setObjectName(QStringLiteral("edDir"));
  m_dir->setMinimumWidth(420);
  // Makes the label's shortcut, the letter after the ampersand, move the focus to the edit field.
  label->setBuddy(m_dir);
  row->addWidget(m_dir, 1);
  m_placeholder = new QPushButton(QStringLiteral("%"), this);
  m_placeholder->setObjectName(QStringLiteral("btPlaceholder"));
  m_placeholder->setToolTip(Tr("Insert placeholder"));
  m_placeholder->setAccessibleName(Tr("Insert placeholder"));
  row->addWidget(m_placeholder);
  m_browse = new QPushButton(QStringLiteral("..."), this);
  m_browse->setObjectName(QStringLiteral("btBrowse"));
  m_browse->setToolTip(Tr("Select directory"));
  m_browse->setAccessibleName(Tr("Select directory"));
  row->addWidget(m_browse);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ResultButton(this, Tr("&OK"), "btnOk", true, QDialog::Accepted));
  buttons->addWidget(ResultButton(this, Tr("&Cancel"), "btnCancel", false, QDialog::Rejected));
  layout->addLayout(buttons);
  connect(m_placeholder, &QPushButton::clicked, this, &TPhDirDialog::InsertPlaceholder);
  connect(m_browse, &QPushButton::clicked, this, &TPhDirDialog::BrowseFolder);
  finishSetup();
}

void TPhDirDialog::Prepare(const QString& caption, const QString& dir) {
  m_hint->setText(caption);
  // Without a caption the hint is hidden and takes no room in the layout; adjustSize below then
  // fits the window to what remains.
  m_hint->setVisible(!caption.isEmpty());
  m_dir->setText(dir);
  adjustSize();
}

QString TPhDirDialog::Dir() const { return m_dir->text(); }

void TPhDirDialog::InsertPlaceholder() {
  const QString chosen = ShowPlaceHolderDialog(BelowWidget(m_placeholder), TPhType::ptPath);
  // Nothing chosen leaves both the text and its selection as they were.
  if (chosen.isEmpty()) return;
  m_dir->insert(chosen);  // replaces the selection, if any
  m_dir->setFocus();
}

void TPhDirDialog::BrowseFolder() {
  // The browser starts from the typed text, trimmed and with its placeholders expanded. The field
  // itself keeps the placeholders until a folder is accepted; then the chosen path replaces the
  // whole text.
  QString folder = GetExistingDir(ExpandPathPlaceholders(m_dir->text().trimmed()), m_documents);
  TShellDirDialog dialog(this);
  if (!dialog.Execute(Tr("Select directory to be backed up"), true, false, false, m_documents,
                      folder))
    return;
  // The browser answers with a trailing delimiter; the text keeps none but the root's.
  if (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  // For example, "/data/src/" arrives here as "/data/src", while "/" has size 1 and stays whole.
  m_dir->setText(folder);
  m_dir->setFocus();
}

bool TPhDirDialog::Execute(const QPoint& pos, const QString& caption, QString& dir) {
  Prepare(caption, dir);
  // A negative x or y stands for no given position: (-1, 200) opens at DefaultPos, while (0, 0) is
  // used as it is.
  placeAt(pos.x() < 0 || pos.y() < 0 ? DefaultPos : pos);
  m_dir->setFocus();
  if (exec() != QDialog::Accepted) return false;
  // Written only after OK, so a cancelled dialog leaves the caller's dir untouched. The text is
  // handed over as it stands in the field, neither trimmed nor expanded.
  dir = Dir();
  return true;
}

bool ShowPhDirDialog(const QPoint& pos, const QString& caption, QString& dir,
                     const QString& documents, QWidget* parent) {
  // The dialog lives on the stack and is destroyed on return, before the parent could delete it;
  // dir alone carries the result out.
  TPhDirDialog dialog(documents, parent);
  return dialog.Execute(pos, caption, dir);
}
