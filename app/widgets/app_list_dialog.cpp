/*
 * Edits a list of caption and path pairs in a modal dialog. Execute copies the caller's list into
 * m_list, the button handlers change that copy, and it goes back only after the dialog is
 * accepted. Show refills the list widget from m_list after an edit, so a row number in the widget
 * is also an index into m_list. Selected yields that index, and ShowPath sets the path field and
 * the buttons from it.
 */
#include "app/widgets/app_list_dialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/input_text_dialog.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/screen_positions.h"

namespace {

QPushButton* SideButton(QWidget* parent, const QString& text, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  // A push button in a QDialog is auto-default unless told otherwise; Enter would then press the
  // side button that has the focus instead of OK.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TAppListDialog::TAppListDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("AppListDialog"));
  setWindowTitle(Tr("Edit application list"));
  auto* layout = new QGridLayout(this);
  m_apps = new QListWidget(this);
  m_apps->setObjectName(QStringLiteral("lbApps"));
  m_apps->setMinimumSize(300, 200);
  layout->addWidget(m_apps, 0, 0);
  auto* side = new QVBoxLayout;
  m_add = SideButton(this, Tr("&Add ..."), "btAdd");
  m_remove = SideButton(this, Tr("&Remove"), "btRemove");
  m_change = SideButton(this, Tr("C&hange ..."), "btChange");
  m_rename = SideButton(this, Tr("Re&name ..."), "btRename");
  m_up = SideButton(this, Tr("Move item &up"), "btUp");
  m_down = SideButton(this, Tr("Move item &down"), "btDown");
  for (QPushButton* b : {m_add, m_remove, m_change, m_rename, m_up, m_down}) side->addWidget(b);
  side->addStretch();
  layout->addLayout(side, 0, 1);
  auto* pathRow = new QHBoxLayout;
  auto* pathLabel = new QLabel(Tr("&Path:"), this);
  m_path = new QLineEdit(this);
  m_path->setObjectName(QStringLiteral("edPath"));
  m_path->setReadOnly(true);
  pathLabel->setBuddy(m_path);
  pathRow->addWidget(pathLabel);
  pathRow->addWidget(m_path, 1);
  layout->addLayout(pathRow, 1, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ResultButton(this, Tr("&OK"), "btnOk", true, QDialog::Accepted));
  buttons->addWidget(ResultButton(this, Tr("&Cancel"), "btnCancel", false, QDialog::Rejected));
  layout->addLayout(buttons, 2, 0, 1, 2);
  // Covers selections made by the user; Show blocks this signal and calls ShowPath itself.
  connect(m_apps, &QListWidget::currentRowChanged, this, &TAppListDialog::ShowPath);
  connect(m_add, &QPushButton::clicked, this, &TAppListDialog::Add);
  connect(m_remove, &QPushButton::clicked, this, &TAppListDialog::Remove);
  connect(m_change, &QPushButton::clicked, this, &TAppListDialog::Change);
  connect(m_rename, &QPushButton::clicked, this, &TAppListDialog::Rename);
  connect(m_up, &QPushButton::clicked, this, [this] { Move(-1); });
  connect(m_down, &QPushButton::clicked, this, [this] { Move(1); });
  finishSetup();
}

void TAppListDialog::Prepare(const QString& title, const QString& appPath, const TAppList& list) {
  setWindowTitle(title);
  m_appPath = appPath;
  m_list = list;
  // m_list has to be assigned first, because Show reads it. An empty list selects row -1, which
  // means no entry.
  Show(m_list.empty() ? -1 : 0);
}

// Gives the current row as an index into m_list, or -1 when no row is current or the row lies
// beyond the list. Code that indexes m_list must test for the negative value first, since -1 cast
// to size_t becomes a huge index.
int TAppListDialog::Selected() const {
  const int row = m_apps->currentRow();
  return row >= 0 && row < static_cast<int>(m_list.size()) ? row : -1;
}

void TAppListDialog::Show(int selected) {
  // Clearing and refilling the widget would emit currentRowChanged while its rows do not yet match
  // m_list. With the signal blocked, ShowPath runs once, after the new row is set.
  const QSignalBlocker block(m_apps);
  m_apps->clear();
  for (const TAppDesc& app : m_list) m_apps->addItem(app.caption);
  m_apps->setCurrentRow(selected);
  ShowPath();
}

void TAppListDialog::ShowPath() {
  const int row = Selected();
  m_path->setText(row < 0 ? QString() : m_list[static_cast<size_t>(row)].path);
  // Add is left out because it needs no selected entry and must stay usable on an empty list.
  for (QPushButton* b : {m_remove, m_change, m_rename, m_up, m_down}) b->setEnabled(row >= 0);
}

QString TAppListDialog::ChooseProgram(const QString& start) const {
  TFileChoice choice;
  choice.title = Tr("Select application");
  const QFileInfo info(start);
  choice.folder = info.isFile() ? info.absolutePath() : start;
  if (info.isFile()) choice.fileName = info.fileName();
  choice.filter = Tr("Programs") + QStringLiteral("|*");
  const QStringList chosen = ChooseFiles(choice);
  return chosen.isEmpty() ? QString() : chosen.constFirst();
}

// caption carries the proposed text in and the edited text out. The callers pass a local string
// and store it only on true, so a cancelled or refused text leaves m_list as it was.
bool TAppListDialog::EditCaption(const QPushButton* button, const QString& program,
                                 QString& caption) {
  if (!ShowInputTextDialog(BottomLeftPos(*button),
                           SafeFormat(Tr("Application (%s)"), QFileInfo(program).fileName()),
                           Tr("Description:"), false, caption))
    return false;
  // The settings file keeps "description|program": a "|" would cut the description.
  if (caption.contains(u'|')) {
    ErrorMsg(Tr("The description must not contain \"|\"!"));
    return false;
  }
  return true;
}

// Nothing enters the list until both the program and its description are accepted. The new entry
// goes to the end and is selected: with three entries before, Show gets index 3.
void TAppListDialog::Add() {
  const int row = Selected();
  const QString program =
      ChooseProgram(row < 0 ? m_appPath : m_list[static_cast<size_t>(row)].path);
  if (program.isEmpty()) return;
  // Only the last extension is dropped: "new tool.sh" proposes "new tool", and "a.b.sh" proposes
  // "a.b".
  QString caption = QFileInfo(program).completeBaseName();
  if (!EditCaption(m_add, program, caption)) return;
  m_list.push_back({caption, program});
  Show(static_cast<int>(m_list.size()) - 1);
}

void TAppListDialog::Remove() {
  const int row = Selected();
  if (row < 0 || !ConfirmMsgAt(BottomLeftPos(*m_remove),
                               SafeFormat(Tr("Remove application: \"%s\"?"),
                                          m_list[static_cast<size_t>(row)].caption),
                               TMsgDlgBtn::mbYes, TDefaultMonitor::dmActiveForm))
    return;
  // RemoveApp returns the row to select next. Removing row 1 of three entries selects the one that
  // moved up into row 1; removing the only entry gives -1.
  Show(RemoveApp(m_list, row));
}

void TAppListDialog::Change() {
  const int row = Selected();
  if (row < 0) return;
  const QString program = ChooseProgram(m_list[static_cast<size_t>(row)].path);
  if (program.isEmpty()) return;
  // The proposal comes from the new program, not from the old description, which would no longer
  // fit it.
  QString caption = QFileInfo(program).completeBaseName();
  if (!EditCaption(m_change, program, caption)) return;
  m_list[static_cast<size_t>(row)] = {caption, program};
  Show(row);
}

void TAppListDialog::Rename() {
  const int row = Selected();
  if (row < 0) return;
  TAppDesc& app = m_list[static_cast<size_t>(row)];
  QString caption = app.caption;
  if (!EditCaption(m_rename, app.path, caption)) return;
  app.caption = caption;
  Show(row);
}

// MoveApp returns the row that Show then selects, so the selection follows the entry and the
// button can be pressed again.
void TAppListDialog::Move(int delta) { Show(MoveApp(m_list, Selected(), delta)); }

bool TAppListDialog::Execute(const QPoint& pos, const QString& title, const QString& appPath,
                             TAppList& list) {
  Prepare(title, appPath, list);
  adjustSize();
  // One negative coordinate is enough to drop the point: (-1, 200) gives DefaultPos.
  placeAt(pos.x() < 0 || pos.y() < 0 ? DefaultPos : pos);
  m_apps->setFocus();
  if (exec() != QDialog::Accepted) return false;
  list = m_list;
  return true;
}

bool ShowAppListDialog(const QPoint& pos, const QString& title, const QString& appPath,
                       TAppList& list, QWidget* parent) {
  TAppListDialog dialog(parent);
  return dialog.Execute(pos, title, appPath, list);
}
