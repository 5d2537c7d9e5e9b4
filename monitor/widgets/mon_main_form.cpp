/*
 * Builds the monitor's window and ties its widgets to m_monitor, which holds the folder rows and
 * the monitoring state. The editor shows one row at a time: ShowSettings fills it from a task and
 * notes the row in m_lastItem, and StoreSettings writes the fields back to that row before another
 * is shown or monitoring starts. m_filling keeps changes made by the code from being handled as
 * the user's. Each Tick lets the monitor work and then RefreshState redraws from its state.
 * Closing the window goes through FinishClose, which saves and then either hides to the tray or
 * ends.
 */
#include "monitor/widgets/mon_main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/companion_utils.h"
#include "foundation/desktop_shortcut.h"
#include "foundation/help_file.h"
#include "foundation/program_info.h"
#include "foundation/safe_format.h"
#include "foundation/shell_folders.h"
#include "foundation/stream_errors.h"
#include "foundation/system_error.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "foundation/viewer_settings.h"
#include "monitor/monitor_window_rules.h"
#include "monitor/widgets/clk_progress.h"
#include "ui/msg_dialog_layout.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/filter_dialog.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/message_icons.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/screen_positions.h"
#include "ui/widgets/shell_dir_dialog.h"
#include "ui/widgets/show_info_dialog.h"
#include "ui/widgets/tray_icon.h"
#include "ui/widgets/window_log_view_host.h"

namespace {

// Adding, changing, finding and deleting the tray icon must all use this same id.
constexpr int kTrayId = 2;
// Entry i belongs to kChangeBoxOptions[i], so the order must not change on one side alone. The
// letters after & are Alt keys for the whole window and differ from those of its other controls.
constexpr const char* kChangeTexts[5] = {"&Filenames", "File a&ttributes", "File si&zes",
                                         "File last &write-time", "File creation-ti&me"};

QString ProgVersName() {
  return Tr("File change monitor for Korvane") + QStringLiteral(" (") +
         QString::fromLatin1(kv::kVersionText) + QLatin1Char(')');
}

// A label's & letter moves the focus only if the label has a buddy. The buddy must exist already,
// and the caller still has to put it into the layout itself.
QWidget* Labelled(QWidget* parent, const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

// The circle starts at 3 and is 26 wide, so its centre is 3 + 13 = 16; both clock hands start
// there and point to 12 and 3 o'clock. The face is in the clock's fore colour when on and grey
// when off.
QIcon MonitorIcon(bool on) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::darkGray, 2));
  p.setBrush(on ? TClkProgress::FromBgr(kClockFore) : QColor(Qt::lightGray));
  p.drawEllipse(3, 3, 26, 26);
  p.setPen(QPen(Qt::white, 3));
  p.drawLine(16, 16, 16, 7);
  p.drawLine(16, 16, 23, 16);
  return QIcon(pixmap);
}

// Members are initialised in the order the class declares them, not in the order of this list.
// m_context takes over the parameter and so must come before its readers, m_loadedRows and
// m_loadError before m_settings, because Load fills them, and m_settings before m_monitor, which
// needs JobDir.
TMonMainForm::TMonMainForm(TMonMainFormContext context, IKvStarter& starter,
                           IMonitorMessages& messages, QWidget* parent)
    : TKvDialog(parent),
      m_context(std::move(context)),
      m_starter(starter),
      m_store(m_context.IniName, m_context.DefaultJobDir),
      m_settings(m_store.Load(m_loadedRows, m_loadError)),
      m_monitor(m_context.KvPath, m_settings.JobDir, starter, messages, false) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setWindowTitle(ProgVersName());
  if (!m_loadError.isEmpty()) ErrorMsg(m_loadError);
  m_monitor.Rows() = std::move(m_loadedRows);

  // The three Build calls create the widgets that the rest of the constructor reads and fills, so
  // they come before any use of m_background, m_logon, m_unit or m_clock.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuildFolderPart(), 1);
  layout->addWidget(BuildEditor());
  layout->addWidget(BuildBottom());

  m_timer = new QTimer(this);
  m_timer->setObjectName(QStringLiteral("Timer"));
  m_timer->setInterval(1000);
  connect(m_timer, &QTimer::timeout, this, [this] { Tick(); });
  // New changes reach the list as soon as they are recorded, without waiting for the next
  // RefreshState.
  connect(&m_monitor, &TMonitor::ChangesRecorded, this,
          [this] { m_changedModel->setStringList(m_monitor.ChangedFiles()); });

  m_trayMenu = new QMenu(this);
  m_trayMenu->setObjectName(QStringLiteral("pmTray"));
  QAction* title = m_trayMenu->addAction(MonitorIcon(true), QStringLiteral("Korvane"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  connect(title, &QAction::triggered, this, [this] { RunKorvane({}); });
  m_trayToggle = m_trayMenu->addAction(Tr("Start monitoring"));
  m_trayToggle->setObjectName(QStringLiteral("miToggle"));
  connect(m_trayToggle, &QAction::triggered, this, [this] {
    if (m_monitor.Monitoring())
      StopClicked();
    else if (m_monitor.StartMonitoring())
      RefreshState();
  });
  QAction* edit = m_trayMenu->addAction(Tr("Edit monitoring"));
  edit->setObjectName(QStringLiteral("miEdit"));
  connect(edit, &QAction::triggered, this, [this] {
    show();
    raise();
    activateWindow();
  });
  QAction* quit = m_trayMenu->addAction(Tr("Quit monitoring"));
  quit->setObjectName(QStringLiteral("miQuit"));
  // m_quitting makes FinishClose skip its tray branch, so this command ends the program even while
  // monitoring is on and "Keep running in background" is ticked.
  connect(quit, &QAction::triggered, this, [this] {
    m_goStandby = false;
    m_quitting = true;
    FinishClose();
  });
  // Has no handler: choosing it only closes the menu.
  m_trayMenu->addAction(Tr("Cancel"));

  // setChecked signals only a real change. If the box stays unticked, BackgroundChanged would not
  // run and the Quit button would have no tooltip, hence the direct call.
  m_background->setChecked(m_settings.SysTray || m_context.Options.Hide);
  BackgroundChanged(m_background->isChecked());
  // The box reports whether the logon entry exists. With its signals blocked, setting it cannot
  // count as a request to create or remove that entry.
  m_logon->blockSignals(true);
  m_logon->setChecked(QFileInfo::exists(LogonEntryName(m_context.AutostartDir)));
  m_logon->blockSignals(false);
  // The order matters: UnitChanged sets the range and puts in the unit's default value, so the
  // stored value must follow it. Set earlier, it would be replaced by 30 or 5. m_filling silences
  // the unit box's signal, which is why UnitChanged is called by hand.
  const TIntervalField interval = IntervalFieldFromSeconds(m_settings.Interval);
  m_filling = true;
  m_unit->setCurrentIndex(interval.unit == TIntervalUnit::Minutes ? 1 : 0);
  UnitChanged(m_unit->currentIndex());
  m_interval->setValue(interval.value);
  m_filling = false;
  m_clock->SetInterval(100);
  m_clock->hide();
  RefreshRows();
  if (m_monitor.Rows().empty())
    ClearSettings();
  else
    ShowSettings(0);
  resize(600, 620);
  // Taken before the stored size is applied, since ResetWindowSize returns to it. Its height is
  // also the least height restored: a stored 400 becomes 620, a stored 800 stays. The stored width
  // is used as it is.
  m_designSize = size();
  if (m_settings.Width > 0 && m_settings.Height > 0)
    resize(m_settings.Width, std::max(m_settings.Height, m_designSize.height()));
  // A negative stored coordinate leaves the window's place to the desktop.
  if (m_settings.Left >= 0 && m_settings.Top >= 0) move(m_settings.Left, m_settings.Top);
  RefreshState();
  finishSetup();
}

// Takes the icon down also for a window that is destroyed without passing through FinishClose.
TMonMainForm::~TMonMainForm() { SetTrayIcon(false); }

// Puts the folder list and the changed files in the stretching left column, one above the other
// with equal shares of the height, and the buttons, clock and countdown in the right one. The
// arrow buttons and the list's context menu both lead to MoveRow.
QWidget* TMonMainForm::BuildFolderPart() {
  auto* part = new QWidget(this);
  auto* layout = new QGridLayout(part);
  layout->setContentsMargins(0, 0, 0, 0);
  m_rows = new QListWidget(part);
  m_rows->setObjectName(QStringLiteral("lbDirs"));
  m_rows->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(Labelled(part, Tr("&Directories to be monitored:"), m_rows), 0, 0);
  layout->addWidget(m_rows, 1, 0);
  auto* side = new QVBoxLayout;
  auto* add = DialogButton(part, Tr("&Add directory"), "btAddDir", false);
  auto* remove = DialogButton(part, Tr("Remove director&y"), "btRemoveDir", false);
  auto* up = new QToolButton(part);
  up->setObjectName(QStringLiteral("btUp"));
  up->setArrowType(Qt::UpArrow);
  up->setToolTip(Tr("Move directory one up"));
  auto* down = new QToolButton(part);
  down->setObjectName(QStringLiteral("btDown"));
  down->setArrowType(Qt::DownArrow);
  down->setToolTip(Tr("Move directory one down"));
  auto* moves = new QHBoxLayout;
  moves->addWidget(up);
  moves->addWidget(down);
  moves->addStretch(1);
  side->addWidget(add);
  side->addWidget(remove);
  side->addLayout(moves);
  side->addStretch(1);
  layout->addLayout(side, 1, 1);
  m_changedModel = new QStringListModel(part);
  m_changed = new QListView(part);
  m_changed->setObjectName(QStringLiteral("lbChanged"));
  m_changed->setModel(m_changedModel);
  // Lets the view measure one item and use that size for the rest, which keeps long lists of
  // changed files quick to lay out.
  m_changed->setUniformItemSizes(true);
  m_changed->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(Labelled(part, Tr("C&hanged files:"), m_changed), 2, 0);
  layout->addWidget(m_changed, 3, 0);
  auto* count = new QVBoxLayout;
  m_clock = new TClkProgress(part);
  m_countdown = new QLabel(part);
  m_countdown->setObjectName(QStringLiteral("laCountdown"));
  // Reserves room for a full countdown, so the column does not change its width when the label is
  // cleared or filled.
  m_countdown->setMinimumWidth(
      m_countdown->fontMetrics().horizontalAdvance(QStringLiteral("00m 00s")));
  count->addWidget(m_clock, 0, Qt::AlignHCenter);
  count->addWidget(m_countdown, 0, Qt::AlignHCenter);
  count->addStretch(1);
  layout->addLayout(count, 3, 1);
  layout->setRowStretch(1, 1);
  layout->setRowStretch(3, 1);
  layout->setColumnStretch(0, 1);

  auto* rowMenu = new QMenu(part);
  rowMenu->setObjectName(QStringLiteral("pmDirs"));
  connect(rowMenu->addAction(Tr("Move directory one up")), &QAction::triggered, this,
          [this] { MoveRow(-1); });
  connect(rowMenu->addAction(Tr("Move directory one down")), &QAction::triggered, this,
          [this] { MoveRow(1); });
  rowMenu->addAction(Tr("Cancel"));
  // A scrolling list reports the point in the coordinates of its viewport, so the viewport must
  // map it; mapping from the list itself would be off by the frame.
  connect(
      m_rows, &QListWidget::customContextMenuRequested, this,
      [this, rowMenu](const QPoint& at) { rowMenu->popup(m_rows->viewport()->mapToGlobal(at)); });
  // The row is -1 when the list loses its current item. m_filling is set while ShowSettings
  // selects a row and while RefreshRows rebuilds the list; without the test both would come back
  // into ShowSettings halfway through their work.
  connect(m_rows, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!m_filling && row >= 0) ShowSettings(row);
  });
  // itemChanged is sent for a new text or icon as well as for a tick, so the changes made by
  // RefreshRows and RefreshState have to be kept out by m_filling.
  connect(m_rows, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (!m_filling) RowChecked(m_rows->row(item), item->checkState() == Qt::Checked);
  });
  // The limit is tested before the dialog opens, so nobody picks a folder in vain. dir goes in as
  // the last folder used and comes back as the chosen one.
  connect(add, &QPushButton::clicked, this, [this] {
    if (m_monitor.Rows().size() >= size_t(kMaxMonitoredFolders)) {
      ErrorMsg(SafeFormat(Tr("The maximum number of watched directories is %u!"),
                          unsigned(kMaxMonitoredFolders)));
      return;
    }
    QString dir = m_settings.LastDir;
    if (ShowShellDirDialog(Tr("Select directory to be watched"), false, false, QString(), dir))
      AddDirectory(dir);
  });
  connect(remove, &QPushButton::clicked, this, [this] { RemoveDirectory(); });
  connect(up, &QToolButton::clicked, this, [this] { MoveRow(-1); });
  connect(down, &QToolButton::clicked, this, [this] { MoveRow(1); });
  return part;
}

// The fields have no change handlers: what is typed or ticked here reaches the task only through
// StoreSettings. The filter is the exception. Its field is read-only, and EditFilter changes the
// task directly.
QWidget* TMonMainForm::BuildEditor() {
  auto* box = new QGroupBox(Tr("Settings of the selected directory"), this);
  box->setObjectName(QStringLiteral("gbSettings"));
  auto* layout = new QGridLayout(box);
  m_task = new THistoryCombo(box);
  m_task->setObjectName(QStringLiteral("cbTask"));
  m_task->setEditable(true);
  m_task->setToolTip(Tr("Backup task started for changes in this directory"));
  auto* taskRow = new QHBoxLayout;
  taskRow->addWidget(m_task, 1);
  auto* select = new QToolButton(box);
  select->setObjectName(QStringLiteral("btSelectTask"));
  select->setText(QStringLiteral("..."));
  select->setToolTip(Tr("Select backup task"));
  taskRow->addWidget(select);
  auto* editTask = DialogButton(box, Tr("&Edit task"), "btEditTask", false);
  auto* showLog = DialogButton(box, Tr("Show &log"), "btShowLog", false);
  taskRow->addWidget(editTask);
  taskRow->addWidget(showLog);
  layout->addWidget(Labelled(box, Tr("&Backup task:"), m_task), 0, 0);
  layout->addLayout(taskRow, 0, 1, 1, 2);
  m_quiet = new QCheckBox(Tr("No progress window during ba&ckup"), box);
  m_quiet->setObjectName(QStringLiteral("cbQuiet"));
  m_subDirs = new QCheckBox(Tr("Include s&ubdirectories"), box);
  m_subDirs->setObjectName(QStringLiteral("cbSubDirs"));
  m_errorPrompt = new QCheckBox(Tr("Show user prompt on err&ors"), box);
  m_errorPrompt->setObjectName(QStringLiteral("cbErrorPrompt"));
  auto* options = new QVBoxLayout;
  options->addWidget(m_quiet);
  options->addWidget(m_subDirs);
  options->addWidget(m_errorPrompt);
  auto* filterRow = new QHBoxLayout;
  m_filter = new QLineEdit(box);
  m_filter->setObjectName(QStringLiteral("edFilter"));
  m_filter->setReadOnly(true);
  auto* filterButton = new QToolButton(box);
  filterButton->setObjectName(QStringLiteral("btFilter"));
  filterButton->setText(QStringLiteral("..."));
  filterButton->setToolTip(Tr("Filter for filenames"));
  filterRow->addWidget(Labelled(box, Tr("F&ilter:"), m_filter));
  filterRow->addWidget(m_filter, 1);
  filterRow->addWidget(filterButton);
  options->addLayout(filterRow);
  options->addStretch(1);
  layout->addLayout(options, 1, 0, 1, 2);
  auto* changes = new QGroupBox(Tr("Changes to be watched"), box);
  changes->setObjectName(QStringLiteral("gbChanges"));
  auto* changeLayout = new QVBoxLayout(changes);
  // The index ties box i to its text here and to its option in ShowSettings and StoreSettings, so
  // m_changeBoxes must keep the order of kChangeBoxOptions.
  for (std::size_t i = 0; i < m_changeBoxes.size(); ++i) {
    m_changeBoxes[i] = new QCheckBox(Tr(kChangeTexts[i]), changes);
    m_changeBoxes[i]->setObjectName(QStringLiteral("cbChange%1").arg(i));
    changeLayout->addWidget(m_changeBoxes[i]);
  }
  layout->addWidget(changes, 1, 2);
  layout->setColumnStretch(1, 1);
  connect(select, &QToolButton::clicked, this, [this] { SelectTask(); });
  connect(editTask, &QPushButton::clicked, this, [this] { EditTask(); });
  connect(showLog, &QPushButton::clicked, this, [this] { ShowLog(); });
  connect(filterButton, &QToolButton::clicked, this, [this] { EditFilter(); });
  return box;
}

// Holds what applies to the whole program, not to one folder. The interval field has no handler of
// its own; it is read when Start is pressed and when the settings are written.
QWidget* TMonMainForm::BuildBottom() {
  auto* part = new QWidget(this);
  auto* layout = new QGridLayout(part);
  layout->setContentsMargins(0, 0, 0, 0);
  m_interval = new QSpinBox(part);
  m_interval->setObjectName(QStringLiteral("seInterval"));
  m_unit = new QComboBox(part);
  m_unit->setObjectName(QStringLiteral("cbUnit"));
  m_unit->addItems({Tr("seconds"), Tr("minute(s)")});
  auto* intervalRow = new QHBoxLayout;
  intervalRow->addWidget(Labelled(part, Tr("Minimum backup inter&val:"), m_interval));
  intervalRow->addWidget(m_interval);
  intervalRow->addWidget(m_unit);
  intervalRow->addStretch(1);
  layout->addLayout(intervalRow, 0, 0, 1, 2);
  m_logon = new QCheckBox(Tr("Start on lo&gon"), part);
  m_logon->setObjectName(QStringLiteral("cbLogon"));
  m_background = new QCheckBox(Tr("Keep &running in background"), part);
  m_background->setObjectName(QStringLiteral("cbSysTray"));
  layout->addWidget(m_logon, 1, 0);
  layout->addWidget(m_background, 1, 1);
  auto* buttons = new QHBoxLayout;
  m_menuButton = DialogButton(part, Tr("Me&nu"), "btMenu", false);
  auto* menu = new QMenu(m_menuButton);
  menu->setObjectName(QStringLiteral("pmMenu"));
  QAction* run = menu->addAction(Tr("Run Korvane"));
  run->setShortcut(Qt::Key_F9);
  QAction* reset = menu->addAction(Tr("Reset window to default size"));
  QAction* help = menu->addAction(Tr("Help"));
  help->setShortcut(Qt::Key_F1);
  QAction* version = menu->addAction(Tr("Version info"));
  menu->addAction(Tr("Cancel"));
  m_menuButton->setMenu(menu);
  // F1 and F9 are the window's own keys (keyPressEvent); the menu shows them.
  m_start = DialogButton(part, Tr("&Start"), "btStart", false);
  m_stop = DialogButton(part, Tr("Sto&p"), "btStop", false);
  m_quit = DialogButton(part, Tr("&Quit"), "btQuit", false);
  buttons->addWidget(m_menuButton);
  buttons->addStretch(1);
  buttons->addWidget(m_start);
  buttons->addWidget(m_stop);
  buttons->addWidget(m_quit);
  layout->addLayout(buttons, 2, 0, 1, 2);
  // A switch by the user replaces the number too: 45 seconds changed to minutes becomes 5. Code
  // that sets the unit under m_filling calls UnitChanged itself.
  connect(m_unit, &QComboBox::currentIndexChanged, this, [this](int unit) {
    if (!m_filling) UnitChanged(unit);
  });
  connect(m_logon, &QCheckBox::toggled, this, [this](bool on) { LogonChanged(on); });
  connect(m_background, &QCheckBox::toggled, this, [this](bool on) { BackgroundChanged(on); });
  connect(run, &QAction::triggered, this, [this] { RunKorvane({}); });
  connect(reset, &QAction::triggered, this, [this] { ResetWindowSize(); });
  connect(help, &QAction::triggered, this, [] {
    ShowHelp(QStringLiteral("kv-monitor.html"), [](const QString& t) { ErrorMsg(t); });
  });
  connect(version, &QAction::triggered, this, [this] {
    InfoMsgAt(TopLeftPos(*m_menuButton, QPoint(30, 0)),
              GetAboutText(m_context.KvPath, QString(), 2), TDefaultMonitor::dmMainForm);
  });
  connect(m_start, &QPushButton::clicked, this, [this] { StartClicked(); });
  connect(m_stop, &QPushButton::clicked, this, [this] { StopClicked(); });
  // close() leads to closeEvent and on to FinishClose, so the button behaves like the title bar's
  // close button.
  connect(m_quit, &QPushButton::clicked, this, [this] { close(); });
  return part;
}

int TMonMainForm::CurrentRow() const { return m_rows->currentRow(); }

void TMonMainForm::RunKorvane(const QStringList& args) {
  QString error;
  if (!m_starter.Start(m_context.KvPath, args, error)) ErrorMsg(error);
}

void TMonMainForm::CheckForce() {
  if (m_context.Options.Force && m_monitor.StartMonitoring()) {
    m_goStandby = m_background->isChecked();
    RefreshState();
    // With "Keep running in background" the window goes to the notification area;
    // without it monitoring runs with neither window nor icon.
    if (m_goStandby) SetTrayIcon(true);
    return;
  }
  // Reached without the force option and also when monitoring could not start, so a failed start
  // leaves the user with a window.
  show();
}

// Stores the shown row first, because the editor is about to be filled with the new one. The new
// folder is expected at the end: with three rows afterwards, row 2 is shown. If the monitor
// refuses the folder, the result is false and LastDir and the list stay as they were.
bool TMonMainForm::AddDirectory(const QString& dir) {
  StoreSettings();
  if (!m_monitor.AddDirectory(dir)) return false;
  m_settings.LastDir = dir;
  RefreshRows();
  ShowSettings(int(m_monitor.Rows().size()) - 1);
  return true;
}

void TMonMainForm::RemoveDirectory() {
  const int row = CurrentRow();
  if (row < 0) return;
  if (!ConfirmMsg(Tr("Remove selected directory from list?"))) return;
  TMonTasks& rows = m_monitor.Rows();
  rows.erase(rows.begin() + row);
  // The fields still show the removed folder, while its index may now belong to the row that moved
  // up. Without a noted row, StoreSettings cannot write those fields into the wrong task.
  m_lastItem = -1;
  RefreshRows();
  if (rows.empty()) {
    ClearSettings();
    return;
  }
  // The row that moved up is shown, or the new last one: of rows 0 to 2, removing 0 shows 0 and
  // removing 2 shows 1.
  ShowSettings(std::min(row, int(rows.size()) - 1));
}

void TMonMainForm::MoveRow(int delta) {
  const int row = CurrentRow();
  TMonTasks& rows = m_monitor.Rows();
  const int other = row + delta;
  // row needs its own test: with nothing selected it is -1, and a move down would make other 0,
  // which looks valid.
  if (row < 0 || other < 0 || other >= int(rows.size())) return;
  StoreSettings();
  std::swap(rows[size_t(row)], rows[size_t(other)]);
  // The editor still holds the moved folder, but its old index now belongs to the neighbour. If
  // m_lastItem kept that index, ShowSettings(other) would store the moved folder's fields into the
  // neighbour's task.
  m_lastItem = -1;
  RefreshRows();
  ShowSettings(other);
}

// Fills the editor from a task. Changing to another row stores the one shown so far, and this must
// happen before the first field is overwritten. Showing the same row again stores nothing and
// reloads the fields from the task. An index outside the rows is ignored.
void TMonMainForm::ShowSettings(int row) {
  if (row < 0 || row >= int(m_monitor.Rows().size())) return;
  if (row != m_lastItem) StoreSettings();
  const TMonTask& task = *m_monitor.Rows()[size_t(row)];
  // setCurrentRow signals a row change, whose handler would call this method again before
  // m_lastItem is updated.
  m_filling = true;
  m_rows->setCurrentRow(row);
  // Makes the dialog for adding a folder start from the selected one.
  m_settings.LastDir = task.Dir;
  m_task->setCurrentText(task.BuTask);
  m_quiet->setChecked(task.Quiet);
  m_subDirs->setChecked(task.ScanSubDirs);
  m_errorPrompt->setChecked(task.ErrorPrompt);
  const std::array<bool, 5> boxes = BoxesOfWatches(task.Watches);
  for (std::size_t i = 0; i < boxes.size(); ++i) m_changeBoxes[i]->setChecked(boxes[i]);
  m_filter->setText(FilterDescription(task.FileFilter));
  m_filling = false;
  m_lastItem = row;
}

// Writes the editor back to the task of row m_lastItem, and does nothing if no row is noted. The
// file filter is left out because EditFilter has already put it into the task.
void TMonMainForm::StoreSettings() {
  if (m_lastItem < 0 || m_lastItem >= int(m_monitor.Rows().size())) return;
  TMonTask& task = *m_monitor.Rows()[size_t(m_lastItem)];
  task.BuTask = m_task->currentText().trimmed();
  QListWidgetItem* item = m_rows->item(m_lastItem);
  // A row stays enabled only if it is ticked and its backup task names an existing file. Otherwise
  // the tick is taken away without a message; RowChecked is the place that tells the user.
  task.Enabled = item && item->checkState() == Qt::Checked && !task.BuTask.isEmpty() &&
                 QFileInfo::exists(task.BuTask);
  if (item) {
    m_filling = true;
    item->setCheckState(task.Enabled ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
  }
  task.Quiet = m_quiet->isChecked();
  task.ErrorPrompt = m_errorPrompt->isChecked();
  task.ScanSubDirs = m_subDirs->isChecked();
  std::array<bool, 5> boxes{};
  for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = m_changeBoxes[i]->isChecked();
  // Replaces the whole set, so an option without a box, such as woDirName, is gone once the row
  // has been stored.
  task.Watches = WatchesOfBoxes(boxes);
}

// Sets the editor to its defaults for an empty list: file names and last write-time watched, and
// 30 seconds, the value UnitChanged puts in for unit 0. With m_lastItem at -1 a later
// StoreSettings has no row to write to.
void TMonMainForm::ClearSettings() {
  m_filling = true;
  m_task->setCurrentText(QString());
  for (std::size_t i = 0; i < m_changeBoxes.size(); ++i)
    m_changeBoxes[i]->setChecked(kChangeBoxOptions[i] == TWatchOption::woFileName ||
                                 kChangeBoxOptions[i] == TWatchOption::woLastWrite);
  m_unit->setCurrentIndex(0);
  UnitChanged(0);
  m_quiet->setChecked(false);
  m_errorPrompt->setChecked(false);
  m_filter->clear();
  m_filling = false;
  m_lastItem = -1;
}

void TMonMainForm::RowChecked(int row, bool checked) {
  if (row < 0 || row >= int(m_monitor.Rows().size())) return;
  TMonTask& task = *m_monitor.Rows()[size_t(row)];
  // The name in the field may not have been stored yet. For the row being edited it is taken over
  // first, or the test below would judge the old name. Other rows are judged by their stored task.
  if (row == m_lastItem) task.BuTask = m_task->currentText().trimmed();
  if (checked && (task.BuTask.isEmpty() || !QFileInfo::exists(task.BuTask))) {
    ErrorMsg(Tr("Task not found") + QStringLiteral(": ") + task.BuTask);
    // The tick is refused and removed again, with m_filling set so that the removal does not call
    // this method a second time. Unticking is accepted without any test.
    checked = false;
    m_filling = true;
    m_rows->item(row)->setCheckState(Qt::Unchecked);
    m_filling = false;
  }
  task.Enabled = checked;
}

// Rebuilds the list from the tasks. The selection is restored by index, not by folder, so callers
// that move or remove rows select the right one afterwards with ShowSettings. m_filling covers the
// whole rebuild, since clearing and filling the list send row and item signals.
void TMonMainForm::RefreshRows() {
  m_filling = true;
  const int current = m_rows->currentRow();
  m_rows->clear();
  const TMonTasks& rows = m_monitor.Rows();
  for (int i = 0; i < int(rows.size()); ++i) {
    const TMonTask& task = *rows[size_t(i)];
    const bool missing = TMonitor::FolderMissing(task);
    auto* item = new QListWidgetItem(FolderRowText(i, task.Dir, missing), m_rows);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(task.Enabled ? Qt::Checked : Qt::Unchecked);
    if (missing)
      item->setIcon(MessageIcon(TMsgIcon::Warning));
    else
      item->setIcon(MonitorIcon(task.IsRunning()));
  }
  if (current >= 0 && current < m_rows->count()) m_rows->setCurrentRow(current);
  m_filling = false;
}

// Brings buttons, tray menu, clock, lists and icon in line with the monitor. It keeps no state of
// its own, so it may be called at any time after the constructor has made the widgets.
void TMonMainForm::RefreshState() {
  const bool on = m_monitor.Monitoring();
  m_start->setEnabled(!on);
  m_stop->setEnabled(on);
  m_trayToggle->setText(on ? Tr("Stop monitoring") : Tr("Start monitoring"));
  m_clock->setVisible(on);
  if (on) {
    m_clock->SetColors(TClkProgress::FromBgr(m_monitor.ClockBack()),
                       TClkProgress::FromBgr(m_monitor.ClockFore()));
    m_clock->SetPosition(m_monitor.Clock().Position());
    if (m_monitor.Clock().Angle() == 0) m_clock->Reset();
    m_countdown->setText(m_monitor.CountdownLabel());
  } else {
    m_clock->Reset();
    m_countdown->clear();
  }
  m_changedModel->setStringList(m_monitor.ChangedFiles());
  ChangeTrayIcon(this, kTrayId, MonitorIcon(on));
  // Rows whose folder went away or came back, and the watches' state.
  for (int i = 0; i < m_rows->count() && i < int(m_monitor.Rows().size()); ++i) {
    const TMonTask& task = *m_monitor.Rows()[size_t(i)];
    const bool missing = TMonitor::FolderMissing(task);
    const QString text = FolderRowText(i, task.Dir, missing);
    QListWidgetItem* item = m_rows->item(i);
    // The text shows whether the folder exists, so an equal text means an unchanged warning. While
    // monitoring is on the row is still redrawn, because a watch can start or end without changing
    // the text.
    if (item->text() == text && !on) continue;
    m_filling = true;
    item->setText(text);
    item->setIcon(missing ? MessageIcon(TMsgIcon::Warning) : MonitorIcon(task.IsRunning()));
    m_filling = false;
  }
}

// The monitor goes first, so that the status and RefreshState show the values of this second. The
// status text appears only while there are recorded changes.
void TMonMainForm::Tick() {
  m_monitor.TimerTimer();
  if (!m_monitor.ChangedFiles().isEmpty())
    ShowInfoStatus(Tr("Next backup: ") + m_monitor.CountdownLabel());
  RefreshState();
}

// StartMonitoring works with the tasks and the interval, so the fields are stored and the interval
// is set before it. If it fails, the window stays as it is and the timer is not started.
void TMonMainForm::StartClicked() {
  StoreSettings();
  m_monitor.SetInterval(
      {m_unit->currentIndex() == 1 ? TIntervalUnit::Minutes : TIntervalUnit::Seconds,
       m_interval->value()});
  if (!m_monitor.StartMonitoring()) return;
  m_timer->start();
  RefreshRows();
  RefreshState();
  m_goStandby = m_background->isChecked();
  // Monitoring is on by now, so FinishClose saves the settings and hides the window behind its
  // tray icon; it does not end the program.
  if (m_goStandby) FinishClose();
}

void TMonMainForm::StopClicked() {
  m_monitor.StopMonitoring();
  m_timer->stop();
  // RefreshState passes over rows with an unchanged text once monitoring is off; rebuilding the
  // list is what turns their icons grey.
  RefreshRows();
  RefreshState();
}

void TMonMainForm::SelectTask() {
  const QString current = m_task->currentText().trimmed();
  TFileChoice choice;
  choice.title = Tr("Select backup task");
  // With "/jobs/a.buj" in the field the dialog opens in "/jobs"; an empty field opens the job
  // folder of the settings.
  choice.folder = current.isEmpty() ? m_settings.JobDir : QFileInfo(current).absolutePath();
  choice.filter = SafeFormat(Tr("Backup tasks|*.%s|all|*.*"), QStringLiteral("buj"));
  const QStringList files = ChooseFiles(choice);
  if (files.isEmpty()) return;
  // The chosen task goes to the top of the box's history.
  m_task->AddItem(files.constFirst());
  m_task->setCurrentText(files.constFirst());
}

void TMonMainForm::EditTask() {
  const QString task = m_task->currentText().trimmed();
  if (task.isEmpty() || !QFileInfo::exists(task)) {
    ErrorMsg(Tr("Task not found") + QStringLiteral(": ") + task);
    return;
  }
  RunKorvane({task, QStringLiteral("-edit")});
}

void TMonMainForm::ShowLog() {
  // The name comes from the field and not from the stored task, so the log of a task just typed in
  // can be shown at once.
  const QString task = m_task->currentText().trimmed();
  const QString log = GetTaskLogName(task);
  if (log.isEmpty() || !QFileInfo::exists(log)) {
    ErrorMsg(Tr("Log file not found: ") + log);
    return;
  }
  // The log viewer of the suite with its section and error jumps, under KvMon's title
  // and printing as korvane's viewer does: with the printer settings of korvane's
  // settings file beside KvMon's.
  TPrinterSettings printer;
  InitPrinterSettings(printer);
  try {
    LoadPrinterSettings(QFileInfo(m_context.IniName).dir().filePath(QStringLiteral("Korvane.ini")),
                        QStringLiteral("Printer"), printer);
  } catch (const EStreamError&) {
    // An unreadable file leaves the defaults, as a missing one does.
  }
  TWindowLogViewHost host([this] { return isVisible(); });
  TShowTextArgs args = TLogViewing(host, QString(), QString(), printer).LogArgs(log, false);
  args.Title = ProgVersName();
  host.ShowText(args);
}

void TMonMainForm::EditFilter() {
  if (m_lastItem < 0 || m_lastItem >= int(m_monitor.Rows().size())) return;
  // The dialog gets the task's own filter, so an accepted change is in the task at once and does
  // not wait for StoreSettings.
  TMonTask& task = *m_monitor.Rows()[size_t(m_lastItem)];
  {
    // The enclosing block ends the dialog before Resnapshot runs, so whatever it writes up to its
    // end is part of the new snapshot.
    TFilterDialog dialog(this);
    dialog.LoadFromIni(m_context.IniName, QStringLiteral("Filter"));
    if (dialog.Execute(DefaultPos, Tr("Filter for filenames"), Tr("Backup files"), true, true,
                       task.FileFilter))
      m_filter->setText(FilterDescription(task.FileFilter));
  }
  // The dialog wrote its history into the settings file: that change is ours.
  m_store.Resnapshot();
}

void TMonMainForm::UnitChanged(int unit) {
  const TIntervalRange range =
      IntervalRange(unit == 1 ? TIntervalUnit::Minutes : TIntervalUnit::Seconds);
  // The range comes before the value, because a spin box cuts a value to its current range: 300
  // minutes would become 295 under the range for seconds. The step only governs the arrows; 37
  // seconds can still be typed.
  m_interval->setRange(range.Minimum, range.Maximum);
  m_interval->setSingleStep(range.Step);
  m_interval->setValue(range.Value);
  m_interval->setToolTip(Tr("Number of ") + m_unit->itemText(unit));
}

void TMonMainForm::LogonChanged(bool on) {
  // Only a change in the visible window is taken as the user's wish to add or remove the entry.
  if (!isVisible()) return;
  const QString entry = LogonEntryName(m_context.AutostartDir);
  if (!on) {
    QFile::remove(entry);
    return;
  }
  // An entry that is already there is kept as it is and not written anew.
  if (QFileInfo::exists(entry)) return;
  QDir().mkpath(m_context.AutostartDir);
  const qint32 result = CreateShortcut(entry, m_context.ProgramFile, LogonEntryArguments(),
                                       QString(), ProgVersName(), false);
  // Zero means success; any other result is a system error code, which is turned into its message.
  if (result != 0) {
    ErrorMsg(Tr("Error creating desktop shortcut!") + QStringLiteral("\r\n") +
             SystemErrorMessage(static_cast<std::uint32_t>(result)));
    return;
  }
  RefreshDesktop();
}

void TMonMainForm::BackgroundChanged(bool on) {
  // The Alt key changes with the text: K for the background, Q for quitting.
  m_quit->setText(on ? Tr("Bac&kground") : Tr("&Quit"));
  m_quit->setToolTip(on ? Tr("Move program to background") : Tr("Quit program and save settings"));
}

void TMonMainForm::SetTrayIcon(bool show) {
  if (!show) {
    DeleteTrayIcon(this, kTrayId);
    return;
  }
  AddTrayIcon(this, kTrayId, ProgVersName(), Tr("is monitoring directories for automatic backups!"),
              QStringLiteral("Korvane"), MonitorIcon(m_monitor.Monitoring()));
  // The icon is looked up by its id to receive the menu and the click handler; if none is found,
  // both are left out.
  if (QSystemTrayIcon* icon = FindTrayIcon(this, kTrayId)) {
    icon->setContextMenu(m_trayMenu);
    // The icon may be put up again: its clicks reach the window once. (A unique
    // connection does not take a lambda: it would not be made at all.)
    disconnect(icon, &QSystemTrayIcon::activated, this, nullptr);
    connect(icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { TrayActivated(int(reason)); });
  }
}

void TMonMainForm::TrayActivated(int reason) {
  // Trigger is the plain click. The right click belongs to the context menu, and double or middle
  // clicks do nothing here.
  if (reason != QSystemTrayIcon::Trigger) return;
  if (isVisible()) {
    raise();
    activateWindow();
    return;
  }
  ShowMonitorInfo();
}

void TMonMainForm::ShowMonitorInfo() {
  // Only one information window is open at a time; another click brings it to the front.
  if (TShowInfoDialog* open = TShowInfoDialog::Current()) {
    open->raise();
    open->activateWindow();
    return;
  }
  if (ShowInfoDialog(ProgVersName(), m_monitor.MonitoredFoldersText(), TrayInfoAnchor(), true, true,
                     true) &&
      !isVisible()) {
    // A true result asks for the main window. Its visibility is tested after the information
    // window has closed, since the tray menu may have opened it in the meantime.
    show();
    raise();
    activateWindow();
  }
}

void TMonMainForm::ResetWindowSize() { resize(m_designSize); }

bool TMonMainForm::WriteSettings() {
  m_settings.Left = x();
  m_settings.Top = y();
  m_settings.Width = width();
  m_settings.Height = height();
  // The interval is stored in seconds for both units: 5 minutes give 60 * 5 = 300.
  m_settings.Interval =
      (m_unit->currentIndex() == 1 ? 60u : 1u) * std::uint32_t(m_interval->value());
  m_settings.SysTray = m_background->isChecked();
  QString error;
  // The callback adds the history of the task box to the same file during the save, and the other
  // lets the store ask the user a question. A save that fails without an error text is passed over
  // in silence.
  const bool written = m_store.Save(
      m_settings, m_monitor.Rows(),
      [this](TMemIniFile& ini) { m_task->SaveToIni(ini, QStringLiteral("BackupTasks"), true); },
      [](const QString& question) { return ConfirmMsg(question); }, error);
  if (!written && !error.isEmpty()) ErrorMsg(error);
  return written;
}

// Common end of closing, Quit and a start into the background. Settings are saved on both paths,
// and a failed save does not keep the window open. The tray path needs monitoring to be on, so
// after Stop the same button ends the program.
void TMonMainForm::FinishClose() {
  StoreSettings();
  WriteSettings();
  if (m_goStandby && !m_quitting && m_monitor.Monitoring()) {
    // The icon goes up before the window is hidden, so that there is a way back to it.
    SetTrayIcon(true);
    hide();
    return;
  }
  m_timer->stop();
  if (m_monitor.Monitoring()) m_monitor.StopMonitoring();
  SetTrayIcon(false);
  hide();
  // Sent last, when monitoring has stopped, the icon is gone and the window is hidden.
  Q_EMIT Ended();
}

void TMonMainForm::closeEvent(QCloseEvent* event) {
  // Refuses Qt's own closing; FinishClose hides the window itself and decides whether the program
  // ends.
  event->ignore();
  FinishClose();
}

// A dialog's accept and reject, and with them the Escape key, arrive here, so they take the same
// way as the close button.
void TMonMainForm::done(int) { FinishClose(); }

// Focuses whichever of Start and Stop is enabled, since a disabled button cannot take the focus.
void TMonMainForm::showEvent(QShowEvent* event) {
  TKvDialog::showEvent(event);
  (m_monitor.Monitoring() ? m_stop : m_start)->setFocus();
}

void TMonMainForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelp(QStringLiteral("kv-monitor.html"), [](const QString& t) { ErrorMsg(t); });
    return;
  }
  if (event->key() == Qt::Key_F9) {
    RunKorvane({});
    return;
  }
  // Other keys go on to the base class, which keeps a dialog's usual keys such as Escape working.
  TKvDialog::keyPressEvent(event);
}
