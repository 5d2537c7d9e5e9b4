/*
 * Runs the window in which backup schedules are listed, edited and given shortcuts and scheduled
 * starts. The constructor loads the settings, builds the widgets and fills the list. After that
 * the buttons change m_settings.Schedules, RefreshActive marks the schedules that have a scheduled
 * start, and Rebuild hands the list to the model and selects a row. ShowEdit and Edited carry
 * values into and out of the editor, whose content reaches the list through Add and Replace.
 * m_updating silences the handlers of the list and the steps box while code changes the widgets,
 * and done writes the settings.
 */
#include "planer/widgets/haupt_form.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "foundation/companion_utils.h"
#include "foundation/desktop_shortcut.h"
#include "foundation/help_file.h"
#include "foundation/path_utils.h"
#include "foundation/program_info.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/shell_folders.h"
#include "foundation/system_error.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "planer/check_input.h"
#include "planer/widgets/schedule_list_model.h"
#include "ui/msg_dialog_layout.h"
#include "ui/widgets/desktop_icon_dialog.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/screen_positions.h"
#include "winsched/task_maintenance.h"
#include "winsched/widgets/task_schedule_dialog.h"

namespace {

QPushButton* Button(QWidget* parent, const QString& text, const char* name) {
  return DialogButton(parent, text, name, false);
}

// A label that gives its accelerator to buddy.
QLabel* Labelled(QWidget* parent, const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

// Members are initialized in the order of their declaration, so m_context has to be declared
// before m_store, which reads from it. The parameter context has been moved from by then and must
// not be used in the body.
THauptForm::THauptForm(THauptFormContext context, IProgramStarter& starter, QWidget* parent)
    : TKvDialog(parent),
      m_context(std::move(context)),
      m_starter(starter),
      m_store(m_context.Setup.IniName, m_context.DefaultJobDir) {
  setObjectName(QStringLiteral("HauptForm"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setWindowTitle(Tr("Configure backup schedules") + QStringLiteral(" (") +
                 QString::fromLatin1(kv::kVersionText) + QLatin1Char(')'));
  QString error;
  // A load error is reported, and the window still opens with the settings that Load returned.
  m_settings = m_store.Load(error);
  if (!error.isEmpty()) ErrorMsg(error);
  m_context.Setup.JobDir = m_settings.JobDir;

  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  m_model = new TScheduleListModel(this);
  m_list = new QTreeView(this);
  m_list->setObjectName(QStringLiteral("lvSchedules"));
  // This has to come before the header is sized and the selection is connected below, as setModel
  // gives the view its columns and a new selection model.
  m_list->setModel(m_model);
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setAllColumnsShowFocus(true);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  // The task's name takes the width the other columns leave, so that the type column
  // stays in view at the window's size in every language.
  m_list->header()->setStretchLastSection(false);
  left->addWidget(m_list, 1);

  auto* editor = new QGroupBox(Tr("Backup schedule"), this);
  editor->setObjectName(QStringLiteral("gbEditor"));
  auto* form = new QFormLayout(editor);
  m_name = new QLineEdit(editor);
  m_name->setObjectName(QStringLiteral("edName"));
  m_name->setToolTip(Tr("Name of the schedule, also of its desktop shortcut and scheduled start"));
  form->addRow(Tr("&Name:"), m_name);
  auto* taskRow = new QHBoxLayout;
  m_task = new QLineEdit(editor);
  m_task->setObjectName(QStringLiteral("edTask"));
  m_task->setToolTip(Tr("Backup task file"));
  taskRow->addWidget(m_task, 1);
  auto* selectTask = new QToolButton(editor);
  selectTask->setObjectName(QStringLiteral("btSelectTask"));
  selectTask->setText(QStringLiteral("..."));
  selectTask->setToolTip(Tr("Select backup task"));
  taskRow->addWidget(selectTask);
  // The form layout sets no buddy for a row whose field is a layout, so Labelled names the widget
  // that the accelerator should reach.
  form->addRow(Labelled(editor, Tr("&Backup task:"), m_task), taskRow);
  auto* numbers = new QHBoxLayout;
  m_cycles = new QSpinBox(editor);
  m_cycles->setObjectName(QStringLiteral("seCycles"));
  // A spin box pulls a value outside its range to the nearest end, so a schedule with 0 cycles
  // would be shown with 1.
  m_cycles->setRange(1, 499);
  m_cycles->setToolTip(Tr("Number of cycles kept before the step numbers start again"));
  m_steps = new QSpinBox(editor);
  m_steps->setObjectName(QStringLiteral("seSteps"));
  m_steps->setRange(2, 999);
  m_steps->setToolTip(Tr("Steps per cycle; 7 makes a weekly schedule"));
  numbers->addWidget(m_cycles);
  numbers->addWidget(Labelled(editor, Tr("&Steps:"), m_steps));
  numbers->addWidget(m_steps);
  numbers->addStretch(1);
  form->addRow(Labelled(editor, Tr("C&ycles:"), m_cycles), numbers);
  m_weekday = new QComboBox(editor);
  m_weekday->setObjectName(QStringLiteral("cbWeekday"));
  // The blank entry comes first so that an index equals the day number of a schedule: 0 none, 1
  // Monday, 7 Sunday.
  m_weekday->addItem(QString());
  for (int day = 1; day <= 7; ++day)
    m_weekday->addItem(QLocale().dayName(day, QLocale::LongFormat));
  m_weekday->setToolTip(Tr("Day of the full backup of a weekly schedule"));
  form->addRow(Tr("Full backup on &weekday:"), m_weekday);
  m_mode = new QComboBox(editor);
  m_mode->setObjectName(QStringLiteral("cbMode"));
  // The order matters: ShowEdit and Edited take index 0 for differential.
  m_mode->addItems({Tr("Differential"), Tr("Incremental")});
  m_mode->setToolTip(Tr("Kind of the backups between the full backups"));
  form->addRow(Tr("&Mode:"), m_mode);
  m_modeGroup = editor;
  left->addWidget(editor);
  layout->addLayout(left, 1);

  auto* buttons = new QVBoxLayout;
  QPushButton* newButton = Button(this, Tr("N&ew"), "btNew");
  QPushButton* add = Button(this, Tr("&Add"), "btAdd");
  QPushButton* replace = Button(this, Tr("&Replace"), "btReplace");
  QPushButton* remove = Button(this, Tr("Remo&ve"), "btRemove");
  QPushButton* editTask = Button(this, Tr("Edit backup &task"), "btEditTask");
  QPushButton* shortcut = Button(this, Tr("&Desktop shortcut"), "btShortcut");
  m_createSched = Button(this, Tr("Create scheduled tas&k"), "btCreateSched");
  m_editSched = Button(this, Tr("Ed&it scheduled task"), "btEditSched");
  QPushButton* info = Button(this, Tr("In&fo"), "btInfo");
  QPushButton* help = Button(this, Tr("&Help"), "btHelp");
  QPushButton* close = Button(this, Tr("&Close"), "btClose");
  for (QPushButton* b : {newButton, add, replace, remove}) buttons->addWidget(b);
  buttons->addSpacing(12);
  for (QPushButton* b : {editTask, shortcut, m_createSched, m_editSched}) buttons->addWidget(b);
  buttons->addStretch(1);
  for (QPushButton* b : {info, help, close}) buttons->addWidget(b);
  layout->addLayout(buttons);

  const bool scheduling = m_context.Scheduler != nullptr;
  m_createSched->setEnabled(scheduling);
  m_editSched->setEnabled(scheduling);
  if (!scheduling) {
    const QString why = Tr("Scheduled starts are not available on this system");
    m_createSched->setToolTip(why);
    m_editSched->setToolTip(why);
  }

  // Loads the editor when the user moves to another row; row changes made by Rebuild and SelectRow
  // come with m_updating set and are ignored.
  connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (!m_updating && current.isValid()) SelectRow(current.row());
          });
  // Activating the row that is already current raises no row change, so this connection brings its
  // stored values back into the editor.
  connect(m_list, &QTreeView::activated, this,
          [this](const QModelIndex& i) { SelectRow(i.row()); });
  connect(m_list, &QTreeView::doubleClicked, this, [this] { EditTask(); });
  connect(m_steps, &QSpinBox::valueChanged, this, [this](int steps) { StepsChanged(steps); });
  // activated is emitted for the user's choice but not for setCurrentIndex, so ShowEdit and
  // StepsChanged do not trigger WeekdayChosen.
  connect(m_weekday, &QComboBox::activated, this, [this](int index) { WeekdayChosen(index); });
  connect(selectTask, &QToolButton::clicked, this, [this] { SelectTask(); });
  connect(newButton, &QPushButton::clicked, this, [this] { NewSchedule(); });
  connect(add, &QPushButton::clicked, this, [this] { AddSchedule(); });
  connect(replace, &QPushButton::clicked, this, [this] { ReplaceSchedule(); });
  connect(remove, &QPushButton::clicked, this, [this] { RemoveSchedule(); });
  connect(editTask, &QPushButton::clicked, this, [this] { EditTask(); });
  connect(shortcut, &QPushButton::clicked, this, [this] { CreateDesktopShortcut(); });
  connect(m_createSched, &QPushButton::clicked, this, [this] { CreateScheduledTask(); });
  connect(m_editSched, &QPushButton::clicked, this, [this] { EditScheduledTask(); });
  connect(info, &QPushButton::clicked, this, [this] {
    InfoMsgAt(TopLeftPos(*m_modeGroup), GetAboutText(m_context.Setup.KvPath, QString(), 2),
              TDefaultMonitor::dmMainForm);
  });
  connect(help, &QPushButton::clicked, this, [] {
    ShowHelp(QStringLiteral("kv-planer.html"), [](const QString& t) { ErrorMsg(t); });
  });
  connect(close, &QPushButton::clicked, this, [this] { done(mrCancel); });

  // The Active flags have to be set before Rebuild passes the schedules to the model, or the "A"
  // column would lack its marks. With an empty list no row is selected, and the editor gets the
  // values of a new schedule.
  RefreshActive();
  Rebuild(m_settings.Schedules.isEmpty() ? -1 : 0);
  if (m_settings.Schedules.isEmpty()) ShowEdit(NewScheduleEdit());
  resize(760, 420);
  m_list->header()->resizeSection(0, 140);
  m_list->header()->resizeSection(2, 24);
  for (int column : {3, 4, 5, 6}) m_list->header()->resizeSection(column, 64);
  m_list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  // The stored place is used when both coordinates are 0 or more. resize has to run before this,
  // as size() enters the fitting; without a primary screen 96 ppi is assumed.
  if (m_settings.Left >= 0 && m_settings.Top >= 0) {
    QList<QRect> workAreas;
    for (const QScreen* screen : QGuiApplication::screens())
      workAreas.append(screen->availableGeometry());
    const QScreen* primary = QGuiApplication::primaryScreen();
    const int ppi = primary ? qRound(primary->logicalDotsPerInch()) : 96;
    move(PlanerWindowPlace(QRect(QPoint(m_settings.Left, m_settings.Top), size()), workAreas, ppi));
  }
  finishSetup();
}

THauptForm::~THauptForm() = default;

// Reads the editor without changing the list. Surrounding blanks are cut off, a disabled weekday
// box counts as 0, and Silent comes from m_silent, where ShowEdit put it, as no widget holds it.
TScheduleEdit THauptForm::Edited() const {
  TScheduleEdit edit;
  edit.Name = m_name->text().trimmed();
  edit.Task = m_task->text().trimmed();
  edit.Cycles = m_cycles->value();
  edit.Steps = m_steps->value();
  edit.Weekday = m_weekday->isEnabled() ? m_weekday->currentIndex() : 0;
  edit.Diff = m_mode->currentIndex() == 0;
  edit.Silent = m_silent;
  return edit;
}

// Fills the editor while m_updating keeps StepsChanged quiet. The flag is no counter and ends as
// false, so a caller that needs the handlers silent afterwards has to set it again, as SelectRow
// does.
void THauptForm::ShowEdit(const TScheduleEdit& edit) {
  m_updating = true;
  m_name->setText(edit.Name);
  m_task->setText(edit.Task);
  m_cycles->setValue(edit.Cycles);
  m_steps->setValue(edit.Steps);
  m_weekday->setEnabled(edit.Steps == 7);
  m_weekday->setCurrentIndex(edit.Weekday);
  m_mode->setCurrentIndex(edit.Diff ? 0 : 1);
  m_silent = edit.Silent;
  // The blank entry is not remembered, so raising or lowering the steps to 7 after a schedule of
  // 10 steps brings back the weekday last shown or chosen.
  if (edit.Weekday > 0) m_lastWd = edit.Weekday;
  m_updating = false;
}

// Shows a row's schedule and makes the row current; a row outside the list is ignored. When the
// row change handler calls this, the row is current already and the work ends after ShowEdit.
// Otherwise the selection moves with m_updating set, so that the handler does not load the editor
// a second time.
void THauptForm::SelectRow(int row) {
  if (row < 0 || row >= m_settings.Schedules.size()) return;
  ShowEdit(EditOfSchedule(m_settings.Schedules[row]));
  if (CurrentRow() != row) {
    m_updating = true;
    m_list->setCurrentIndex(m_model->index(row, 0));
    m_updating = false;
  }
}

int THauptForm::CurrentRow() const {
  const QModelIndex current = m_list->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void THauptForm::StepsChanged(int steps) {
  if (m_updating) return;
  m_weekday->setEnabled(steps == 7);
  m_weekday->setCurrentIndex(WeekdayForSteps(steps, m_lastWd));
}

void THauptForm::WeekdayChosen(int index) {
  // A weekly schedule needs a day, so choosing the blank entry gives Monday; the index is read
  // again afterwards to remember the corrected day.
  if (index == 0) m_weekday->setCurrentIndex(1);
  m_lastWd = m_weekday->currentIndex();
}

// Selecting selectRow also loads it into the editor, replacing what was typed there; -1 leaves the
// editor as it is. The row has to fit the changed list.
void THauptForm::Rebuild(int selectRow) {
  m_updating = true;
  m_model->SetSchedules(m_settings.Schedules);
  m_updating = false;
  if (selectRow >= 0) SelectRow(selectRow);
}

// Checks the schedule that the editor would make; editing is the row to be replaced, or -1 for an
// addition. After the message the focus goes to a field, or for code 2 the file choice opens. The
// result is false even when a file is chosen there, so the user has to press the button again.
bool THauptForm::InputValid(int editing) {
  const TInputCheck check = CheckInput(editing, ScheduleOfEdit(Edited()), m_settings.Schedules);
  if (check.Code == 0) return true;
  ErrorMsg(check.Message);
  switch (check.Code) {
    case 1:
      m_name->setFocus();
      break;
    case 2:
      SelectTask();
      break;
    case 3:
      m_cycles->setFocus();
      break;
    default:
      m_steps->setFocus();
      break;
  }
  return false;
}

// The list and its current row stay as they are, so Replace would still act on that row.
void THauptForm::NewSchedule() {
  ShowEdit(NewScheduleEdit());
  m_lastWd = 1;
  m_name->setFocus();
}

void THauptForm::AddSchedule() {
  if (!InputValid(-1)) return;
  m_settings.Schedules.append(ScheduleOfEdit(Edited()));
  // A schedule made from the editor has Active false, so the marks are looked up again before the
  // list is shown.
  RefreshActive();
  Rebuild(static_cast<int>(m_settings.Schedules.size()) - 1);
}

// The question names the schedule in the list, whose name may differ from the one in the editor.
// It speaks of a reset because ScheduleOfEdit sets the counters to 0.
void THauptForm::ReplaceSchedule() {
  const int row = CurrentRow();
  if (row < 0 || !InputValid(row)) return;
  if (!ConfirmMsg(SafeFormat(Tr("Replace and reset selected backup schedule \"%s\"?"),
                             m_settings.Schedules[row].SName)))
    return;
  m_settings.Schedules[row] = ScheduleOfEdit(Edited());
  RefreshActive();
  Rebuild(row);
}

void THauptForm::RemoveSchedule() {
  const int row = CurrentRow();
  if (row < 0) return;
  if (!ConfirmMsg(SafeFormat(Tr("Remove selected backup schedule \"%s\" from list?"),
                             m_settings.Schedules[row].SName)))
    return;
  m_settings.Schedules.removeAt(row);
  // The count is taken after the removal: removing row 2 of three rows leaves two and selects row
  // 1.
  const int next = RowAfterRemove(row, static_cast<int>(m_settings.Schedules.size()));
  Rebuild(next);
  if (next < 0) ShowEdit(NewScheduleEdit());
}

void THauptForm::SelectTask() {
  const QString current = m_task->text().trimmed();
  TFileChoice choice;
  choice.title = Tr("Select backup task");
  // The choice starts in the folder of the task entered, or in the job folder when the field is
  // empty; an empty result leaves the field unchanged.
  choice.folder = current.isEmpty() ? m_settings.JobDir : QFileInfo(current).absolutePath();
  choice.filter = SafeFormat(Tr("Backup tasks|*.%s|all|*.*"), QStringLiteral("buj"));
  const QStringList files = ChooseFiles(choice);
  if (!files.isEmpty()) m_task->setText(files.constFirst());
}

void THauptForm::EditTask() {
  const QString task = m_task->text().trimmed();
  if (task.isEmpty()) return;
  // The task comes from the editor, not from the selected row. A code other than 0 is reported as
  // a system error.
  const std::uint32_t code =
      m_starter.StartAndWait(m_context.Setup.KvPath, EditTaskArguments(task), false);
  if (code != 0)
    ErrorMsg(SafeFormat(Tr("Error %s on starting \"%s\"!"), SystemErrorMessage(code),
                        QFileInfo(m_context.Setup.KvPath).fileName()));
}

// Each option brings a leading blank, so the text can follow the quoted schedule name directly;
// without options it is empty.
QString THauptForm::DefOptionsText() const {
  QString text;
  for (const QString& option : m_context.Setup.DefOptions)
    text += QLatin1Char(' ') + QuoteIfBlank(option);
  return text;
}

// Works on the name in the editor, whether or not the list holds such a schedule. Leaving the
// dialog or declining the replacement ends it before anything is written.
void THauptForm::CreateDesktopShortcut() {
  const QString name = m_name->text().trimmed();
  if (name.isEmpty()) {
    ErrorMsg(Tr("Please specify a name for this schedule!"));
    m_name->setFocus();
    return;
  }
  const QString invalid = QStringLiteral("* ? < > : \" / \\ |");
  if (!IsValidFileName(name)) {
    ErrorMsg(SafeFormat(Tr("\"%s\" contains invalid characters (%s)!"), name, invalid));
    return;
  }
  QString shortcut = ScheduleShortcutName(name);
  QString description = QFileInfo(name).completeBaseName();
  QString options = DefOptionsText();
  bool runAs = false;
  int autoTask = -1;
  if (!ShowDesktopIconDialogEx(Tr("Create desktop shortcut for alternating backup"),
                               QLatin1Char('"') + name + QLatin1Char('"'), QString(), shortcut,
                               description, options, runAs, autoTask))
    return;
  // The name may have been changed in the dialog, so it is checked before it becomes a file name.
  if (shortcut.trimmed().isEmpty() || !IsValidFileName(shortcut)) {
    ErrorMsg(SafeFormat(Tr("\"%s\" contains invalid characters (%s)!"), shortcut, invalid));
    return;
  }
  // The existence test and the creation use this same path, so the question concerns the file that
  // will be written.
  const QString link = ShortcutFileName(
      QDir(m_context.DesktopDir).filePath(shortcut.trimmed() + QStringLiteral(".lnk")));
  if (QFileInfo::exists(link) &&
      !ConfirmMsg(SafeFormat(Tr("Replace existing desktop shortcut: %s?"), link)))
    return;
  QDir().mkpath(m_context.DesktopDir);
  const qint32 result =
      CreateShortcutArgs(link, m_context.ProgramFile, ScheduleShortcutArgs(name, options), runAs,
                         description, m_settings.JobDir);
  if (result != 0) {
    ErrorMsg(Tr("Error creating desktop shortcut!") + QStringLiteral("\r\n") +
             SystemErrorMessage(static_cast<std::uint32_t>(result)));
    return;
  }
  RefreshDesktop();
}

void THauptForm::CreateScheduledTask() {
  const QString name = m_name->text().trimmed();
  if (name.isEmpty() || !IsValidFileName(name)) {
    ErrorMsg(SafeFormat(Tr("\"%s\" contains invalid characters (%s)!"), name,
                        QStringLiteral("* ? < > : \" / \\ |")));
    return;
  }
  if (!m_context.Scheduler) return;
  TTaskScheduleDialog dialog(this);
  dialog.InitTaskScheduler(m_context.Scheduler);
  dialog.SetProgramFile(m_context.ProgramFile);
  int taskNr = 0, trgNr = 0;
  dialog.Execute(-1, 0, TKvAction::paSchedule, m_settings.JobDir, name, DefOptionsText(), taskNr,
                 trgNr, false);
  // The dialog may have changed the registered starts, so the marks are read again. CurrentRow is
  // evaluated before Rebuild changes the model.
  RefreshActive();
  Rebuild(CurrentRow());
}

void THauptForm::EditScheduledTask() {
  if (!m_context.Scheduler) return;
  TTaskScheduleDialog dialog(this);
  dialog.InitTaskScheduler(m_context.Scheduler);
  dialog.SetProgramFile(m_context.ProgramFile);
  // These variables and retry live outside the loop and keep their values between rounds; the
  // dialog runs again with retry set as long as it returns kScheduleRetry.
  int taskNr = 0, trgNr = 0;
  bool retry = false;
  while (dialog.Execute(0, 0, TKvAction::paSchedule, m_settings.JobDir, m_name->text().trimmed(),
                        DefOptionsText(), taskNr, trgNr, retry) == kScheduleRetry)
    retry = true;
  RefreshActive();
  Rebuild(CurrentRow());
}

// Marks the schedules by the names of the registered starts. Without a scheduler or task folder
// the list of names stays empty, which clears every mark. The window shows the new flags after the
// next Rebuild.
void THauptForm::RefreshActive() {
  QStringList registered;
  if (m_context.Scheduler && m_context.Scheduler->TaskFolder()) {
    for (const auto& [name, position] : GetActiveTasks(*m_context.Scheduler->TaskFolder(),
                                                       QFileInfo(m_context.ProgramFile).fileName()))
      registered.append(name);
  }
  MarkActiveSchedules(m_settings.Schedules, ActiveScheduleNames(registered));
}

// Puts the window's current place into the settings and hands Save a way to ask the user. A
// failure with an empty error is returned without a message.
bool THauptForm::SaveSettings() {
  m_settings.Left = x();
  m_settings.Top = y();
  QString error;
  if (m_store.Save(
          m_settings, [](const QString& question) { return ConfirmMsg(question); }, error))
    return true;
  if (!error.isEmpty()) ErrorMsg(error);
  return false;
}

// The Close button and Esc both end here; the settings are written before the base class finishes
// the dialog.
void THauptForm::done(int result) {
  SaveSettings();
  TKvDialog::done(result);
}

void THauptForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelp(QStringLiteral("kv-planer.html"), [](const QString& t) { ErrorMsg(t); });
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    // Esc closes like the close box: through done, which writes the settings.
    done(mrCancel);
    return;
  }
  TKvDialog::keyPressEvent(event);
}
