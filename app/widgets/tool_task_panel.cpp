/*
 * Shows one kind of tool task, restore, verify or clean-up: its list on the left and the selected
 * task on the right. The kind picks the texts and, through List() and Current(), the settings that
 * the panel changes in place. Selecting a row runs ShowInfo, which reads the task file, makes its
 * path the current one and switches the buttons. The methods that add, remove or sort entries
 * first change List() and, where needed, Current(), then call Changed(), which reloads the model,
 * saves and lets Refresh select the current task's row.
 */
#include "app/widgets/tool_task_panel.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include "app/task_list_rules.h"
#include "app/tool_task_links.h"
#include "app/widgets/task_list_model.h"
#include "foundation/desktop_shortcut.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/shell_folders.h"
#include "foundation/system_error.h"
#include "foundation/task_placeholders.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/screen_positions.h"

namespace {

// The texts of a kind, in the order restore, verify, clean-up.
struct TKindTexts {
  const char* list;
  const char* selected;
  const char* open;
  const char* filter;
  const char* name;
};
// Indexed by the value of TToolKind, like kPages and kLists in the constructor, so the three
// tables keep the same order. The %s of a filter takes the file extension, and the last text
// replaces the * in object names.
constexpr TKindTexts kTexts[] = {
    {"My restore tasks", "Selected restore task:", "Load restore task", "Restore tasks|*.%s",
     "Rest"},
    {"My verify tasks", "Selected verify task:", "Load verify task", "Verify tasks|*.%s", "Verify"},
    {"My cleanup tasks", "Selected cleanup task:", "Load cleanup task", "Cleanup tasks|*.%s",
     "Clean"},
};

// For the verify kind "bb*New" becomes "bbVerifyNew". A name without *, such as "edCleanDir",
// stays as it is.
QByteArray Name(TToolKind kind, const char* part) {
  return QByteArray(part).replace('*', kTexts[static_cast<int>(kind)].name);
}

QPoint BottomRight(const QWidget* w) { return w->mapToGlobal(QPoint(w->width(), w->height())); }

}  // namespace

TToolTaskPanel::TToolTaskPanel(TToolKind kind, TPageServices& services, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_services(services) {
  static const char* const kPages[] = {"tsRestore", "tsVerify", "tsCleanup"};
  setObjectName(QString::fromLatin1(kPages[static_cast<int>(kind)]));
  const TKindTexts& texts = kTexts[static_cast<int>(kind)];
  m_model = new TTaskListModel(
      List(), [this](const QString& entry) { return Resolve(entry); }, this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* listBox = new QGroupBox(Tr(texts.list), this);
  auto* grid = new QGridLayout(listBox);
  static const char* const kLists[] = {"lbMyRestores", "lbMyVerify", "lbMyCleanup"};
  m_list = new QListView(listBox);
  m_list->setObjectName(QString::fromLatin1(kLists[static_cast<int>(kind)]));
  m_list->setModel(m_model);
  m_list->setUniformItemSizes(true);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Connected after setModel, because setModel gives the view a new selection model and a
  // connection to the old one would stay silent.
  connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) { ShowInfo(m_model->PathOf(index.row())); });
  // The first click has already made the row current, so EditTask opens the one under the mouse.
  connect(m_list, &QListView::doubleClicked, this, [this] { EditTask(); });
  grid->addWidget(m_list, 0, 0, 1, 4);
  grid->addWidget(Button(Tr("&New"), "bb*New", Tr("Create new task"), &TToolTaskPanel::NewTask), 1,
                  0);
  grid->addWidget(Button(Tr("&Open"), "bb*Open", Tr("Select a task"), &TToolTaskPanel::OpenTasks),
                  1, 1);
  grid->addWidget(Button(Tr("Sort"), "bb*Sort", Tr("Sort alphabetically"), &TToolTaskPanel::Sort),
                  1, 2);
  grid->addWidget(
      Button(Tr("Up"), "bb*Up", Tr("Move selected entries one up"), &TToolTaskPanel::MoveUp), 2, 0);
  grid->addWidget(Button(Tr("Down"), "bb*Down", Tr("Move selected entries one down"),
                         &TToolTaskPanel::MoveDown),
                  2, 1);
  grid->addWidget(
      Button(Tr("Remove"), "bb*Remove", Tr("Remove selected entry"), &TToolTaskPanel::Remove), 2,
      2);
  grid->addWidget(Button(Tr("Remove all"), "bb*RemAll", Tr("Remove all tasks from list"),
                         &TToolTaskPanel::RemoveAll),
                  2, 3);
  layout->addWidget(listBox, 2);

  auto* infoBox = new QGroupBox(Tr(texts.selected), this);
  auto* info = new QGridLayout(infoBox);
  auto field = [&](const char* name) {
    auto* edit = new QLineEdit(infoBox);
    edit->setObjectName(QString::fromLatin1(Name(kind, name)));
    edit->setReadOnly(true);
    return edit;
  };
  m_task = field("ed*Task");
  info->addWidget(m_task, 0, 0, 1, 4);
  m_from = field(kind == TToolKind::kCleanup ? "edCleanDir" : "ed*From");
  // The clean-up kind shows a single directory, so m_source and m_to are made for the other kinds
  // alone; ShowInfo tests both before use.
  if (kind == TToolKind::kCleanup) {
    info->addWidget(new QLabel(Tr("Directory:"), infoBox), 1, 0, 1, 4);
  } else {
    m_source = new QLabel(infoBox);
    info->addWidget(m_source, 1, 0, 1, 4);
  }
  info->addWidget(m_from, 2, 0, 1, 4);
  if (kind != TToolKind::kCleanup) {
    info->addWidget(
        new QLabel(kind == TToolKind::kRestore ? Tr("Restore to:") : Tr("Compare with:"), infoBox),
        3, 0, 1, 4);
    m_to = field("ed*To");
    info->addWidget(m_to, 4, 0, 1, 4);
  }
  m_info = new QLabel(infoBox);
  m_info->setObjectName(QString::fromLatin1(Name(kind, "la*Info")));
  m_info->setWordWrap(true);
  m_info->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  info->addWidget(m_info, 5, 0, 1, 4);
  info->setRowStretch(5, 1);
  auto* edit = Button(Tr("&Edit"), "bb*Edit", Tr("Edit selected task"), &TToolTaskPanel::EditTask);
  auto* start =
      Button(Tr("&Start"), "bb*Start", Tr("Start selected task"), &TToolTaskPanel::StartTask);
  auto* shortcut = Button(Tr("Shortc&ut"), "bb*Shortcut", Tr("Create desktop shortcut"),
                          &TToolTaskPanel::CreateShortcut);
  m_scheduler =
      Button(Tr("Tas&k Scheduler"), "bb*Schedule", Tr("Schedule task with a systemd user timer"),
             &TToolTaskPanel::AddToScheduler);
  info->addWidget(edit, 6, 0);
  info->addWidget(start, 6, 1);
  info->addWidget(shortcut, 6, 2);
  info->addWidget(m_scheduler, 6, 3);
  // start comes first, because StartTask places its question at the first button of this list. The
  // edit button is left out and stays enabled for a missing file; m_scheduler depends on a second
  // condition and is switched on its own.
  m_taskButtons = {start, shortcut};
  m_scheduler->setEnabled(false);
  layout->addWidget(infoBox, 3);
}

QPushButton* TToolTaskPanel::Button(const QString& text, const char* name, const QString& hint,
                                    void (TToolTaskPanel::*slot)()) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(QString::fromLatin1(Name(m_kind, name)));
  button->setToolTip(hint);
  connect(button, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
  return button;
}

// Returns the list in the settings itself, not a copy: after a change made through it the model
// needs Reload and the settings need save.
TTaskList& TToolTaskPanel::List() {
  TGlobalSettings& s = m_services.context.settings;
  return m_kind == TToolKind::kRestore  ? s.RestoreList
         : m_kind == TToolKind::kVerify ? s.VerifyList
                                        : s.CleanupList;
}

QString& TToolTaskPanel::Current() {
  TGlobalSettings& s = m_services.context.settings;
  return m_kind == TToolKind::kRestore  ? s.CurrentRest
         : m_kind == TToolKind::kVerify ? s.CurrentVerify
                                        : s.CurrentClean;
}

QString TToolTaskPanel::TaskFolder() const { return m_services.context.state.TaskFolder; }

QString TToolTaskPanel::Resolve(const QString& entry) const {
  return MakeTaskPath(ExpandPathPlaceholders(entry), ToolTaskExtension(m_kind),
                      m_services.context.state);
}

// -1 means that no row is current; callers test for it or, as OpenTasks does, raise it to 0.
int TToolTaskPanel::SelectedRow() const {
  return m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
}

void TToolTaskPanel::ShowInfo(const QString& path) {
  const TToolTaskInfo info = ReadToolTaskInfo(m_kind, path, QDate::currentDate());
  // Set for a missing file too, so the path stays current while the field shows the problem
  // instead of the name. An empty path leaves the field empty.
  Current() = path;
  m_task->setText(info.exists ? info.name : path.isEmpty() ? QString() : TaskFileProblem(path));
  m_task->setToolTip(path);
  m_from->setText(info.from);
  if (m_to) m_to->setText(info.to);
  if (m_source) m_source->setText(info.sourceKind);
  m_info->setText(QString(info.info).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  for (QPushButton* b : m_taskButtons) b->setEnabled(info.exists);
  m_taskShown = info.exists;
  // Needs both halves: a task file that exists and a scheduler that is available.
  // SetSchedulerAvailable repeats the test when the second one changes.
  m_scheduler->setEnabled(m_taskShown && m_schedulerAvailable);
}

bool TToolTaskPanel::Refresh() {
  TTaskList& list = List();
  if (CutToolTaskList(list)) {
    m_model->Reload();
    m_services.save();
  }
  int row = RowOfTask(list, Current(), TaskFolder());
  // A current task that is not in the list gives way to the first entry; an empty list leaves -1,
  // which clears the panel and returns false.
  if (row < 0) row = list.isEmpty() ? -1 : 0;
  if (row < 0) {
    ShowInfo(QString());
    return false;
  }
  m_list->selectionModel()->setCurrentIndex(m_model->index(row),
                                            QItemSelectionModel::ClearAndSelect);
  // Called directly as well, because currentChanged is not sent when the row was current already,
  // although its file may have changed.
  ShowInfo(m_model->PathOf(row));
  return true;
}

// Expects List() and Current() to be up to date, since Refresh looks for the row by the path in
// Current(). The model is reloaded first, so that its rows match the list.
void TToolTaskPanel::Changed() {
  m_model->Reload();
  m_services.save();
  Refresh();
}

void TToolTaskPanel::NewTask() {
  const QString name =
      m_services.routes.NewToolTask(m_kind, m_services.context.settings.CurrentTask);
  // An empty name leaves the list and the current task as they are. Otherwise Current() is set
  // before Changed(), so that Refresh can select the new task.
  if (name.isEmpty()) return;
  Current() = name;
  AddTaskToList(List(), TaskListName(name, TaskFolder()), 0);
  Changed();
}

void TToolTaskPanel::OpenFromHistory(const QString& entry, const QPoint& pos) {
  const QString path = Resolve(entry);
  if (QFileInfo(path).isFile()) {
    m_services.routes.EditToolTask(m_kind, path);
    return;
  }
  ErrorMsgAt(pos, SafeFormat(Tr("File\r\n\"%s\"\r\nnot found!"), path), TDefaultMonitor::dmPrimary);
  const int row = RowOfTask(List(), path, TaskFolder());
  if (row < 0) return;
  RemoveTaskEntries(List(), {row});
  // Cleared if it was the missing task, so that Changed() falls back to the first entry; another
  // current task is kept.
  if (Current() == path) Current().clear();
  Changed();
}

void TToolTaskPanel::EditTask() {
  if (Current().isEmpty()) return;
  const QString name = m_services.routes.EditToolTask(m_kind, Current());
  if (name.isEmpty()) return;
  Current() = name;
  AddTaskToList(List(), TaskListName(name, TaskFolder()), 0);
  Changed();
}

void TToolTaskPanel::OpenTasks() {
  const TKindTexts& texts = kTexts[static_cast<int>(m_kind)];
  TFileChoice choice;
  choice.title = Tr(texts.open);
  choice.folder = StartFolderOf(Current(), TaskFolder());
  // With the extension rsj the untranslated filter reads "Restore tasks|*.rsj|all|*.*".
  choice.filter = SafeFormat(Tr(texts.filter), ToolTaskExtension(m_kind)) + Tr("|all|*.*");
  choice.multiple = true;
  const QStringList files = ChooseFiles(choice);
  if (files.isEmpty()) return;
  if (files.size() == 1) {
    AddTaskToList(List(), TaskListName(files.first(), TaskFolder()), std::max(SelectedRow(), 0));
  } else {
    // From the last to the first at the top, so that they stand there in their order.
    for (auto it = files.rbegin(); it != files.rend(); ++it)
      AddTaskToList(List(), TaskListName(*it, TaskFolder()), -1);
  }
  Current() = files.first();
  Changed();
}

void TToolTaskPanel::StartTask() {
  const QString task = Current();
  // Looks at the disk again, as the file can have gone since ShowInfo enabled the button.
  if (task.isEmpty() || !QFileInfo(task).isFile()) return;
  TMainWindowContext& c = m_services.context;
  const int wait = c.state.ProgramSettings.ViewSettings.AutoWaitTime;
  if (m_kind == TToolKind::kVerify &&
      !ConfirmMsgAt(BottomRight(m_taskButtons.first()),
                    SafeFormat(Tr("Start verify task \"%s\"?"), QFileInfo(task).fileName()),
                    TMsgDlgBtn::mbYes, TDefaultMonitor::dmMainForm))
    return;
  // The function uses locals by reference, so runGuarded has to be done with it before it returns.
  m_services.runGuarded([&] {
    switch (m_kind) {
      case TToolKind::kRestore:
        c.jobs.StartRestoreJob(task, wait, 0, TInteraction::iaPrompt);
        break;
      case TToolKind::kVerify:
        c.jobs.StartVerifyJob(task, GetLogModeBits(8), wait, 0, TInteraction::iaPrompt);
        break;
      case TToolKind::kCleanup:
        c.jobs.StartCleanupJob(task, wait, 0, TInteraction::iaPrompt);
        break;
    }
  });
  // Reads the task file again, so that the panel shows what it holds after the run.
  ShowInfo(task);
}

void TToolTaskPanel::Move(bool up) {
  const int row = SelectedRow();
  if (row < 0) return;
  const QList<int> moved = MoveTaskEntries(List(), {row}, up);
  m_model->Reload();
  m_services.save();
  // Selects the row that MoveTaskEntries reports, or the old one when it reports none: if row 2
  // moves to 1, row 1 becomes current.
  m_list->selectionModel()->setCurrentIndex(m_model->index(moved.value(0, row)),
                                            QItemSelectionModel::ClearAndSelect);
}

void TToolTaskPanel::Sort() {
  if (List().isEmpty()) return;
  if (!ConfirmMsgAt(BottomRight(m_list), Tr("Sort tasks alphabetically?"), TMsgDlgBtn::mbYes,
                    TDefaultMonitor::dmMainForm))
    return;
  // Current() keeps its path, so Refresh can find the same task at its new row.
  SortTaskBlocks(List());
  Changed();
}

void TToolTaskPanel::Remove() {
  const int row = SelectedRow();
  if (List().isEmpty() || row < 0) return;
  if (!ConfirmMsgAt(BottomRight(m_list), Tr("Remove selected items from list?"), TMsgDlgBtn::mbYes,
                    TDefaultMonitor::dmMainForm))
    return;
  // Only the entry goes; the task file stays.
  const int next = RemoveTaskEntries(List(), {row});
  // A negative row leaves Current() empty; Refresh then takes the first entry, or clears the panel
  // if there is none.
  Current() = next < 0 ? QString() : m_model->PathOf(next);
  Changed();
}

void TToolTaskPanel::RemoveAll() {
  if (List().isEmpty()) return;
  if (!ConfirmMsgAt(BottomRight(m_list), Tr("Remove all items from list?"), TMsgDlgBtn::mbNo,
                    TDefaultMonitor::dmMainForm))
    return;
  List().clear();
  Current().clear();
  Changed();
}

void TToolTaskPanel::CreateShortcut() {
  const QString task = Current();
  if (task.isEmpty()) return;
  const QString desktop = GetShellFolder(CSIDL_DESKTOPDIRECTORY);
  const auto linkOf = [&desktop](const QString& name) {
    return ShortcutFileName(QDir(desktop).filePath(name + QStringLiteral(".lnk")));
  };
  // ToolShortcutOf is asked twice: first for the link's name, to see if that file is there, then
  // with the answer, for the question and the name to use.
  const bool exists = QFileInfo::exists(linkOf(ToolShortcutOf(m_kind, task, false).linkName));
  const TToolShortcut shortcut = ToolShortcutOf(m_kind, task, exists);
  const QPoint at = BottomLeftPos(*m_from);
  if (!ConfirmMsgAt(at, shortcut.question, TMsgDlgBtn::mbYes, TDefaultMonitor::dmMainForm)) return;
  // Made after the question, so that a refusal leaves no new folder behind.
  QDir().mkpath(desktop);
  // The :: picks the free function; without it the name would mean this method. A result of 0 is
  // success, another value is shown as a system error.
  const qint32 result =
      ::CreateShortcut(linkOf(shortcut.linkName), QCoreApplication::applicationFilePath(),
                       shortcut.arguments, TaskFolder(), shortcut.description, false);
  if (result != 0) {
    ErrorMsgAt(at,
               Tr("Error creating desktop shortcut!") + QStringLiteral("\r\n") +
                   SystemErrorMessage(static_cast<std::uint32_t>(result)),
               TDefaultMonitor::dmMainForm);
    return;
  }
  RefreshDesktop();
}

void TToolTaskPanel::SetSchedulerAvailable(bool available) {
  // Kept for ShowInfo, which needs it again at the next selection.
  m_schedulerAvailable = available;
  m_scheduler->setEnabled(m_taskShown && available);
}

void TToolTaskPanel::AddToScheduler() {
  if (!Current().isEmpty()) m_services.routes.ScheduleToolTask(m_kind, Current());
}
