/*
 * Edits the programs run before and after a backup in one dialog with two similar groups. Execute
 * loads both programs into the widgets, runs the dialog and writes the results back only when it
 * is accepted. Each group keeps its own command history, which is read in the constructor, offered
 * in the command box and saved in the destructor. A change to the command text sets the console
 * box anew, so loading stored values has to hold that signal back.
 */
#include "editor/widgets/add_programs_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/widgets/history_menu.h"
#include "editor/widgets/placeholder_dialog.h"
#include "foundation/executable_kind.h"
#include "foundation/program_state.h"
#include "foundation/stored_history.h"
#include "foundation/translate.h"
#include "ui/widgets/help_key.h"
#include "ui/widgets/message_box.h"

namespace {

const QString kPreSection = QStringLiteral("PreCommands");
const QString kPostSection = QStringLiteral("PostCommands");
const QString kStem = QStringLiteral("History");

// Returns the widget it was given, so creating, naming and storing it fit into one expression with
// the type kept.
template <typename T>
T* Named(T* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

// The after-program's condition bits 1, 2 and 4 keep it from running; bit 8 accepts any
// exit code, so its box stands outside the group of conditions.
constexpr const char* kConditions[] = {"the backup was canceled", "the backup had errors",
                                       "there were no files to back up",
                                       "Accept any exit code of the program"};

}  // namespace

TAddProgramsDialog::TAddProgramsDialog(QWidget* parent, QString iniName, QString path)
    : TKvDialog(parent), m_iniName(std::move(iniName)), m_path(std::move(path)) {
  setObjectName(QStringLiteral("AddProgramsDialog"));
  setWindowTitle(Tr("External programs"));
  InstallHelpKey(*this, QStringLiteral("kv-options.html#ext"));
  // The histories must be there before BuildGroup, which fills the command boxes from them.
  // Without a settings file name they start empty and are not saved either.
  if (!m_iniName.isEmpty()) {
    LoadHistoryFile(m_iniName, kPreSection, kStem, true, kPreHistoryMax, m_pre.History);
    LoadHistoryFile(m_iniName, kPostSection, kStem, true, kPostHistoryMax, m_post.History);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuildGroup(m_pre, false));
  layout->addWidget(BuildGroup(m_post, true));
  auto* buttons = new QHBoxLayout;
  m_encrypt = Named(new QCheckBox(Tr("Encr&ypt the commands in the saved task"), this),
                    QStringLiteral("cbEncrypt"));
  buttons->addWidget(m_encrypt);
  buttons->addStretch();
  buttons->addWidget(ResultButton(this, Tr("OK"), "btnOk", true, QDialog::Accepted));
  buttons->addWidget(ResultButton(this, Tr("Cancel"), "btnCancel", false, QDialog::Rejected));
  layout->addLayout(buttons);
  // Ties the dialog to the size its layout asks for; the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  finishSetup();
}

// Saves after Cancel as well, so changes made to the history through the list menu are kept
// whatever the result.
TAddProgramsDialog::~TAddProgramsDialog() {
  if (m_iniName.isEmpty()) return;
  // An exception that leaves a destructor ends the program, so none may get out of here.
  try {
    SaveHistoryFile(m_iniName, kPreSection, kStem, true, kPreHistoryMax, m_pre.History, true);
    SaveHistoryFile(m_iniName, kPostSection, kStem, true, kPostHistoryMax, m_post.History, true);
  } catch (...) {
    // A settings file that cannot be written loses the histories, not the result.
  }
}

// Builds one side and connects its signals. The handlers hold g by reference, which works because
// both groups are members of the dialog and not temporaries. The side after the backup gets four
// condition boxes, the one before an exit-code limit; code that uses those widgets must ask for
// the side first.
QGroupBox* TAddProgramsDialog::BuildGroup(TGroup& g, bool after) {
  const QString side = after ? QStringLiteral("Post") : QStringLiteral("Pre");
  g.Box = Named(new QGroupBox(after ? Tr("Run a program &after the backup")
                                    : Tr("Run a program &before the backup"),
                              this),
                QStringLiteral("gb") + side);
  g.Box->setCheckable(true);
  auto* grid = new QGridLayout(g.Box);
  g.Command = Named(new QComboBox(g.Box), QStringLiteral("cb") + side + QStringLiteral("Command"));
  g.Command->setEditable(true);
  g.Command->setMinimumWidth(360);
  g.Command->setToolTip(after ? Tr("Command run after the backup")
                              : Tr("Command run before the backup"));
  g.Command->addItems(g.History);
  // Adding items to an empty combo box selects the first one; this undoes it, so no old command
  // appears as the current choice.
  g.Command->setCurrentIndex(-1);
  AddEditListMenu(
      g.Command, [&g] { return g.History; },
      [&g](const QStringList& entries) {
        g.History = entries;
        // Clearing the box also empties its edit field, so the typed text is put aside and
        // restored after the new entries are in.
        const QString text = g.Command->currentText();
        g.Command->clear();
        g.Command->addItems(entries);
        g.Command->setEditText(text);
      });
  g.Pick = Named(new QToolButton(g.Box), QStringLiteral("bt") + side + QStringLiteral("Pick"));
  g.Pick->setText(QStringLiteral("..."));
  g.Pick->setToolTip(after ? Tr("Choose the program to run after the backup")
                           : Tr("Choose the program to run before the backup"));
  g.Placeholder = Named(new QToolButton(g.Box), QStringLiteral("bt") + side + QStringLiteral("Ph"));
  g.Placeholder->setText(QStringLiteral("%"));
  g.Placeholder->setToolTip(Tr("Insert placeholder"));
  grid->addWidget(g.Command, 0, 0, 1, 3);
  grid->addWidget(g.Pick, 0, 3);
  grid->addWidget(g.Placeholder, 0, 4);
  const QString letter = after ? QStringLiteral("2") : QStringLiteral("1");
  // Both radio buttons have the group box as parent, which makes them exclude each other without a
  // button group.
  g.WaitEnd = Named(new QRadioButton(Tr("Wait until the program ends"), g.Box),
                    QStringLiteral("rbWaitEnd") + letter);
  g.WaitLimited =
      Named(new QRadioButton(Tr("Wait at most"), g.Box), QStringLiteral("rbWaitLimited") + letter);
  g.Seconds = Named(new QSpinBox(g.Box), QStringLiteral("edSeconds") + letter);
  g.Seconds->setRange(1, 3600);
  g.Seconds->setSuffix(QStringLiteral(" s"));
  grid->addWidget(g.WaitEnd, 1, 0);
  grid->addWidget(g.WaitLimited, 1, 1);
  grid->addWidget(g.Seconds, 1, 2);
  g.IgnoreTimeout = Named(new QCheckBox(Tr("Go on when the time is up"), g.Box),
                          QStringLiteral("cbIgnoreTimeout") + letter);
  g.AsAdmin =
      Named(new QCheckBox(Tr("Run as administrator"), g.Box), QStringLiteral("cbAdmin") + letter);
  g.Console = Named(new QCheckBox(Tr("Show the output of a terminal program"), g.Box),
                    QStringLiteral("cbConsole") + letter);
  grid->addWidget(g.IgnoreTimeout, 2, 0);
  grid->addWidget(g.AsAdmin, 2, 1, 1, 2);
  grid->addWidget(g.Console, 3, 0, 1, 3);
  if (after) {
    // Where the program before the backup has its exit code, then when it runs at all.
    g.Conditions[3] =
        Named(new QCheckBox(Tr(kConditions[3]), g.Box), QStringLiteral("cbCondition3"));
    grid->addWidget(g.Conditions[3], 4, 0, 1, 5);
    auto* conditions = new QGroupBox(Tr("Do not run the program when"), g.Box);
    auto* column = new QVBoxLayout(conditions);
    // The index of a box is also the number of its bit, which ShowForm and Form rely on: box 0 is
    // bit 1, box 1 is bit 2 and box 2 is bit 4.
    for (int i = 0; i < 3; ++i) {
      g.Conditions[i] = Named(new QCheckBox(Tr(kConditions[i]), conditions),
                              QStringLiteral("cbCondition%1").arg(i));
      column->addWidget(g.Conditions[i]);
    }
    grid->addWidget(conditions, 5, 0, 1, 5);
  } else {
    auto* row = new QHBoxLayout;
    auto* label =
        new QLabel(Tr("Cancel the backup when the program's exit code is at least"), g.Box);
    // Created for the side before the backup only, as the other side keeps condition bits in the
    // same form field.
    g.ErrorLevel = Named(new QSpinBox(g.Box), QStringLiteral("edErrorLevel"));
    g.ErrorLevel->setRange(1, 255);
    label->setBuddy(g.ErrorLevel);
    row->addWidget(label);
    row->addWidget(g.ErrorLevel);
    row->addStretch();
    grid->addLayout(row, 4, 0, 1, 5);
  }
  connect(g.WaitLimited, &QRadioButton::toggled, g.Seconds, &QWidget::setEnabled);
  // Reacts to typed text as well as to text set by code, such as a picked program or a history
  // entry.
  connect(g.Command, &QComboBox::editTextChanged, this, [this, &g] { CommandChanged(g); });
  // Sent only when the user picks an entry. The stored entry is not used as it stands but first
  // turned into a command for this side.
  connect(g.Command, &QComboBox::activated, this, [&g, after](int index) {
    g.Command->setEditText(CommandFromHistory(g.Command->itemText(index), after));
  });
  // clicked comes from the user alone, while toggled would also fire when ShowForm checks the box
  // and would overwrite the stored console choice.
  connect(g.Box, &QGroupBox::clicked, this, [this, &g](bool on) {
    if (on) CommandChanged(g);
  });
  connect(g.Pick, &QToolButton::clicked, this, [this, after] { PickProgram(after); });
  connect(g.Placeholder, &QToolButton::clicked, this, [&g, after] {
    const QString ph = ShowPlaceHolderDialog(BelowWidget(g.Placeholder),
                                             after ? TPhType::ptPostEx : TPhType::ptPreEx);
    // An empty result changes nothing. Otherwise the placeholder goes in at the cursor and
    // replaces any selected text.
    if (!ph.isEmpty()) g.Command->lineEdit()->insert(ph);
  });
  return g.Box;
}

void TAddProgramsDialog::CommandChanged(TGroup& g) {
  // Console programs show their output by default; the user may still change it.
  g.Console->setChecked(IsConsoleApp(CommandProgram(g.Command->currentText())));
}

// Puts the values of a form into the widgets of one side; Form reads them back the same way. after
// must match the group, since it decides between the condition boxes and the exit-code limit.
void TAddProgramsDialog::ShowForm(TGroup& g, const TProgForm& f, bool after) {
  {
    // The stored choice of the console box wins over the check of the command.
    const QSignalBlocker block(g.Command);
    g.Command->setEditText(f.Command);
  }
  g.Box->setChecked(f.Active);
  g.IgnoreTimeout->setChecked(f.IgnoreTimeout);
  g.AsAdmin->setChecked(f.AsAdmin);
  g.Console->setChecked(f.Console);
  (f.WaitLimited ? g.WaitLimited : g.WaitEnd)->setChecked(true);
  g.Seconds->setValue(f.Seconds);
  // Set explicitly because toggled fires only on a change: if the radio button already had its
  // state, the handler would not run and the field could stay wrongly enabled.
  g.Seconds->setEnabled(f.WaitLimited);
  // The same field holds bits on this side: 9 = 1 + 8 checks boxes 0 and 3.
  if (after)
    for (int i = 0; i < 4; ++i) g.Conditions[i]->setChecked((f.ErrorLevel & (1 << i)) != 0);
  else
    g.ErrorLevel->setValue(f.ErrorLevel);
}

// Reads all widgets even if the group is switched off, so an inactive program keeps its command
// and options.
TProgForm TAddProgramsDialog::Form(bool after) const {
  const TGroup& g = Group(after);
  TProgForm f;
  f.Command = g.Command->currentText().trimmed();
  f.Active = g.Box->isChecked();
  f.WaitLimited = g.WaitLimited->isChecked();
  f.Seconds = g.Seconds->value();
  f.IgnoreTimeout = g.IgnoreTimeout->isChecked();
  f.AsAdmin = g.AsAdmin->isChecked();
  f.Console = g.Console->isChecked();
  if (after) {
    // Starts from 0 because the bits are added one by one: boxes 1 and 2 give 2 + 4 = 6.
    f.ErrorLevel = 0;
    for (int i = 0; i < 4; ++i)
      if (g.Conditions[i]->isChecked()) f.ErrorLevel |= 1 << i;
  } else {
    f.ErrorLevel = g.ErrorLevel->value();
  }
  return f;
}

// encrypt has three states: negative hides the box, 0 shows it unchecked and 1 shows it checked.
void TAddProgramsDialog::Load(const TExternalProg& pre, const TExternalProg& post, int encrypt) {
  ShowForm(m_pre, ProgFormOf(pre), false);
  ShowForm(m_post, ProgFormOf(post), true);
  m_encrypt->setVisible(encrypt >= 0);
  m_encrypt->setChecked(encrypt == 1);
}

// Takes over a chosen file as the command, or shows an error and leaves the old command in place.
// Setting the text also triggers the console check.
bool TAddProgramsDialog::TakeProgramFile(bool after, const QString& file) {
  if (!IsPickableProgram(file)) {
    ErrorDialog(Tr("The name of the program must not contain \"|\"!"),
                TDefaultMonitor::dmActiveForm);
    return false;
  }
  Group(after).Command->setEditText(CommandOfFile(file));
  return true;
}

void TAddProgramsDialog::PickProgram(bool after) {
  const TGroup& g = Group(after);
  QString command = g.Command->currentText().trimmed();
  // With no command of its own yet, the side after the backup starts from the program of the other
  // side.
  if (command.isEmpty() && after) command = m_pre.Command->currentText().trimmed();
  const QString program = CommandProgram(command);
  // The file dialog opens at the current program, or at the path given to the constructor when
  // there is none.
  const QString start = program.isEmpty() ? m_path : program;
  // Links are not resolved, so the command keeps the name the user picked and not that of the
  // link's target.
  const QString file = QFileDialog::getOpenFileName(
      this, g.Pick->toolTip(), start,
      Tr("Programs") + QStringLiteral(" (*);;") + Tr("Shell scripts") + QStringLiteral(" (*.sh)"),
      nullptr, QFileDialog::DontResolveSymlinks);
  if (!file.isEmpty()) TakeProgramFile(after, file);
}

// On Cancel the three arguments stay as they were, and the method returns before any command
// enters a history.
bool TAddProgramsDialog::Execute(TExternalProg& pre, TExternalProg& post, int& encrypt) {
  Load(pre, post, encrypt);
  adjustSize();
  placeAt(DefaultPos);
  if (exec() != QDialog::Accepted) return false;
  for (const bool after : {false, true}) {
    const TProgForm f = Form(after);
    // An empty entry, as may come from a blank command, is kept out of the history; the program
    // itself is still written back.
    const QString entry = HistoryEntryOf(f.Command);
    if (!entry.isEmpty())
      AddToHistory(Group(after).History, entry, after ? kPostHistoryMax : kPreHistoryMax);
    (after ? post : pre) = ProgFrom(f);
  }
  // A negative value means the box was hidden, so it is handed back unchanged.
  if (encrypt >= 0) encrypt = m_encrypt->isChecked() ? 1 : 0;
  return true;
}

bool ShowAddProgramsDialog(const QString& path, TExternalProg& pre, TExternalProg& post,
                           int& encrypt) {
  // The dialog lives only for this call, so its destructor saves the histories before the caller
  // gets the result.
  TAddProgramsDialog dialog(nullptr, ProgramState().SettingsFileName, path);
  return dialog.Execute(pre, post, encrypt);
}
