/*
 * Shows a run in one window, first its progress and then its result. ShowProgress resets the
 * display and starts a timer; UpdatePrompt stores reports in m_state, and Refresh copies them from
 * there to the labels and bars. The buttons reach the run only through Post, which queues the
 * call. ShowStatus turns the same window into the final display, may wait in a nested event loop
 * until CloseStatus ends it, and returns a code for what comes next. m_lockStatus and m_finalState
 * decide what a press of the main button means.
 */
#include "ui/widgets/progress_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/mem_ini_file.h"
#include "foundation/program_texts.h"
#include "foundation/translate.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_icons.h"
#include "ui/widgets/message_icons.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/new_progress_bar.h"
#include "ui/widgets/readable_colour.h"
#include "ui/widgets/select_dialog.h"

namespace {

const QString kSection = QStringLiteral("StatusWindow");
constexpr int kDefWidth = 571;   // the window's width as designed
// Also the number of texts in UpdateLanguage and of radio buttons, whose ids run from 0 to 4.
// ShowProgress has the upper bound 4 as a literal, so a new action has to change it there too.
constexpr int kActionCount = 5;  // the subsequent actions, "None" first

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text = QString()) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

// The kit's flat bar on the button highlight colour, as the status window's.
TNewProgressBar* Bar(QWidget* parent, const char* name) {
  auto* bar = new TNewProgressBar(parent);
  bar->setObjectName(QLatin1String(name));
  bar->setFixedHeight(11);
  bar->SetBarWidth(50);
  bar->SetInterval(10);
  bar->SetBorder(0);
  bar->SetTransparent(false);
  bar->SetBackColor(parent->palette().color(QPalette::Light));
  return bar;
}

QPushButton* IconButton(QWidget* parent, const char* name, const QIcon& icon) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setIcon(icon);
  button->setFixedSize(31, 31);
  button->setAutoDefault(false);
  return button;
}

// A Windows colour value: red in the lowest byte.
QColor FromWindowsColour(quint32 colour) {
  // For example, 0x0080FF gives red 255, green 128 and blue 0. The top byte is dropped.
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

void SetTextColour(QLabel* label, const QColor& colour) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
}

}  // namespace

// Places window n, counted from 1, in columns filled from top to bottom with gaps of 10. With a
// work area 1000 high and windows 190 high there are 1000 / 200 = 5 rows, so window 5 ends the
// first column and window 6 starts the second at the top. A window taller than the area would give
// 0 rows, which qMax turns into 1 to keep the divisions valid.
QPoint ChildInstancePosition(int n, const QRect& workArea, const QSize& window) {
  const int rows = qMax(1, workArea.height() / (window.height() + 10));
  return {workArea.left() + ((n - 1) / rows) * (window.width() + 10) + 10,
          workArea.top() + ((n - 1) % rows) * (window.height() + 10) + 10};
}

// The list of top-level widgets includes hidden ones, so the window is found before it is shown
// too. Null means that none exists.
TZeigFortschritt* ProgressWindow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* progress = qobject_cast<TZeigFortschritt*>(window)) return progress;
  return nullptr;
}

// The order matters: both panel builders add to layout(), which must exist by then, and
// UpdateLanguage and ResetDisplay use the controls and timers created before them. Neither timer
// is started here.
TZeigFortschritt::TZeigFortschritt(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("ZeigFortschritt"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  BuildProgressPanel();
  BuildButtonPanel();
  m_tmUpdate = new QTimer(this);
  m_tmUpdate->setObjectName(QStringLiteral("tmUpdate"));
  m_tmUpdate->setInterval(100);
  connect(m_tmUpdate, &QTimer::timeout, this, &TZeigFortschritt::OnUpdateTimer);
  m_tmWait = new QTimer(this);
  m_tmWait->setObjectName(QStringLiteral("tmWait"));
  m_tmWait->setInterval(1000);
  connect(m_tmWait, &QTimer::timeout, this, &TZeigFortschritt::OnWaitTimer);
  setMinimumWidth(kDefWidth);
  UpdateLanguage();
  ResetDisplay();
}

// Sets the texts that do not depend on the state of the run, so it can be called again after a
// change of language. The main button, the pause hint and the "Total:" label get theirs from the
// methods that switch the state.
void TZeigFortschritt::UpdateLanguage() {
  m_repeat->setText(Tr("&Repeat"));
  m_actionBox->setTitle(Tr("Subsequent action"));
  const char* const kItems[kActionCount] = {"&None", "&Shutdown", "&Logoff", "S&tandby",
                                            "&Hibernate"};
  for (int i = 0; i < kActionCount; ++i) m_actions->button(i)->setText(Tr(kItems[i]));
  m_viewLog->setText(Tr("L&og"));
  m_minimize->setToolTip(Tr("Minimize"));
}

TZeigFortschritt::~TZeigFortschritt() = default;

void TZeigFortschritt::BuildProgressPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("pnProgress"));
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 5);
  m_laDesc = NamedLabel(panel, "laDesc", Tr("Dest.:"));
  m_ziel = new TElidedLabel(panel);
  m_ziel->setObjectName(QStringLiteral("ZielLabel"));
  m_fileLabel = NamedLabel(panel, "FileLabel");
  m_actionLabel = NamedLabel(panel, "ActionLabel");
  m_speedLabel = NamedLabel(panel, "SpeedLabel");
  m_speedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_hinweis = new TElidedLabel(panel);
  m_hinweis->setObjectName(QStringLiteral("HinweisLabel"));
  m_filePercent = NamedLabel(panel, "FilePercentLabel");
  m_filePercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_einzel = Bar(panel, "EinzelBalken");
  m_totalLabel = NamedLabel(panel, "TotalLabel");
  m_status1 = NamedLabel(panel, "StatusLabel1");
  m_status2 = NamedLabel(panel, "StatusLabel2");
  m_repeat = new QCheckBox(panel);
  m_repeat->setObjectName(QStringLiteral("cbRepeat"));
  m_totalPercent = NamedLabel(panel, "TotalPercentLabel");
  m_totalPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_gesamt = Bar(panel, "GesamtBalken");

  auto* destRow = new QHBoxLayout;
  destRow->addWidget(m_laDesc);
  destRow->addWidget(m_ziel, 1);
  auto* fileRow = new QHBoxLayout;
  fileRow->setSpacing(0);
  fileRow->addWidget(m_fileLabel);
  fileRow->addWidget(m_actionLabel, 1);
  fileRow->addWidget(m_speedLabel);
  auto* statusBox = new QGridLayout;
  statusBox->addWidget(m_totalLabel, 0, 0);
  statusBox->addWidget(m_status1, 0, 1);
  statusBox->addWidget(m_repeat, 0, 2, Qt::AlignRight);
  statusBox->addWidget(m_status2, 1, 1);
  statusBox->addWidget(m_totalPercent, 1, 2);
  statusBox->setColumnStretch(1, 1);
  grid->addLayout(destRow, 0, 0, 1, 2);
  grid->addLayout(fileRow, 1, 0, 1, 2);
  grid->addWidget(m_hinweis, 2, 0);
  grid->addWidget(m_filePercent, 2, 1);
  grid->addWidget(m_einzel, 3, 0, 1, 2);
  grid->addLayout(statusBox, 4, 0, 1, 2);
  grid->addWidget(m_gesamt, 5, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  layout()->addWidget(panel);

  // The actions sit beside the progress panel and not inside it, so ShowProgress can hide the box
  // as a whole.
  m_actionBox = new QGroupBox(this);
  m_actionBox->setObjectName(QStringLiteral("rgAction"));
  auto* actionRow = new QHBoxLayout(m_actionBox);
  m_actions = new QButtonGroup(this);
  for (int i = 0; i < kActionCount; ++i) {
    auto* item = new QRadioButton(m_actionBox);
    item->setObjectName(QStringLiteral("rgAction%1").arg(i));
    // The id is the index of the action, with 0 for "None"; SelectedAction reads it back and
    // UpdateLanguage finds the button by it.
    m_actions->addButton(item, i);
    actionRow->addWidget(item);
  }
  layout()->addWidget(m_actionBox);
}

void TZeigFortschritt::BuildButtonPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("pnButton"));
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 5, 0, 0);
  auto* texts = new QVBoxLayout;
  m_version = NamedLabel(panel, "VersionLabel");
  m_user = NamedLabel(panel, "UserLabel");
  texts->addStretch(1);
  texts->addWidget(m_version);
  texts->addWidget(m_user);
  m_button = new QPushButton(panel);
  m_button->setObjectName(QStringLiteral("Button"));
  m_button->setMinimumSize(126, 41);
  m_viewLog = new QPushButton(panel);
  m_viewLog->setObjectName(QStringLiteral("ViewLog"));
  m_viewLog->setMinimumSize(91, 41);
  m_viewLog->setAutoDefault(false);
  // The minimise mark follows the palette, as the style's is black on either look.
  m_minimize = IconButton(panel, "MinimizeBtn", GlyphIcon(TGlyph::kMinimize));
  m_pauseBtn = IconButton(panel, "PauseBtn", style()->standardIcon(QStyle::SP_MediaPause));
  row->addLayout(texts, 1);
  row->addWidget(m_button);
  row->addStretch(1);
  row->addWidget(m_viewLog);
  row->addWidget(m_minimize);
  row->addWidget(m_pauseBtn);
  layout()->addWidget(panel);
  connect(m_button, &QPushButton::clicked, this, &TZeigFortschritt::OnButton);
  connect(m_pauseBtn, &QPushButton::clicked, this, &TZeigFortschritt::OnPause);
  connect(m_minimize, &QPushButton::clicked, this, &TZeigFortschritt::OnMinimize);
  connect(m_viewLog, &QPushButton::clicked, this, [this] {
    // Set before the window is released, as ShowStatus reads it once its wait has ended and adds
    // kShowLogFlag to the result.
    m_showLog = true;
    CloseStatus();
  });
}

// Brings the window back to the look of a run that has not begun, undoing the colours, texts and
// hidden hint line of PresentFinalState. It runs in the constructor, before each run and after its
// end. The update timer is left alone, so callers start or stop it themselves.
void TZeigFortschritt::ResetDisplay() {
  m_state.Reset();
  m_tmWait->stop();
  m_closeCount = 0;
  m_totalLabel->setText(Tr("Total:"));
  SetTextColour(m_status1, palette().color(QPalette::WindowText));
  SetTextColour(m_status2, palette().color(QPalette::WindowText));
  m_status2->setVisible(true);
  m_hinweis->setVisible(true);
  m_button->setText(Tr("Cancel"));
  m_button->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
  m_button->setDefault(false);
  m_finalState = false;
  Refresh();
}

void TZeigFortschritt::ShowProgress(IRunControl* control, const QString& task, const QString& desc,
                                    const QString& dest, TProgressOptions options,
                                    int selectedAction, int wait, bool swapped) {
  // The calls queued by Post go to this object until PresentFinalState, Terminate or CloseProgress
  // clears the pointer, so it has to outlive the run.
  m_control = control;
  m_closeWin = false;
  m_caption = ProgramTitleWithBuild(0) + QStringLiteral(" => ") + task;
  setWindowTitle(m_caption);
  m_taskDesc = task;
  m_ziel->setFullText(dest);
  SetDescription(desc + u':');
  m_state.SetSwapped(swapped);
  m_stopped = false;
  m_paused = false;
  m_isAutoTask = options.contains(TProgressOption::poAutoTask);
  m_selAction = selectedAction;
  m_actionBox->setVisible(options.contains(TProgressOption::poAction));
  QAbstractButton* item =
      m_actions->button(m_actionBox->isVisible() ? qBound(0, selectedAction, 4) : 0);
  item->setChecked(true);
  m_viewLog->hide();
  m_repeat->hide();
  m_pauseBtn->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
  m_pauseBtn->setToolTip(Tr("Pause"));
  m_pauseBtn->setVisible(options.contains(TProgressOption::poPause));
  m_minimize->setVisible(options.contains(TProgressOption::poMinimize));
  ResetDisplay();
  m_button->setEnabled(true);
  SetTaskBarState(1);
  m_tmUpdate->start();
  // With a negative wait the window is set up but not shown. The timer runs all the same, as
  // OnUpdateTimer also feeds the task bar.
  if (wait < 0) return;
  m_autoUpdate = true;
  m_isActive = true;
  // The attribute is looked at when the window is shown, so it has to be set before show(). A
  // window meant to stay behind then does not take the focus from the one in use.
  setAttribute(Qt::WA_ShowWithoutActivating, m_showBehind);
  show();
  if (m_showBehind) lower();
  Refresh();
}

void TZeigFortschritt::UpdatePrompt(TSourceSelection source, const QString& hint,
                                    const QString& prompt, qint64 size) {
  m_state.UpdatePrompt(source, hint, prompt, size);
  // The run reports every file: while the timer paints, the report is only stored, so
  // that painting costs the same for ten files or a hundred thousand.
  if (isVisible() && !m_tmUpdate->isActive()) Refresh();
}

void TZeigFortschritt::UpdateView() { Refresh(); }

// Copies the stored state to the controls and changes nothing in it, so it can be called at any
// time and as often as needed.
void TZeigFortschritt::Refresh() {
  const TUpdateStatus& s = m_state.Shown();
  m_fileLabel->setText(s.Subject);
  m_actionLabel->setText(s.Action);
  m_status1->setText(s.Status1);
  m_status2->setText(s.Status2);
  m_speedLabel->setText(m_state.SpeedText());
  m_einzel->SetPosition(s.Single);
  // No percentage is shown for the file while the run is still scanning.
  m_filePercent->setText(m_state.Action() == TFileAction::acScan ? QString()
                                                                 : m_state.FilePercentText());
  m_gesamt->SetPosition(qBound(0, s.Total, 100));
  m_totalPercent->setText(m_state.TotalPercentText());
  m_hinweis->setFullText(s.Hinweis);
  // While a question or message is open m_lockStatus is not 0, and raising the window then could
  // cover it. A minimised window is left down as well.
  if (isVisible() && m_lockStatus == 0 && !m_minimized && m_showOnTop) raise();
}

void TZeigFortschritt::SetDescription(const QString& text) { m_laDesc->setText(text); }

void TZeigFortschritt::SetDestination(const QString& text) { m_ziel->setFullText(text); }

// 1 is reverse and 2 continuous; other values give the normal bar. OnPause halts the bar only in
// the first two styles.
void TZeigFortschritt::SetStepStyle(int style) {
  m_einzel->SetStyle(style == 1   ? TNewProgressBarStyle::npsReverse
                     : style == 2 ? TNewProgressBarStyle::npsContinuous
                                  : TNewProgressBarStyle::npsNormal);
}

void TZeigFortschritt::SetPauseEnabled(bool enabled) { m_pauseBtn->setEnabled(enabled); }

// Queued, so the click handler returns to the event loop before the run is called. The pointer is
// tested on delivery and not when the call is posted: a call still waiting when the run ends finds
// null and does nothing. With this as the context object, calls still queued when the window is
// destroyed are dropped.
void TZeigFortschritt::Post(std::function<void(IRunControl&)> call) {
  QMetaObject::invokeMethod(
      this,
      [this, call = std::move(call)] {
        if (m_control) call(*m_control);
      },
      Qt::QueuedConnection);
}

// What a press means depends on the state: with m_lockStatus 1 a question is already open and the
// press is ignored, in the final state it closes the display, with 2 it sends CancelProgram
// without asking, and otherwise it asks first. Closing the window and Escape come through here
// too.
void TZeigFortschritt::OnButton() {
  if (m_lockStatus == 1) return;
  if (m_finalState) {
    CloseStatus();
    return;
  }
  if (m_lockStatus == 2) {
    Post([](IRunControl& c) { c.CancelProgram(); });
    return;
  }
  AskCancel();
}

// Asks whether to cancel and holds the run meanwhile. The pause request is queued, so it is
// delivered once the dialog processes events. A refusal sends the matching request to go on.
void TZeigFortschritt::AskCancel() {
  Post([](IRunControl& c) { c.PauseRun(true); });
  m_tmUpdate->stop();
  const QPoint corner = mapToGlobal(m_button->geometry().bottomRight());
  // -1 goes on, 0 cancels the current task and 1 cancels all of them. The plain question has no
  // third choice, so its Yes becomes 0.
  int answer = -1;
  // From here until the answer, OnButton, OnPause and OnMinimize do nothing, and Refresh does not
  // raise the window.
  m_lockStatus = 1;
  if (m_isAutoTask) {
    answer = ShowSelectDialogAt(
        corner + QPoint(10, 50), windowTitle(),
        Tr("An automatic backup is running!\nDo you really want to cancel?"),
        TMsgDlgType::mtConfirmation, true, {Tr("Only current"), Tr("Cancel all")}, QString(), 0, -1,
        Tr("Continue"));
  } else {
    const QPoint topRight = mapToGlobal(m_button->geometry().topRight());
    answer =
        ConfirmMsgAt(topRight + QPoint(10, -100), Tr("Do you really want to cancel the action?"),
                     TMsgDlgBtn::mbNo, TDefaultMonitor::dmActiveForm)
            ? 0
            : -1;
  }
  m_lockStatus = 0;
  if (answer >= 0) {
    m_stopped = true;
    const bool all = answer == 1;
    Post([all](IRunControl& c) { c.CancelRun(all); });
  } else {
    Post([](IRunControl& c) { c.PauseRun(false); });
  }
  m_tmUpdate->start();
}

void TZeigFortschritt::OnPause() {
  if (m_lockStatus != 0) return;
  m_paused = !m_paused;
  // The queued call needs its own copy: by the time it runs, m_paused may have been switched
  // again.
  const bool paused = m_paused;
  Post([paused](IRunControl& c) { c.PauseRun(paused); });
  m_pauseBtn->setIcon(style()->standardIcon(paused ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
  m_pauseBtn->setToolTip(paused ? Tr("Continue") : Tr("Pause"));
  m_button->setEnabled(!paused);
  // A moving file bar (a step of unknown length) stands still with the run.
  if (m_einzel->Style() != TNewProgressBarStyle::npsNormal) m_einzel->Pause(paused);
  SetTaskBarState(paused ? 8 : 2);
  // The display stands still during a pause.
  if (paused)
    m_tmUpdate->stop();
  else
    m_tmUpdate->start();
}

void TZeigFortschritt::OnMinimize() {
  if (m_lockStatus != 0 || !m_control) return;
  // Set first, so that a Refresh in between does not raise the window again. showEvent clears it
  // when the window returns.
  m_minimized = true;
  showMinimized();
}

// Runs every 100 ms. A hidden window is not repainted, but its task bar entry and title are still
// kept up to date.
void TZeigFortschritt::OnUpdateTimer() {
  if (isVisible() && m_autoUpdate) Refresh();
  if (m_taskBar) m_taskBar->UpdateTaskBar(m_state.Shown().Total, 100);
  // While the program is in the background the title (and so the task bar) shows the
  // progress.
  const bool active = QApplication::activeWindow() != nullptr;
  // A total of 42 gives "42% => " followed by the whole destination, even where the label shows it
  // shortened.
  setWindowTitle(active ? m_caption
                        : QString::number(m_state.Shown().Total) + QStringLiteral("% => ") +
                              m_ziel->fullText());
}

// checkedId is -1 when no button is checked, which counts as "None".
int TZeigFortschritt::SelectedAction() const { return qMax(0, m_actions->checkedId()); }

// Switches from progress to result without waiting. The timer stops first, so that no later tick
// puts a percentage back into the title. Clearing m_control makes calls still queued by Post fall
// away and lets closeEvent accept a close without asking.
void TZeigFortschritt::PresentFinalState(TResultStatus mode, const QString& hint,
                                         const QString& status1, const QString& status2,
                                         quint32 colour) {
  m_tmUpdate->stop();
  m_isActive = true;
  m_autoUpdate = false;
  m_lockStatus = 0;
  m_control = nullptr;
  setWindowTitle(m_caption);
  m_state.FinalState(mode, hint, status1, status2);
  m_hinweis->hide();
  m_totalLabel->setText(Tr("Status:"));
  // The caller's colour is fitted to the window background of the current palette, so that the
  // status stays legible on a light or dark look.
  const QColor shown =
      ReadableTextColour(FromWindowsColour(colour), palette().color(QPalette::Window));
  SetTextColour(m_status1, shown);
  SetTextColour(m_status2, shown);
  Refresh();
  m_pauseBtn->hide();
  m_minimize->hide();
  m_finalState = true;
  m_button->setText(Tr("Done"));
  if (mode == TResultStatus::psCancel || mode == TResultStatus::psOK)
    m_button->setIcon(style()->standardIcon(
        mode == TResultStatus::psCancel ? QStyle::SP_BrowserStop : QStyle::SP_DialogApplyButton));
  else
    m_button->setIcon(MessageIcon(TMsgIcon::Warning));
  m_button->setEnabled(true);
  m_button->setDefault(true);
  m_viewLog->setVisible(true);
  m_repeat->setVisible(mode != TResultStatus::psOK);
}

// Presents the result, waits if FinalWaitOf says so, and returns the code of what the user chose.
// Without a wait the code follows at once from the mode and the selected action. The display is
// then reset for the next run.
int TZeigFortschritt::ShowStatus(TResultStatus mode, const QString& hint, const QString& status1,
                                 const QString& status2, quint32 colour, int wait) {
  PresentFinalState(mode, hint, status1, status2, colour);
  if (m_taskBar) m_taskBar->UpdateTaskBar(m_state.Shown().Total, 100);
  if (m_playSound) QApplication::beep();
  // True when the user picked an action during the run although it was started with "None".
  const bool chose = m_actionBox->isVisible() && SelectedAction() > 0 && m_selAction == 0;
  const TFinalWait decided = FinalWaitOf(mode, wait, chose, m_autoWaitTime);
  // Both are cleared before the wait, so that only what is chosen on the final display counts.
  m_showLog = false;
  m_repeat->setChecked(false);
  if (decided.wait) {
    ShowFinalControls(mode, decided);
    WaitForClose();
  }
  // Repeat comes before the cancelled state, and that before the subsequent action: a cancelled
  // run does not lead to a shutdown, even if one is selected. The log flag is added to any of
  // these codes, so a caller has to separate it before comparing.
  int result = m_repeat->isChecked()             ? kAfterRunRepeat
               : mode == TResultStatus::psCancel ? kAfterRunCancelled
                                                 : ActionIndexToModalResult(SelectedAction());
  if (m_showLog) result |= kShowLogFlag;
  ResetDisplay();
  SetTaskBarState(0);
  m_isActive = false;
  return result;
}

// A countdown above 0 closes the window by itself, and the log and repeat controls are hidden
// meanwhile. With 0 the window stays until the user acts, so it offers them and comes to the
// front.
void TZeigFortschritt::ShowFinalControls(TResultStatus mode, const TFinalWait& wait) {
  m_closeCount = wait.countdown;
  if (m_closeCount > 0) {
    m_button->setText(Tr("Done") + QStringLiteral(" (%1 s)").arg(m_closeCount));
    m_tmWait->start();
  }
  m_viewLog->setVisible(m_closeCount == 0);
  m_repeat->setVisible(m_closeCount == 0 && mode != TResultStatus::psOK);
  if (!isVisible()) show();
  if (m_closeCount == 0) raise();
}

// Blocks the caller while events go on being handled, until CloseStatus or closeEvent sets the
// flag or the window is hidden. The flag is cleared first, or one left from an earlier close would
// end the wait at once.
void TZeigFortschritt::WaitForClose() {
  m_closeWin = false;
  // WaitForMoreEvents sleeps until something arrives and the flag is tested only between events,
  // so code that sets it outside an event has to post one, as CloseStatus does.
  QEventLoop loop;
  while (!m_closeWin && isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  // The user may have closed the window before the countdown ran out.
  m_tmWait->stop();
  hide();
}

// One tick a second. A countdown of 3 shows 3 s at the start, then 2 s and 1 s, and closes on the
// third tick.
void TZeigFortschritt::OnWaitTimer() {
  --m_closeCount;
  m_button->setText(Tr("Done") + QStringLiteral(" (%1 s)").arg(qMax(0, m_closeCount)));
  if (m_closeCount > 0) return;
  m_tmWait->stop();
  CloseStatus();
}

// Ends a run without a final display and returns the code of the selected action. The window is
// not closed here, unlike in CloseProgress.
int TZeigFortschritt::Terminate() {
  const int result = ActionIndexToModalResult(SelectedAction());
  m_control = nullptr;
  m_tmUpdate->stop();
  ResetDisplay();
  SetTaskBarState(0);
  return result;
}

void TZeigFortschritt::CloseProgress() {
  // Cleared before close(), as closeEvent would otherwise take this for the user closing a running
  // window, refuse it and ask about cancelling.
  m_control = nullptr;
  m_tmUpdate->stop();
  SetTaskBarState(0);
  m_isActive = false;
  if (isVisible()) close();
}

void TZeigFortschritt::CloseStatus() {
  m_closeWin = true;
  // Wakes the wait of the final state.
  QMetaObject::invokeMethod(
      this, [] {}, Qt::QueuedConnection);
}

// The lock keeps the main and pause buttons from acting behind the question and Refresh from
// raising this window over it.
bool TZeigFortschritt::Confirm(const QString& text) {
  m_lockStatus = 1;
  const bool yes = ConfirmMsg(text);
  m_lockStatus = 0;
  return yes;
}

void TZeigFortschritt::ShowError(const QString& text) {
  m_lockStatus = 1;
  ErrorMsg(text);
  m_lockStatus = 0;
}

void TZeigFortschritt::WriteVersion(const QString& version, const QString& user) {
  m_version->setText(version);
  m_user->setText(user);
}

// Takes over the stored places and width; a missing entry keeps the present value. An empty name
// means that nothing is stored, and SaveToIni then does nothing either.
void TZeigFortschritt::LoadFromIni(const QString& iniName) {
  m_iniName = iniName;
  if (m_iniName.isEmpty()) return;
  const TMemIniFile ini(m_iniName);
  m_pos1 = {ini.ReadInteger(kSection, QStringLiteral("Left"), m_pos1.x()),
            ini.ReadInteger(kSection, QStringLiteral("Top"), m_pos1.y())};
  m_pos2 = {ini.ReadInteger(kSection, QStringLiteral("Left2"), m_pos2.x()),
            ini.ReadInteger(kSection, QStringLiteral("Top2"), m_pos2.y())};
  const int w = ini.ReadInteger(kSection, QStringLiteral("Width"), width());
  // A stored width under half the present one is ignored: at 571 the limit is 285, so 200 would be
  // dropped.
  if (w >= width() / 2) resize(w, height());
  // A reset before the first run outweighs the place stored before it.
  if (m_placeReset) m_pos1 = m_pos2 = QPoint(50, 50);
  m_placeReset = false;
}

void TZeigFortschritt::ResetPosition() {
  m_pos1 = m_pos2 = QPoint(50, 50);
  // Without a file name SaveToIni below writes nothing, so the reset is remembered until
  // LoadFromIni has read the file.
  m_placeReset = m_iniName.isEmpty();
  if (isVisible()) move(m_pos1);
  SaveToIni();
}

void TZeigFortschritt::ResetSize() { resize(kDefWidth, sizeHint().height()); }

void TZeigFortschritt::SaveToIni() {
  if (m_iniName.isEmpty()) return;
  TMemIniFile ini(m_iniName);
  ini.WriteInteger(kSection, QStringLiteral("Top"), m_pos1.y());
  ini.WriteInteger(kSection, QStringLiteral("Top2"), m_pos2.y());
  ini.WriteInteger(kSection, QStringLiteral("Left"), m_pos1.x());
  ini.WriteInteger(kSection, QStringLiteral("Left2"), m_pos2.x());
  ini.WriteInteger(kSection, QStringLiteral("Width"), width());
  ini.UpdateFile();
}

// m_pos1 is the place with one screen and m_pos2 the one with several, so that connecting a
// monitor does not lose the place used without it.
void TZeigFortschritt::PlaceWindow() {
  const bool several = QGuiApplication::screens().size() > 1;
  const QPoint start = several ? m_pos2 : m_pos1;
  QScreen* screen = QGuiApplication::screenAt(start);
  // The stored point may lie on a screen that is no longer there.
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = frameGeometry().size();
  // Further instances are set out side by side and ignore the stored place.
  if (m_instance >= 1) {
    move(ChildInstancePosition(m_instance, area, size));
    return;
  }
  QPoint at = start;
  // A window that would stick out is moved back in with a margin of 50: with the right edge at
  // 1919, a width of 600 and x at 1500, x becomes 1919 - 600 - 50 = 1269.
  if (at.x() + size.width() > area.right()) at.setX(area.right() - size.width() - 50);
  if (at.y() + size.height() > area.bottom()) at.setY(area.bottom() - size.height() - 50);
  // Tested after the right and bottom edges, so that a window larger than the screen still shows
  // its top left corner.
  if (at.x() <= area.left()) at.setX(area.left() + 50);
  if (at.y() <= area.top()) at.setY(area.top() + 50);
  move(at);
}

void TZeigFortschritt::showEvent(QShowEvent* event) {
  m_minimized = false;
  // A spontaneous event comes from the window system, for instance when a minimised window is
  // restored, and must not move the window from where the user left it.
  if (!event->spontaneous()) PlaceWindow();
  QWidget::showEvent(event);
}

void TZeigFortschritt::closeEvent(QCloseEvent* event) {
  if (m_control && !m_finalState) {
    // Closing a running window is a press of Cancel, with its question.
    event->ignore();
    OnButton();
    return;
  }
  // The timer may have left a percentage in the title.
  setWindowTitle(m_caption);
  (QGuiApplication::screens().size() > 1 ? m_pos2 : m_pos1) = pos();
  // Only the main instance stores its place; the others were set out by PlaceWindow and would
  // overwrite it.
  if (m_instance == 0) SaveToIni();
  m_closeWin = true;
  QWidget::closeEvent(event);
}

// During a run Escape acts as the main button and Enter does nothing; in the final state Enter
// closes the display and Escape does nothing. Either way these keys do not reach the base class.
void TZeigFortschritt::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      if (!m_finalState) OnButton();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (m_finalState) CloseStatus();
      return;
    case Qt::Key_F11: {
      // In the final state the text holds the action and both status lines, the second on a line
      // of its own and left out when empty. During a run it is the total percentage.
      const QString text =
          m_finalState ? m_state.Shown().Action + QStringLiteral(": ") + m_status1->text() +
                             (m_status2->text().isEmpty() ? QString() : u'\n' + m_status2->text())
                       : Tr("Total progress") + QStringLiteral(": ") + m_totalPercent->text();
      InfoMsg(text);
      return;
    }
    default:
      QWidget::keyPressEvent(event);
  }
}
