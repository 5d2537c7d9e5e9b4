/*
 * Turns a shortcut's option text into controls and back. prepare parses the text into a
 * TShortcutChoices and ShowChoices sets the controls from it; after an OK, collect has Choices
 * read them and ShortcutOptionsText write the text anew. In between, signals keep the dialog
 * consistent: ActionChosen follows the action buttons, ChooseSchedule the schedule menu, and
 * EditErrorActions changes the failure mask. Members hold what no control shows: the tasks and
 * description as given, the schedule number, the mask and the options kept for the way back.
 */
#include "ui/widgets/desktop_icon_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/help_file.h"
#include "foundation/safe_format.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "ui/msg_dialog_layout.h"
#include "ui/widgets/error_action_dialog.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/screen_positions.h"

namespace {

// The order is that of TShortcutPrompt, because ShowChoices and Choices cast between the enum
// value and the index. For instance, "-prompt:error" belongs to index 3, "Wait for prompt only on
// errors".
constexpr const char* kPromptTexts[kShortcutPromptCount] = {
    "Not &visible", "&Close automatically", "Always &wait for prompt",
    "Wait for &prompt only on errors", "Show &only on errors"};
// Same rule with TShortcutAction. Index 0 has to stay the entry for no action, since ActionChosen
// tests for it by number.
constexpr const char* kActionTexts[kShortcutActionCount] = {
    "Non&e",    "&Sleep",    "&Hibernate",         "Lo&goff",
    "&Restart", "Shutdow&n", "Loc&k and shutdown", "H&ybrid shutdown"};

// The items of a blank-separated text, a text in double quotes being one item.
QStringList SplitItems(const QString& text) {
  QStringList items;
  QString rest = text.trimmed();
  while (!rest.isEmpty()) {
    // Takes the first item off rest, so each pass has less text to read. Several blanks in a row
    // can give empty items, which are dropped. The text "a b.buj" in quotes followed by c.buj
    // gives two items, a b.buj and c.buj.
    const QString item = ReadNextQuotedStr(rest, QLatin1Char(' '), QLatin1Char('"'));
    if (!item.isEmpty()) items.append(item);
    rest = rest.trimmed();
  }
  return items;
}

// The caption without its accelerator marks, for use inside a sentence: "Shutdow&n" becomes
// "Shutdown".
QString Plain(const QString& caption) { return QString(caption).remove(QLatin1Char('&')); }

}  // namespace

TDesktopIconDialog::TDesktopIconDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("DesktopIconDialog"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_name = new QLineEdit(this);
  m_name->setObjectName(QStringLiteral("edName"));
  form->addRow(Tr("Na&me of desktop shortcut:"), m_name);
  m_description = new QLineEdit(this);
  m_description->setObjectName(QStringLiteral("edDesc"));
  form->addRow(Tr("&Description:"), m_description);
  auto* taskRow = new QHBoxLayout;
  taskRow->setSpacing(5);
  m_tasks = new QLineEdit(this);
  m_tasks->setObjectName(QStringLiteral("edTasks"));
  m_tasks->setReadOnly(true);
  taskRow->addWidget(m_tasks, 1);
  m_scheduleButton = new QToolButton(this);
  m_scheduleButton->setObjectName(QStringLiteral("btSchedule"));
  m_scheduleButton->setArrowType(Qt::DownArrow);
  m_scheduleButton->setToolTip(Tr("Select automatic task"));
  m_scheduleButton->setPopupMode(QToolButton::InstantPopup);
  m_scheduleMenu = new QMenu(m_scheduleButton);
  m_scheduleMenu->setObjectName(QStringLiteral("cbSchedules"));
  m_scheduleButton->setMenu(m_scheduleMenu);
  taskRow->addWidget(m_scheduleButton);
  auto* tasksLabel = new QLabel(Tr("&Tasks to be executed:"), this);
  // The row is a layout and not a widget, so QFormLayout would set no buddy for its label; without
  // one, the accelerator would not lead to the field.
  tasksLabel->setBuddy(m_tasks);
  form->addRow(tasksLabel, taskRow);
  layout->addLayout(form);

  auto* groups = new QHBoxLayout;
  auto* status = new QGroupBox(Tr("Status window"), this);
  status->setObjectName(QStringLiteral("gbStatus"));
  auto* statusLayout = new QVBoxLayout(status);
  for (int i = 0; i < kShortcutPromptCount; ++i) {
    // These buttons need no group: radio buttons with the same parent exclude each other. The
    // actions get a QButtonGroup for its idToggled signal.
    m_prompts[i] = new QRadioButton(Tr(kPromptTexts[i]), status);
    m_prompts[i]->setObjectName(QStringLiteral("rbPrompt%1").arg(i));
    statusLayout->addWidget(m_prompts[i]);
  }
  statusLayout->addSpacing(6);
  m_hide = new QCheckBox(Tr("No sp&lash screen"), status);
  m_hide->setObjectName(QStringLiteral("cbHide"));
  statusLayout->addWidget(m_hide);
  m_parallel = new QCheckBox(Tr("P&arallel processing of tasks"), status);
  m_parallel->setObjectName(QStringLiteral("cbParallel"));
  statusLayout->addWidget(m_parallel);
  m_runAs = new QCheckBox(Tr("R&un as administrator"), status);
  m_runAs->setObjectName(QStringLiteral("cbRunAs"));
  statusLayout->addWidget(m_runAs);
  statusLayout->addStretch(1);
  groups->addWidget(status);

  auto* action = new QGroupBox(Tr("Action after backup"), this);
  action->setObjectName(QStringLiteral("gbAction"));
  auto* actionLayout = new QVBoxLayout(action);
  auto* actionGroup = new QButtonGroup(this);
  for (int i = 0; i < kShortcutActionCount; ++i) {
    m_actions[i] = new QRadioButton(Tr(kActionTexts[i]), action);
    m_actions[i]->setObjectName(QStringLiteral("rbAction%1").arg(i));
    actionGroup->addButton(m_actions[i], i);
    actionLayout->addWidget(m_actions[i]);
  }
  m_changeable = new QCheckBox(Tr("Action changeable &by user"), action);
  m_changeable->setObjectName(QStringLiteral("cbChangeable"));
  actionLayout->addWidget(m_changeable);
  m_errorButton = DialogButton(action, Tr("Action handl&ing on errors..."), "btErrorAction", false);
  actionLayout->addWidget(m_errorButton);
  groups->addWidget(action);
  layout->addLayout(groups);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ResultButton(this, Tr("OK"), "btOk", true, mrOk));
  buttons->addWidget(ResultButton(this, Tr("Cancel"), "btCancel", false, mrCancel));
  layout->addLayout(buttons);
  // Ties the window to its size hint, so that it follows when boxes are shown or hidden.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // A change of action toggles two buttons, one off and one on. Reacting to the second alone runs
  // ActionChosen once per change.
  connect(actionGroup, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) ActionChosen();
  });
  connect(m_errorButton, &QPushButton::clicked, this, [this] { EditErrorActions(); });
  connect(m_parallel, &QCheckBox::toggled, this, [this](bool on) { m_changeable->setHidden(on); });
  connect(m_scheduleMenu, &QMenu::triggered, this,
          [this](QAction* a) { ChooseSchedule(a->data().toInt()); });
  finishSetup();
}

void TDesktopIconDialog::prepare(const QString& caption, const QString& tasks,
                                 const QString& autoTasks, const QString& shortcut,
                                 const QString& description, const QString& options,
                                 int runAsStat) {
  setWindowTitle(caption);
  m_name->setText(shortcut);
  m_description->setText(description);
  // Both are kept as given, because choosing a schedule overwrites the visible fields and "None"
  // has to bring them back. m_task must be set before ShowTasks, which reads it.
  m_task = tasks;
  m_desc = description;
  FillSchedules(autoTasks);
  ShowTasks(!autoTasks.isEmpty());
  m_autoTaskNr = -1;
  m_actErr = 0;
  // ActionChosen leaves m_act as it is when no action is chosen, so a caption from an earlier use
  // has to be cleared here.
  m_act.clear();
  m_errorButton->setEnabled(false);
  m_errorButton->setToolTip(QString());
  m_runAsShown = runAsStat >= 0;
  m_runAs->setVisible(m_runAsShown);
  m_runAs->setChecked(runAsStat > 0);
  TShortcutChoices choices;
  ParseShortcutOptions(options, choices);
  ShowChoices(choices);
  adjustSize();
  placeAt(DefaultPos);
  m_name->setFocus();
}

void TDesktopIconDialog::ShowChoices(const TShortcutChoices& choices) {
  m_prompts[static_cast<int>(choices.Prompt)]->setChecked(true);
  m_hide->setChecked(choices.Hide);
  m_parallel->setChecked(choices.Parallel);
  m_changeable->setChecked(choices.Changeable);
  // Set directly as well, since toggled is not sent when the box already had this state, and
  // ChooseSchedule may have changed the visibility since.
  m_changeable->setHidden(choices.Parallel);
  m_kept = choices.Kept;
  m_actions[static_cast<int>(choices.Action)]->setChecked(true);
  // For the same reason the error button is brought up to date by a call: a button that was
  // already checked sends no signal.
  ActionChosen();
  m_actErr = choices.ErrActions;
}

TShortcutChoices TDesktopIconDialog::Choices() const {
  TShortcutChoices choices;
  for (int i = 0; i < kShortcutPromptCount; ++i)
    if (m_prompts[i]->isChecked()) choices.Prompt = static_cast<TShortcutPrompt>(i);
  for (int i = 0; i < kShortcutActionCount; ++i)
    if (m_actions[i]->isChecked()) choices.Action = static_cast<TShortcutAction>(i);
  // Boxes are read by their check mark whether they are visible or not. A parallel option given
  // for a single task therefore comes back although its box is hidden.
  choices.Hide = m_hide->isChecked();
  choices.Parallel = m_parallel->isChecked();
  choices.Changeable = m_changeable->isChecked();
  // Without an action there is nothing to skip, so the mask counts as 0. m_actErr itself stays,
  // and choosing another action in the same dialog brings it back.
  choices.ErrActions = choices.Action == TShortcutAction::saNone ? 0 : m_actErr;
  choices.Kept = m_kept;
  return choices;
}

void TDesktopIconDialog::collect(QString& shortcut, QString& description, QString& options,
                                 int& runAsStat, int& autoTask) const {
  shortcut = m_name->text();
  description = m_description->text();
  autoTask = m_autoTaskNr;
  options = ShortcutOptionsText(Choices());
  // Asks the member and not isVisible(), which is false for every control once exec has closed the
  // dialog.
  if (m_runAsShown) runAsStat = m_runAs->isChecked() ? 1 : 0;
}

bool TDesktopIconDialog::Execute(const QString& caption, const QString& tasks,
                                 const QString& autoTasks, QString& shortcut, QString& description,
                                 QString& options, int& runAsStat, int& autoTask) {
  prepare(caption, tasks, autoTasks, shortcut, description, options, runAsStat);
  if (exec() != mrOk) return false;
  collect(shortcut, description, options, runAsStat, autoTask);
  return true;
}

void TDesktopIconDialog::ShowTasks(bool allowSchedule) {
  const QStringList names = SplitItems(m_task);
  m_tasks->setToolTip(names.join(QLatin1Char('\n')));
  // Two or more tasks are shown as a number, with the names in the tooltip, and rule out a
  // schedule even when allowSchedule is true. A single task is shown by its name without quotes.
  const bool several = names.size() > 1;
  m_parallel->setVisible(several);
  if (several) {
    m_tasks->setText(SafeFormat(Tr("%u selected tasks"), static_cast<unsigned>(names.size())));
    m_scheduleButton->hide();
  } else {
    m_tasks->setText(names.isEmpty() ? m_task : names.constFirst());
    m_scheduleButton->setVisible(allowSchedule);
  }
}

void TDesktopIconDialog::FillSchedules(const QString& autoTasks) {
  // The position in this list is the number each menu entry carries, and ChooseSchedule relies on
  // the layout: heading at 0, "By request" at 1, the schedules from 2, "None" last. With "1:
  // Daily" and "2: Weekly backups" there are five entries, and the weekly one is at 3.
  m_schedules = {Tr("Automatic backups") + QLatin1Char(':'),
                 QStringLiteral("0: ") + Tr("All \"By request\"")};
  QString rest = autoTasks;
  while (!rest.trimmed().isEmpty()) {
    const QString item = ReadNextQuotedStr(rest, QLatin1Char(','), QLatin1Char('"'));
    if (!item.isEmpty()) m_schedules.append(item);
  }
  m_schedules.append(Tr("None"));
  m_scheduleMenu->clear();
  for (int i = 0; i < m_schedules.size(); ++i) {
    QAction* a = m_scheduleMenu->addAction(m_schedules[i]);
    a->setData(i);
  }
}

void TDesktopIconDialog::ChooseSchedule(int index) {
  // The heading and "None" both mean no schedule. ShowTasks may be given true, because the menu
  // belongs to a button that is shown only where schedules are allowed.
  if (index <= 0 || index >= m_schedules.size() - 1) {
    m_autoTaskNr = -1;
    ShowTasks(true);
    m_description->setText(m_desc);
    m_changeable->show();
    return;
  }
  const QString entry = m_schedules[index];
  // Only the first colon separates, so a name may contain more of them. "2: Weekly backups" gives
  // the number 2 and the name "Weekly backups".
  const qsizetype colon = entry.indexOf(QLatin1Char(':'));
  m_autoTaskNr = entry.left(colon).trimmed().toInt();
  const QString rest = entry.mid(colon + 1).trimmed();
  // Number 0 is the "By request" entry, a real choice that differs from -1 for none; it is shown
  // without a number.
  if (m_autoTaskNr > 0)
    m_tasks->setText(SafeFormat(Tr("Automatic backup %u: "), static_cast<unsigned>(m_autoTaskNr)) +
                     rest);
  else
    m_tasks->setText(Tr("Automatic backups") + QStringLiteral(": ") + rest);
  m_description->setText(m_tasks->text());
  m_changeable->hide();
}

void TDesktopIconDialog::ActionChosen() {
  int chosen = 0;
  for (int i = 0; i < kShortcutActionCount; ++i)
    if (m_actions[i]->isChecked()) chosen = i;
  // Skipping an action on errors makes sense only when there is one.
  m_errorButton->setEnabled(chosen > 0);
  if (chosen == 0) return;
  m_act = Plain(m_actions[chosen]->text());
  m_errorButton->setToolTip(SafeFormat(Tr("Disable %s on errors"), m_act));
}

void TDesktopIconDialog::EditErrorActions() {
  if (m_act.isEmpty()) return;
  // The mask is changed in place, one bit per box: boxes 0 and 2 give 1 + 4 = 5.
  ShowErrorActionDialog(BottomRightPos(*m_errorButton), m_act, m_actErr);
}

void TDesktopIconDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelp(QStringLiteral("kv-dlink.html"), [](const QString& t) { ErrorMsg(t); });
    return;
  }
  // All other keys must reach the base class, or Escape would no longer cancel.
  TKvDialog::keyPressEvent(event);
}

bool ShowDesktopIconDialog(const QString& caption, const QString& tasks, const QString& autoTasks,
                           QString& shortcut, QString& description, QString& options,
                           int& runAsStat, int& autoTask) {
  TDesktopIconDialog dialog;
  return dialog.Execute(caption, tasks, autoTasks, shortcut, description, options, runAsStat,
                        autoTask);
}

bool ShowDesktopIconDialogEx(const QString& caption, const QString& tasks, const QString& autoTasks,
                             QString& shortcut, QString& description, QString& options, bool& runAs,
                             int& autoTask) {
  // Starting from 1 or 0, never a negative number, makes sure that the administrator box is shown
  // and stat is written on OK.
  int stat = runAs ? 1 : 0;
  if (!ShowDesktopIconDialog(caption, tasks, autoTasks, shortcut, description, options, stat,
                             autoTask))
    return false;
  runAs = stat == 1;
  return true;
}
