/*
 * Builds the wizard's window and keeps its controls and the TNewTaskWizard state in step. The
 * constructor stacks five pages whose index is the number of the wizard's step, connects them and
 * hooks the window to the wizard's Moved callback. Work on the task goes through Act, one piece at
 * a time: TakeEdits writes the controls into the state, the wizard acts on it, and ShowState
 * writes the result back. Step does this for the step buttons and ends in ShowStep, which also
 * moves the focus. Execute prepares the state, fills the controls, runs the modal loop and hands
 * out the answers.
 */
#include "editor/widgets/wizard_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolTip>
#include <QVBoxLayout>

#include "editor/new_task_wizard.h"
#include "editor/wizard_rules.h"
#include "foundation/help_file.h"
#include "foundation/program_texts.h"
#include "foundation/translate.h"
#include "task/ftp_params.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/page_height.h"
#include "ui/widgets/tab_leaves_field.h"

namespace {

// The label has no parent until the caller adds it to a layout, which hands it to the page; a
// label that is not added would leak.
QLabel* Explanation(const QString& text, const char* name) {
  auto* label = new QLabel(text);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  return label;
}

// Auto-default is off so that a focused button does not claim the Return key; it goes to the
// button that ShowState made the default. ConnectControls finds buttons by the object name given
// here, so the two places must agree on it.
QPushButton* Button(const QString& text, const char* name, const QString& hint = {}) {
  auto* button = new QPushButton(text);
  button->setObjectName(QLatin1String(name));
  button->setAutoDefault(false);
  if (!hint.isEmpty()) button->setToolTip(hint);
  return button;
}

// Unless the caller adds it to a QButtonGroup, the radio excludes only its siblings under the same
// parent widget. The pairs local/FTP, separate/zip and no schedule/schedule rely on this, so both
// halves of a pair must stay directly on one page.
QRadioButton* Radio(const QString& text, const char* name) {
  auto* radio = new QRadioButton(text);
  radio->setObjectName(QLatin1String(name));
  return radio;
}

// The step titles, by page.
QString StepTitle(int page) {
  switch (page) {
    case 1:
      return Tr("Step 1 of 4: Backup destination");
    case 2:
      return Tr("Step 2 of 4: Directories to be backed up");
    case 3:
      return Tr("Step 3 of 4: Backup method");
    case 4:
      return Tr("Step 4 of 4: Schedule");
    default:
      return Tr("Start");
  }
}

// Weekdays from Monday, bit 0 to bit 6.
QStringList WeekdayNames() {
  return {Tr("Monday"), Tr("Tuesday"),  Tr("Wednesday"), Tr("Thursday"),
          Tr("Friday"), Tr("Saturday"), Tr("Sunday")};
}

// The position in this list is the AutoMode number: ShowSchedule selects the entry by it and the
// combo box handler passes it to SetAutoMode. Index 3, for example, is "Daily at selected time".
// Reordering the texts would change which mode a choice sets.
QStringList StartModes() {
  return {Tr("Never"),
          Tr("Always on logon"),
          Tr("Daily on logon"),
          Tr("Daily at selected time"),
          Tr("Always on logoff"),
          Tr("On first logon"),
          Tr("On first logoff"),
          Tr("By request")};
}

}  // namespace

TWizardDialog::TWizardDialog(TNewTaskWizard& wizard, QWidget* parent)
    : TKvDialog(parent), m_wizard(wizard) {
  setObjectName(QStringLiteral("WizardDialog"));
  setWindowTitle(Tr("Backup wizard"));
  auto* layout = new QVBoxLayout(this);
  m_stepTitle = new QLabel;
  m_stepTitle->setObjectName(QStringLiteral("lbStep"));
  QFont bold = m_stepTitle->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  m_stepTitle->setFont(bold);
  layout->addWidget(m_stepTitle);
  m_pages = new QStackedWidget;
  m_pages->setObjectName(QStringLiteral("pcSteps"));
  // The order of these five calls is fixed: ShowState uses the step's number as the page index,
  // with the start page at 0 and the schedule at 4.
  m_pages->addWidget(BuildStartPage());
  m_pages->addWidget(BuildDestinationPage());
  m_pages->addWidget(BuildSourcesPage());
  m_pages->addWidget(BuildMethodPage());
  m_pages->addWidget(BuildSchedulePage());
  layout->addWidget(m_pages, 1);
  FitHeightToPage(*m_pages);
  layout->addWidget(BuildButtons());
  // Comes after the pages and the button bar are in the dialog's layout, because it looks buttons
  // up among the dialog's descendants.
  ConnectControls();
  // Lets the wizard have the window redrawn when it changes the step itself. The callback holds
  // this window's pointer, so the destructor has to take it back.
  m_wizard.Moved = [this] { ShowStep(); };
  finishSetup();
}

// The wizard lives longer than the window, and a Moved left in place would call into a destroyed
// object.
TWizardDialog::~TWizardDialog() { m_wizard.Moved = nullptr; }

QWidget* TWizardDialog::BuildStartPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* title = new QLabel(ProgramTitleWithBuild(2));
  title->setObjectName(QStringLiteral("lbTitle"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  layout->addWidget(Explanation(
      Tr("This wizard helps you to create a new backup task in a few steps:\n\n"
         "1. Where should the backup be stored?\n2. Which directories should be backed up?\n"
         "3. How should the files be stored?\n4. When should the backup run?\n\n"
         "At the end you choose the name of the task file. You can refine the task later in "
         "the task editor."),
      "lbIntro"));
  layout->addStretch();
  return page;
}

QWidget* TWizardDialog::BuildDestinationPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  m_local = Radio(Tr("&Local drive or network"), "rbLocal");
  m_ftp = Radio(Tr("&FTP server"), "rbFtp");
  layout->addWidget(m_local);
  layout->addWidget(m_ftp);

  // The folder part and the FTP part sit one below the other on the page; ShowState makes exactly
  // one of them visible, according to State.Ftp.
  m_folderPart = new QWidget;
  auto* folder = new QVBoxLayout(m_folderPart);
  folder->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  m_target = new QLineEdit;
  m_target->setObjectName(QStringLiteral("edTarget"));
  m_target->setToolTip(Tr("Destination directory"));
  row->addWidget(m_target, 1);
  row->addWidget(Button(Tr("B&rowse ..."), "btSelectDir", Tr("Select destination directory")));
  row->addWidget(Button(Tr("&Placeholder"), "btPhDir", Tr("Insert a placeholder")));
  row->addWidget(Button(Tr("&Volume name"), "btVolume",
                        Tr("Switch between the drive path and the volume name")));
  folder->addLayout(row);
  folder->addWidget(Explanation(
      Tr("The destination directory should not be located on the system drive. Best practice "
         "is to use a second internal drive, an external drive (e.g. USB) or a network location."),
      "lbLocalInfo"));
  layout->addWidget(m_folderPart);

  m_ftpPart = new QWidget;
  auto* ftp = new QVBoxLayout(m_ftpPart);
  ftp->setContentsMargins(0, 0, 0, 0);
  auto* ftpRow = new QHBoxLayout;
  m_ftpEdit = new QLineEdit;
  m_ftpEdit->setObjectName(QStringLiteral("edFtp"));
  // Only displays the address built from State.FtpPar. TakeEdits does not read it back; changes
  // come through the settings button and EditFtp.
  m_ftpEdit->setReadOnly(true);
  ftpRow->addWidget(m_ftpEdit, 1);
  ftpRow->addWidget(Button(Tr("FTP &settings"), "btFtp"));
  ftp->addLayout(ftpRow);
  ftp->addWidget(Explanation(
      Tr("To use such a backup destination, an account on an FTP server is required. Please "
         "enter the appropriate server, username, password and security settings."),
      "lbFtpInfo"));
  layout->addWidget(m_ftpPart);
  layout->addStretch();
  return page;
}

QWidget* TWizardDialog::BuildSourcesPage() {
  auto* page = new QWidget;
  auto* layout = new QGridLayout(page);
  m_dirs = new QListWidget;
  m_dirs->setObjectName(QStringLiteral("lbDirs"));
  m_dirs->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Without tracking, the list would get mouse moves only while a button is held, and eventFilter
  // could not show the tooltip on hovering. The filter goes on the viewport because that is the
  // widget which receives the mouse events.
  m_dirs->setMouseTracking(true);
  m_dirs->viewport()->installEventFilter(this);
  layout->addWidget(m_dirs, 0, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button(Tr("Select and &add another directory"), "btAddDir"));
  buttons->addWidget(Button(Tr("&Remove"), "btRemove"));
  buttons->addStretch();
  layout->addLayout(buttons, 1, 0, 1, 2);

  auto* group = new QGroupBox(Tr("User directories"));
  group->setObjectName(QStringLiteral("gbUserDirs"));
  auto* grid = new QGridLayout(group);
  for (int i = 0; i < kUserFolderCount; ++i) {
    m_userFolders[i] = new QCheckBox(UserFolderCaption(i));
    m_userFolders[i]->setObjectName(QStringLiteral("cbFolder%1").arg(i));
    // Fills columns of six from the top: folder 7 goes to row 1, column 1. The m_userFolders array
    // has 12 places, so kUserFolderCount must not exceed that.
    grid->addWidget(m_userFolders[i], i % 6, i / 6);
    // A folder this desktop does not have is not offered.
    if (!m_wizard.UserFolderOffered(i)) m_userFolders[i]->hide();
  }
  layout->addWidget(group, 2, 0, 2, 1);
  // The two ways of adding folders one below the other, not split to the group's ends.
  auto* adders = new QVBoxLayout;
  adders->addWidget(Button(Tr("Add selected &user directories"), "btUserDirs"));
  adders->addWidget(Button(Tr("Add from the shared program &data"), "btProgData"));
  adders->addStretch(1);
  layout->addLayout(adders, 2, 1, 2, 1);
  layout->setRowStretch(0, 1);
  return page;
}

QWidget* TWizardDialog::BuildMethodPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* kinds = new QHBoxLayout;
  m_separate = Radio(Tr("As &separate files"), "rbSeparate");
  m_zip = Radio(Tr("Into &zip archive(s)"), "rbZip");
  kinds->addWidget(m_separate);
  kinds->addWidget(m_zip);
  kinds->addStretch();
  layout->addLayout(kinds);
  // Page 0 holds the options for separate files and page 1 those for zip archives, the indexes
  // ShowState picks from State.Zip.
  m_layoutPages = new QStackedWidget;

  auto* separate = new QWidget;
  auto* sepLayout = new QHBoxLayout(separate);
  sepLayout->setContentsMargins(0, 0, 0, 0);
  auto* sepGroup = new QGroupBox(Tr("Directory structure"));
  auto* sepModes = new QVBoxLayout(sepGroup);
  // Button ids are the mode numbers kept in the state: 0 to 3 here, 4 to 7 in m_zipModes. With a
  // group for each kind, the choice in one survives while the other is shown.
  m_separateModes = new QButtonGroup(this);
  const QString separateCaptions[] = {
      Tr("Separate &directories for drives"), Tr("&Full original directory structure"),
      Tr("&One directory without full path"), Tr("Separated by &root directory")};
  for (int mode = 0; mode < 4; ++mode) {
    auto* radio = new QRadioButton(separateCaptions[mode]);
    radio->setObjectName(QStringLiteral("rbMode%1").arg(mode));
    m_separateModes->addButton(radio, mode);
    sepModes->addWidget(radio);
  }
  sepLayout->addWidget(sepGroup);
  auto* procGroup = new QGroupBox(Tr("File processing"));
  auto* procLayout = new QVBoxLayout(procGroup);
  m_processing = new QButtonGroup(this);
  const QString processing[] = {Tr("&Copy without compression"), Tr("Compress as &gz"),
                                Tr("Compress as zi&p")};
  const char* processingNames[] = {"rbCopy", "rbGzip", "rbZipFiles"};
  // The id is cast to TWizardProcessing in TakeEdits and back in ShowState, so the order of the
  // captions must follow the values of that enum.
  for (int i = 0; i < 3; ++i) {
    auto* radio = Radio(processing[i], processingNames[i]);
    m_processing->addButton(radio, i);
    procLayout->addWidget(radio);
  }
  sepLayout->addWidget(procGroup);
  m_layoutPages->addWidget(separate);

  auto* zip = new QWidget;
  auto* zipLayout = new QVBoxLayout(zip);
  zipLayout->setContentsMargins(0, 0, 0, 0);
  auto* zipGroup = new QGroupBox(Tr("Zip archives"));
  auto* zipModes = new QVBoxLayout(zipGroup);
  m_zipModes = new QButtonGroup(this);
  const QString zipCaptions[] = {
      Tr("All files into &one zip archive"), Tr("Separated by &root directory"),
      Tr("Separated by &drive and subdirectory"), Tr("Separated by s&ubdirectory")};
  for (int mode = 4; mode < 8; ++mode) {
    // The captions count from 0 while the modes start at 4: mode 5 takes caption 1, "Separated by
    // root directory".
    auto* radio = new QRadioButton(zipCaptions[mode - 4]);
    radio->setObjectName(QStringLiteral("rbMode%1").arg(mode));
    m_zipModes->addButton(radio, mode);
    zipModes->addWidget(radio);
  }
  auto* nameRow = new QHBoxLayout;
  auto* nameLabel = new QLabel(Tr("Na&me of zip archive:"));
  m_zipName = new QLineEdit;
  m_zipName->setObjectName(QStringLiteral("edZipName"));
  nameLabel->setBuddy(m_zipName);
  m_zipPlaceholder = Button(Tr("P&laceholder"), "btPhZip", Tr("Insert a placeholder"));
  nameRow->addWidget(nameLabel);
  nameRow->addWidget(m_zipName, 1);
  nameRow->addWidget(m_zipPlaceholder);
  zipModes->addLayout(nameRow);
  zipLayout->addWidget(zipGroup);
  m_layoutPages->addWidget(zip);
  layout->addWidget(m_layoutPages);

  m_verify = new QCheckBox(Tr("&Verify files after backup"));
  m_verify->setObjectName(QStringLiteral("cbVerify"));
  m_encrypt = new QCheckBox(Tr("&Encrypt files"));
  m_encrypt->setObjectName(QStringLiteral("cbEncrypt"));
  layout->addWidget(m_verify);
  layout->addWidget(m_encrypt);
  layout->addStretch();
  return page;
}

QWidget* TWizardDialog::BuildSchedulePage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  m_noSchedule = Radio(Tr("N&o"), "rbNoSchedule");
  m_schedule = Radio(Tr("&Using following time schedule"), "rbSchedule");
  layout->addWidget(m_noSchedule);
  layout->addWidget(m_schedule);
  auto* group = new QGroupBox(Tr("Time schedule"));
  group->setObjectName(QStringLiteral("gbSchedule"));
  m_scheduleGroup = group;
  auto* grid = new QGridLayout(group);
  auto* modeLabel = new QLabel(Tr("&Start mode:"));
  m_autoStart = new QComboBox;
  m_autoStart->setObjectName(QStringLiteral("cbAutoStart"));
  for (const QString& mode : StartModes()) m_autoStart->addItem(u' ' + mode);
  modeLabel->setBuddy(m_autoStart);
  grid->addWidget(modeLabel, 0, 0);
  grid->addWidget(m_autoStart, 0, 1);
  m_timeLabel = new QLabel;
  m_time = new QTimeEdit;
  m_time->setObjectName(QStringLiteral("teTime"));
  m_time->setDisplayFormat(QStringLiteral("HH:mm"));
  TabLeavesField(m_time);
  m_timeLabel->setBuddy(m_time);
  grid->addWidget(m_timeLabel, 1, 0);
  grid->addWidget(m_time, 1, 1);
  m_daysLabel = new QLabel(Tr("on these da&ys of the week"));
  m_days = new QListWidget;
  m_days->setObjectName(QStringLiteral("lwDays"));
  for (const QString& day : WeekdayNames()) {
    auto* item = new QListWidgetItem(day, m_days);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Checked);
  }
  // Room for exactly seven rows plus the frame on both sides and two spare pixels: rows of 18 with
  // a frame of 1 give 126 + 2 + 2 = 130.
  m_days->setMaximumHeight(m_days->sizeHintForRow(0) * 7 + 2 * m_days->frameWidth() + 2);
  m_daysLabel->setBuddy(m_days);
  grid->addWidget(m_daysLabel, 2, 0, Qt::AlignTop);
  grid->addWidget(m_days, 2, 1);
  m_resume = new QCheckBox(Tr("&Run on next logon if scheduled start was missed"));
  m_resume->setObjectName(QStringLiteral("cbResume"));
  grid->addWidget(m_resume, 3, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  layout->addWidget(group);
  layout->addStretch();
  return page;
}

QWidget* TWizardDialog::BuildButtons() {
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  auto* help = Button(Tr("&Help"), "btHelp");
  row->addWidget(help);
  row->addStretch();
  m_configure = Button(Tr("C&onfigure task"), "btConfigure",
                       Tr("Close the wizard and configure the task in the task editor"));
  m_start = Button(Tr("&Start wizard"), "btStart");
  m_back = Button(Tr("< &Back"), "btBack");
  m_next = Button(Tr("&Next >"), "btNext");
  auto* cancel = Button(Tr("Cancel"), "btCancel");
  for (QPushButton* b : {m_configure, m_start, m_back, m_next, cancel}) row->addWidget(b);
  connect(help, &QPushButton::clicked, this,
          [] { ShowHelp(QStringLiteral("kv-intro.html"), [](const QString& t) { ErrorMsg(t); }); });
  // Configure and Cancel close the window directly, without Act or TakeEdits: Execute leaves the
  // caller's answers alone for both results, so no edits need collecting.
  connect(m_configure, &QPushButton::clicked, this,
          [this] { done(static_cast<int>(TWizardResult::mrNo)); });
  // Start and Next do the same work; ShowState shows Start on page 0 only and Next on the others.
  connect(m_start, &QPushButton::clicked, this, [this] { Act([this] { Step(true); }); });
  connect(m_next, &QPushButton::clicked, this, [this] { Act([this] { Step(true); }); });
  connect(m_back, &QPushButton::clicked, this, [this] { Act([this] { Step(false); }); });
  connect(cancel, &QPushButton::clicked, this,
          [this] { done(static_cast<int>(TWizardResult::mrCancel)); });
  return bar;
}

void TWizardDialog::ConnectControls() {
  // Wraps a handler into a slot that takes the edits first, so the wizard works on what the user
  // sees, and shows the state afterwards. Signals raised while ShowState fills the controls are
  // dropped by the m_showing test. The handler is copied into the work because Act may run it long
  // after the signal has returned.
  const auto act = [this](auto&& f) {
    return [this, f] {
      if (m_showing) return;
      Act([this, f] {
        TakeEdits();
        f();
        ShowState();
      });
    };
  };
  // A name that no button carries makes findChild return null; connect then only prints a warning
  // at run time and the button stays dead.
  const auto click = [this](const char* name, auto handler) {
    connect(findChild<QPushButton*>(QLatin1String(name)), &QPushButton::clicked, this, handler);
  };
  // Lambdas that capture w by reference refer to the wizard itself, not to this local name, so
  // they remain valid after the method returns.
  TNewTaskWizard& w = m_wizard;
  // One half of an exclusive pair is enough: choosing either radio toggles m_local once. The same
  // holds for m_separate and m_schedule below.
  connect(m_local, &QRadioButton::toggled, this,
          act([this, &w] { w.SetFtp(!m_local->isChecked(), isActiveWindow()); }));
  click("btFtp", act([&w] { w.EditFtp(); }));
  click("btSelectDir", act([&w] { w.SelectTargetDir(); }));
  // The cursor position has to be read before ShowState runs, since its setText moves the cursor
  // to the end of the field.
  click("btPhDir", act([this, &w] { w.InsertTargetPlaceholder(m_target->cursorPosition()); }));
  click("btVolume", act([&w] { w.ToggleVolume(); }));
  click("btAddDir", act([&w] { w.PickDirectory(); }));
  click("btProgData", act([&w] { w.PickProgramData(); }));
  click("btUserDirs", act([&w] { w.AddUserFolders(); }));
  click("btRemove", act([this, &w] {
          // Rows are collected when the work runs, not when the button is clicked, so after queued
          // work they match the list as last shown.
          QList<int> rows;
          for (const QModelIndex& index : m_dirs->selectionModel()->selectedRows())
            rows << index.row();
          w.RemoveDirs(rows);
        }));
  // The empty handler is enough: TakeEdits stores the choice in State.Zip and ShowState then turns
  // to the matching options page.
  connect(m_separate, &QRadioButton::toggled, this, act([] {}));
  // Reacts to clicks by the user only; idClicked is not sent when ShowState checks a button.
  connect(m_zipModes, &QButtonGroup::idClicked, this,
          act([this, &w] { w.SetZipMode(m_zipModes->checkedId()); }));
  click("btPhZip", act([this, &w] { w.InsertZipPlaceholder(m_zipName->cursorPosition()); }));
  connect(m_schedule, &QRadioButton::toggled, this,
          act([this, &w] { w.SetScheduled(m_schedule->isChecked()); }));
  connect(m_autoStart, &QComboBox::currentIndexChanged, this,
          act([this, &w] { w.SetAutoMode(m_autoStart->currentIndex()); }));
}

// Ftp, FtpPar, Dirs, Scheduled, AutoMode and Step are not read here; they change only through
// calls to the wizard. A new control that is edited freely needs a line here and its counterpart
// in ShowState, or the next ShowState overwrites the user's input.
void TWizardDialog::TakeEdits() {
  TWizardState& s = m_wizard.State;
  s.TargetDir = m_target->text();
  s.Zip = m_zip->isChecked();
  // checkedId is -1 when no button of the group is checked; the state then keeps its mode, as
  // ShowState needs a valid id.
  if (m_separateModes->checkedId() >= 0) s.SeparateMode = m_separateModes->checkedId();
  if (m_zipModes->checkedId() >= 0) s.ZipMode = m_zipModes->checkedId();
  // With nothing checked, -1 becomes 0, the id of plain copying.
  s.Processing = static_cast<TWizardProcessing>(std::max(0, m_processing->checkedId()));
  // The field is still enabled or disabled for the mode last shown. When a click changes the zip
  // mode, a name typed under the old mode is therefore taken before ShowState updates the field;
  // the text of a disabled field leaves the state untouched.
  if (m_zipName->isEnabled()) s.ZipName = m_zipName->text();
  s.Verify = m_verify->isChecked();
  s.Encrypt = m_encrypt->isChecked();
  for (int i = 0; i < kUserFolderCount; ++i)
    s.UserFolders[static_cast<size_t>(i)] = m_userFolders[i]->isChecked();
  // Minutes since midnight: 18:30 is 66,600,000 ms, divided by 60,000 gives 1110.
  s.AutoMinutes = m_time->time().msecsSinceStartOfDay() / 60000;
  // One bit a day, Monday lowest: Monday and Wednesday give 1 + 4 = 5, the whole week 127.
  std::uint32_t days = 0;
  for (int d = 0; d < 7; ++d)
    if (m_days->item(d)->checkState() == Qt::Checked) days |= 1U << d;
  s.AutoDays = days;
  s.Resume = m_resume->isVisible() && m_resume->isChecked();
}

void TWizardDialog::ShowState() {
  // Setting radios and the combo box below emits the same signals as a user's choice. Without this
  // flag their handlers would call TakeEdits halfway through and write old control values over the
  // state being shown.
  m_showing = true;
  const TWizardState& s = m_wizard.State;
  const int page = static_cast<int>(s.Step);
  m_pages->setCurrentIndex(page);
  m_stepTitle->setText(StepTitle(page));
  (s.Ftp ? m_ftp : m_local)->setChecked(true);
  m_folderPart->setVisible(!s.Ftp);
  m_ftpPart->setVisible(s.Ftp);
  m_target->setText(s.TargetDir);
  m_ftpEdit->setText(FtpUrl(s.FtpPar));
  // The list is refilled only when its rows differ from State.Dirs, so that the selection and the
  // scroll position survive a redraw that did not touch the folders.
  const QStringList shown = [this] {
    QStringList rows;
    for (int r = 0; r < m_dirs->count(); ++r) rows << m_dirs->item(r)->text();
    return rows;
  }();
  if (shown != s.Dirs) {
    m_dirs->clear();
    m_dirs->addItems(s.Dirs);
  }
  for (int i = 0; i < kUserFolderCount; ++i)
    m_userFolders[i]->setChecked(s.UserFolders[static_cast<size_t>(i)]);
  (s.Zip ? m_zip : m_separate)->setChecked(true);
  m_layoutPages->setCurrentIndex(s.Zip ? 1 : 0);
  // button returns null for an unknown id, so SeparateMode must be within 0 to 3, ZipMode within 4
  // to 7 and Processing within 0 to 2 here.
  m_separateModes->button(s.SeparateMode)->setChecked(true);
  m_zipModes->button(s.ZipMode)->setChecked(true);
  m_processing->button(static_cast<int>(s.Processing))->setChecked(true);
  m_zipName->setText(s.ZipName);
  m_zipName->setEnabled(ZipNameEnabled(s.ZipMode));
  m_zipPlaceholder->setEnabled(ZipNameEnabled(s.ZipMode));
  m_verify->setChecked(s.Verify);
  m_encrypt->setChecked(s.Encrypt);
  ShowSchedule();
  m_start->setVisible(page == 0);
  m_configure->setVisible(page == 0);
  m_back->setVisible(page > 0);
  m_next->setVisible(page > 0);
  m_next->setText(page == 4 ? Tr("&Done") : Tr("&Next >"));
  (page == 0 ? m_start : m_next)->setDefault(true);
  m_showing = false;
}

// To be called from ShowState only, while m_showing is set, because it changes the schedule radios
// and the combo box. Time and days hidden for a mode are still filled, so TakeEdits reads the same
// values back and they outlast a change of mode.
void TWizardDialog::ShowSchedule() {
  const TWizardState& s = m_wizard.State;
  (s.Scheduled ? m_schedule : m_noSchedule)->setChecked(true);
  m_scheduleGroup->setEnabled(s.Scheduled);
  m_autoStart->setCurrentIndex(s.AutoMode);
  const TScheduleView view = ScheduleViewOf(s.AutoMode);
  m_timeLabel->setText(view.TimeIsStart ? Tr("Start backup &at") : Tr("Start backup &not before"));
  m_timeLabel->setVisible(view.TimeVisible);
  m_time->setVisible(view.TimeVisible);
  // The reverse of TakeEdits: 1110 minutes are 66,600 seconds, shown as 18:30. QTime wraps at
  // midnight, so 1440 would show as 00:00.
  m_time->setTime(QTime(0, 0).addSecs(s.AutoMinutes * 60));
  m_daysLabel->setVisible(view.DaysVisible);
  m_days->setVisible(view.DaysVisible);
  for (int d = 0; d < 7; ++d)
    m_days->item(d)->setCheckState((s.AutoDays >> d) & 1U ? Qt::Checked : Qt::Unchecked);
  m_resume->setVisible(view.ResumeVisible);
  m_resume->setChecked(s.Resume);
}

// Work that arrives from a nested event loop is only stored, and the outermost call runs it once
// its own work has returned. The function is copied into the queue, so whatever it captures must
// still be valid by then.
void TWizardDialog::Act(const std::function<void()>& work) {
  if (m_acting) {
    m_queued.push_back(work);
    return;
  }
  m_acting = true;
  work();
  // A closed window ("Done") takes no further clicks.
  while (!m_queued.empty() && isVisible()) {
    // Taken off the queue before it runs, since it may open a dialog and queue further clicks; the
    // loop reaches those as well, in their order.
    const std::function<void()> next = std::move(m_queued.front());
    m_queued.pop_front();
    next();
  }
  // Clicks left over when the window closed must not run in a later Execute.
  m_queued.clear();
  m_acting = false;
}

void TWizardDialog::Step(bool forward) {
  TakeEdits();
  if (!forward) {
    m_wizard.Back();
  } else if (m_wizard.State.Step == TWizardStep::wsSchedule) {
    // Only a true result on the last step closes the window with mrYes. On false the window stays
    // open and ShowStep below shows the state again.
    if (m_wizard.Next()) {
      done(static_cast<int>(TWizardResult::mrYes));
      return;
    }
  } else {
    // The result is not needed: ShowStep displays whichever step the wizard is on now, moved or
    // not.
    m_wizard.Next();
  }
  ShowStep();
}

void TWizardDialog::ShowStep() {
  ShowState();
  // The step's first control takes the focus, so that keys act on the new page.
  for (QWidget* control : m_pages->currentWidget()->findChildren<QWidget*>())
    if (control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)) {
      // Controls in a hidden part, such as the FTP row for a local destination, fail the
      // visibility test and are passed over. The start page holds only labels, so there the focus
      // stays where it was.
      control->setFocus();
      break;
    }
}

TWizardResult TWizardDialog::Execute(TNewTaskAnswers& answers, int minutesNow) {
  m_wizard.Prepare(answers, minutesNow);
  // The controls must carry the prepared state before the loop starts, because the first step
  // calls TakeEdits and would otherwise store their blank initial values.
  ShowState();
  const auto result = static_cast<TWizardResult>(exec());
  if (result == TWizardResult::mrYes) answers = m_wizard.Answers();
  return result;
}

void TWizardDialog::keyPressEvent(QKeyEvent* event) {
  // Only plain F1 opens the help; with a modifier key it goes on to the base class like other
  // keys.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    ShowHelp(QStringLiteral("kv-intro.html"), [](const QString& t) { ErrorMsg(t); });
    return;
  }
  TKvDialog::keyPressEvent(event);
}

bool TWizardDialog::eventFilter(QObject* watched, QEvent* event) {
  // A source folder wider than the list shows in full at the item under the mouse.
  if (watched == m_dirs->viewport()) {
    if (event->type() == QEvent::MouseMove) {
      // The position is relative to the viewport, as itemAt expects. With a viewport 400 pixels
      // wide, a path of 600 gets a tooltip at the item's top left corner, while a path of 300 or
      // an empty spot hides the one showing.
      const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
      const QListWidgetItem* item = m_dirs->itemAt(pos);
      if (item &&
          m_dirs->fontMetrics().horizontalAdvance(item->text()) > m_dirs->viewport()->width())
        QToolTip::showText(m_dirs->viewport()->mapToGlobal(m_dirs->visualItemRect(item).topLeft()),
                           item->text(), m_dirs->viewport());
      else
        QToolTip::hideText();
    } else if (event->type() == QEvent::Leave) {
      QToolTip::hideText();
    }
  }
  // The event is not consumed here, so the list still handles its mouse events itself.
  return TKvDialog::eventFilter(watched, event);
}

TWizardResult ShowWizardDialog(TNewTaskAnswers& answers, TEditorSession& session,
                               const IUserFolders& folders, std::function<int()> freeSlot,
                               std::function<bool(QString&)> selectSaveName, QWidget* parent) {
  // Declared before the dialog and so destroyed after it, which the dialog's destructor needs when
  // it resets Moved.
  TNewTaskWizard wizard(session, folders, std::move(freeSlot), std::move(selectSaveName));
  TWizardDialog dialog(wizard, parent);
  // The clock is read once, so that hour and minute belong together even at the turn of an hour;
  // 14:05 is passed on as 845.
  const QTime now = QTime::currentTime();
  return dialog.Execute(answers, now.hour() * 60 + now.minute());
}
