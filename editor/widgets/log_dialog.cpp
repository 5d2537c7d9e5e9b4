/*
 * Edits the log mode and log name of a task by moving one TLogForm back and forth between the
 * widgets and the rule functions. The level buttons, the two file choices and the name reset each
 * read the widgets with Form, let a rule change the copy and write it back with Show, which ends
 * in ApplyView to show, hide and enable what fits. Execute unpacks the caller's mode into the
 * widgets through Prepare and packs it again after OK. RunLogDialog supplies the log folder and
 * the global mode from the program state.
 */
#include "editor/widgets/log_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/widgets/placeholder_dialog.h"
#include "foundation/program_state.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/help_key.h"

namespace {

// Returns the widget with its own type, so a widget can be created, named and assigned to a member
// in one expression. The tests find the widgets by these names.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

TLogDialog::TLogDialog(QWidget* parent, QString logFolder, int programMode)
    : TKvDialog(parent), m_logFolder(std::move(logFolder)), m_programMode(programMode) {
  setObjectName(QStringLiteral("LogDialog"));
  InstallHelpKey(*this, QStringLiteral("kv-log.html"));
  auto* modeBox = new QGroupBox(Tr("Mode:"), this);
  auto* modeColumn = new QVBoxLayout(modeBox);
  m_levels = new QButtonGroup(this);
  // The index doubles as the button id and as TLogForm::Level, so the order matters: "&Long" is
  // level 2.
  const char* levels[] = {"O&ff", "&Short", "&Long", "&Verbose"};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QRadioButton(Tr(levels[i]), modeBox);
    b->setObjectName(QStringLiteral("rbMode%1").arg(i));
    m_levels->addButton(b, i);
    modeColumn->addWidget(b);
  }
  modeColumn->addStretch();
  m_options = Named(new QGroupBox(Tr("Options:"), this), "gbLogOptions");
  auto* optionColumn = new QVBoxLayout(m_options);
  // Created without a text because its meaning depends on the level and kind; ApplyView sets it.
  m_warning = Named(new QCheckBox(m_options), "cbWarning");
  m_summary = Named(new QCheckBox(Tr("Error su&mmary"), m_options), "cbErrSummary");
  m_print = Named(new QCheckBox(Tr("&Print automatically after action"), m_options), "cbPrint");
  optionColumn->addWidget(m_warning);
  optionColumn->addWidget(m_summary);
  optionColumn->addWidget(m_print);
  optionColumn->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(modeBox);
  top->addWidget(m_options, 1);

  m_fileBox = Named(new QGroupBox(Tr("Log file"), this), "gbLogFile");
  auto* fileColumn = new QVBoxLayout(m_fileBox);
  m_defLog = Named(new QRadioButton(Tr("Use &default log file"), m_fileBox), "rbDefLog");
  m_taskLog = Named(new QRadioButton(Tr("Use following log file for current &task"), m_fileBox),
                    "rbTaskLog");
  auto* nameRow = new QHBoxLayout;
  m_name = Named(new QLineEdit(m_fileBox), "edLogname");
  m_placeholder = Named(new QToolButton(m_fileBox), "btLogPh");
  m_placeholder->setText(QStringLiteral("%"));
  m_placeholder->setToolTip(Tr("Insert placeholder"));
  m_name->setMinimumWidth(260);
  m_reset = Named(new QPushButton(Tr("Set to &name of task"), m_fileBox), "btLogReset");
  m_reset->setAutoDefault(false);
  nameRow->addSpacing(20);
  nameRow->addWidget(m_name, 1);
  nameRow->addWidget(m_placeholder);
  nameRow->addWidget(m_reset);
  auto* dirRow = new QHBoxLayout;
  m_dirLabel = new QLabel(Tr("Directory:"), m_fileBox);
  m_dir = Named(new TElidedLabel(m_fileBox), "lblLogDir");
  dirRow->addSpacing(20);
  dirRow->addWidget(m_dirLabel);
  dirRow->addWidget(m_dir, 1);
  m_delLog = Named(new QCheckBox(Tr("Delete previous log &entries"), m_fileBox), "cbDelLog");
  fileColumn->addWidget(m_defLog);
  fileColumn->addWidget(m_taskLog);
  fileColumn->addLayout(nameRow);
  fileColumn->addLayout(dirRow);
  fileColumn->addWidget(m_delLog);

  auto* buttons = new QHBoxLayout;
  auto* global = Named(new QPushButton(Tr("Set values to &global preferences"), this), "btGlobal");
  global->setAutoDefault(false);
  buttons->addWidget(global);
  buttons->addStretch();
  buttons->addWidget(ResultButton(this, Tr("OK"), "btnOk", true, QDialog::Accepted));
  buttons->addWidget(ResultButton(this, Tr("Cancel"), "btnCancel", false, QDialog::Rejected));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_fileBox);
  layout->addLayout(buttons);
  // Ties the dialog to its layout's size, so it grows and shrinks as ApplyView hides and shows
  // options.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // idClicked, like clicked on the buttons below, comes from the user only. The setChecked calls
  // in Show do not raise it, so Show can be called from here without a loop.
  connect(m_levels, &QButtonGroup::idClicked, this, [this](int level) {
    TLogForm f = Form();
    ChooseLogDialogLevel(f, level);
    Show(f);
  });
  connect(m_defLog, &QRadioButton::clicked, this, [this] {
    TLogForm f = Form();
    UseDefaultLogFile(f);
    Show(f);
  });
  // The radio button has already switched when this runs, so Form returns the name field's text
  // and UseOwnLogFile can work from it; for an empty name on a verify log it proposes
  // "V-%taskname%.log".
  connect(m_taskLog, &QRadioButton::clicked, this, [this] {
    TLogForm f = Form();
    UseOwnLogFile(f, m_kind);
    Show(f);
  });
  connect(m_reset, &QPushButton::clicked, this, [this] {
    TLogForm f = Form();
    // Also switches from the default log to an own one, which is why ApplyView leaves this button
    // out of the widgets it disables. The focus is set after Show, as the name field may be
    // disabled until then.
    f.TaskLog = true;
    f.Name = ProposedLogName(m_kind);
    Show(f);
    m_name->setFocus();
  });
  connect(m_name, &QLineEdit::textEdited, this, [this] { ApplyView(); });
  connect(m_placeholder, &QToolButton::clicked, this, &TLogDialog::InsertPlaceholder);
  connect(global, &QPushButton::clicked, this,
          [this] { Show(GlobalLogForm(m_programMode, m_kind)); });
  finishSetup();
}

// The order counts: Show ends in ApplyView, which uses m_kind, and Form asks whether the file
// group is hidden. Both must be set before Show runs. Without the file group the name is dropped,
// so the form starts without an own log.
void TLogDialog::Prepare(TLogKind kind, bool fileSelect, int mode, const QString& name) {
  m_kind = kind;
  setWindowTitle(LogDialogCaption(kind));
  m_fileBox->setVisible(fileSelect);
  Show(LogFormOf(mode, fileSelect ? name : QString(), kind));
}

void TLogDialog::Show(const TLogForm& f) {
  // The level must be one of the ids 0 to 3 from the constructor; button() returns null for any
  // other.
  m_levels->button(f.Level)->setChecked(true);
  m_warning->setChecked(f.Warning);
  m_summary->setChecked(f.ErrSummary);
  m_print->setChecked(f.Print);
  (f.TaskLog ? m_taskLog : m_defLog)->setChecked(true);
  m_name->setText(f.Name);
  m_delLog->setChecked(f.DelLog);
  ApplyView();
}

TLogForm TLogDialog::Form() const {
  TLogForm f;
  // checkedId is -1 while no level is chosen, as before the first Prepare; that reads as level 0,
  // "Off".
  f.Level = m_levels->checkedId() < 0 ? 0 : m_levels->checkedId();
  // Options hidden by ApplyView are read as well: a hidden check box keeps its state, and the
  // rules decide what becomes of it.
  f.Warning = m_warning->isChecked();
  f.ErrSummary = m_summary->isChecked();
  f.Print = m_print->isChecked();
  // isVisibleTo asks whether the group would show if the dialog did. isVisible would be false
  // before exec and again after it, when Execute calls Form, and an own log would be lost. Name
  // and deletion below count only with an own log.
  f.TaskLog = m_fileBox->isVisibleTo(this) && m_taskLog->isChecked();
  f.Name = f.TaskLog ? m_name->text() : QString();
  f.DelLog = f.TaskLog && m_delLog->isChecked();
  return f;
}

void TLogDialog::ApplyView() {
  const TLogView v = LogViewOf(Form(), m_kind);
  m_options->setVisible(v.OptionsShown);
  m_warning->setVisible(v.WarningShown);
  m_warning->setText(v.WarningIsSkipped ? Tr("Show s&kipped files in log")
                                        : Tr("Show &warnings and detailed error messages"));
  m_summary->setVisible(v.SummaryShown);
  for (QWidget* w : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_placeholder),
                     static_cast<QWidget*>(m_delLog)})
    w->setEnabled(v.NameEnabled);
  m_dirLabel->setVisible(v.FolderShown);
  m_dir->setVisible(v.FolderShown);
  m_dir->setFullText(m_logFolder);
}

void TLogDialog::InsertPlaceholder() {
  // Backup logs have their own set of placeholders; the other kinds share one. An empty answer
  // inserts nothing, otherwise the text goes in at the cursor.
  const TPhType type = m_kind == TLogKind::lkBackup ? TPhType::ptBuLog : TPhType::ptOtherLog;
  const QString ph = ShowPlaceHolderDialog(BelowWidget(m_placeholder), type);
  if (!ph.isEmpty()) m_name->insert(ph);
  m_name->setFocus();
  ApplyView();
}

bool TLogDialog::Execute(const QPoint& pos, TLogKind kind, bool fileSelect, int& mode,
                         QString& name) {
  Prepare(kind, fileSelect, mode, name);
  adjustSize();
  placeAt(pos);
  if (exec() != QDialog::Accepted) return false;
  const TLogForm f = Form();
  mode = LogModeFrom(f);
  // The log folder lets a name below it be stored relative to it: "sub/x.log" rather than the full
  // path.
  if (fileSelect) name = LogNameFrom(f, m_logFolder);
  return true;
}

namespace {
bool RunLogDialog(const QPoint& pos, TLogKind kind, bool fileSelect, int& mode, QString& name) {
  const TProgramState& state = ProgramState();
  TLogDialog dialog(nullptr, GetLogFolder(state), state.ProgramSettings.LogSettings.LogMode);
  return dialog.Execute(pos, kind, fileSelect, mode, name);
}
}  // namespace

bool ShowLogDialog(const QPoint& pos, TLogKind kind, int& logMode, QString& logName) {
  return RunLogDialog(pos, kind, true, logMode, logName);
}

bool ShowLogModeDialog(const QPoint& pos, TLogKind kind, int& logMode) {
  // Execute leaves the name alone without the file group, so this only fills the parameter.
  QString unused;
  return RunLogDialog(pos, kind, false, logMode, unused);
}
