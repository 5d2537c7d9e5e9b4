/*
 * Builds four groups of run options and ties their controls to the editor session. A click goes
 * through OnClick to a handler that changes the session, then Changed is emitted; the sync list
 * has a connection of its own with the same steps. In the other direction Show takes the control
 * states from the session and puts them into the widgets. Both directions do nothing until
 * SetSession has supplied a session, and user actions are dropped while the session reports an
 * update in progress.
 */
#include "editor/widgets/run_options_groups.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/editor_session.h"
#include "editor/method_handlers.h"
#include "editor/sync_handlers.h"
#include "editor/widgets/column_flow_layout.h"
#include "editor/widgets/control_binding.h"
#include "foundation/translate.h"

namespace {

// Made without a parent; the group's layout adopts the button when it is added.
QPushButton* SettingsButton(const char* name, const QString& hint) {
  auto* button = Named(new QPushButton(Tr("Settings ...")), name);
  button->setAutoDefault(false);
  button->setToolTip(hint);
  return button;
}

}  // namespace

TRunOptionsGroups::TRunOptionsGroups(QWidget* parent) : QWidget(parent) {
  // Two columns side by side where the pane holds them, one below the other where it is
  // too narrow (longer texts, a larger font): the page never hides a group off its right.
  auto* columns = new TColumnFlowLayout(this);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->addGroups({BuildSync(), BuildMail()});
  columns->addGroups({BuildSecurityCopies(), BuildPrograms()});
  // OnClick looks each button up among this widget's children, so these calls must come after the
  // groups have been added above.
  OnClick("cbSyncRecycle", [](TEditorSession& s, bool on) {
    s.Draft().UseRecycler = on;
    s.Normalize();
    s.SetChanged();
  });
  // The two radio buttons each write a fixed value and ignore the checked flag, so clicking the
  // one already selected just stores the same value again.
  OnClick("rbSyncBefore", [](TEditorSession& s, bool) {
    s.Draft().SyncBefore = true;
    s.SetChanged();
  });
  OnClick("rbSyncAfter", [](TEditorSession& s, bool) {
    s.Draft().SyncBefore = false;
    s.SetChanged();
  });
  OnClick("KeepBakCB", SetKeepBak);
  OnClick("BakNameBtn", [](TEditorSession& s, bool) { EditBakNaming(s); });
  OnClick("KeepSyncCB", SetKeepSync);
  OnClick("SyncNameBtn", [](TEditorSession& s, bool) { EditSyncNaming(s); });
  OnClick("cbMail", ClickMail);
  OnClick("MailBtn", [](TEditorSession& s, bool) { EditMailSettings(s); });
  // The second argument tells the programs apart: true for the one before the backup, false for
  // the one after it.
  OnClick("cbPreC", [](TEditorSession& s, bool on) { SetExternalProgram(s, true, on); });
  OnClick("cbPostC", [](TEditorSession& s, bool on) { SetExternalProgram(s, false, on); });
  OnClick("ExtBtn", [](TEditorSession& s, bool) { EditExternalPrograms(s); });
}

QWidget* TRunOptionsGroups::BuildSync() {
  auto* box = Named(new QGroupBox(Tr("Synchronize backup directory")), "gbSync");
  auto* g = new QGridLayout(box);
  m_sync = Named(new QComboBox, "cbSync");
  // The position of a text is the mode number: it goes to ChooseSyncMode and comes back through
  // Show, so 0 is Off and 3 deletes the other files. Keep the order when changing texts.
  for (const char* text :
       {"Off", "All files", "Selected files, retain other", "Selected files, delete other"})
    m_sync->addItem(Tr(text));
  g->addWidget(m_sync, 0, 0, 1, 2);
  auto* when = new QButtonGroup(box);
  auto* before = Named(new QRadioButton(Tr("Before backup")), "rbSyncBefore");
  auto* after = Named(new QRadioButton(Tr("After backup")), "rbSyncAfter");
  when->addButton(before);
  when->addButton(after);
  g->addWidget(before, 1, 0);
  g->addWidget(after, 1, 1);
  g->addWidget(Named(new QCheckBox(Tr("Use Recycle B&in")), "cbSyncRecycle"), 2, 0, 1, 2);
  // activated is sent only for a choice by the user, not for the setCurrentIndex in Show. A combo
  // box is no QAbstractButton, so OnClick cannot serve it and its guard is repeated here.
  connect(m_sync, &QComboBox::activated, this, [this](int index) {
    if (!m_session || m_session->UpdateBusy()) return;
    ChooseSyncMode(*m_session, index);
    Q_EMIT Changed();
  });
  return box;
}

QWidget* TRunOptionsGroups::BuildSecurityCopies() {
  auto* box = Named(new QGroupBox(Tr("Security backup of old file versions")), "gbBakFiles");
  auto* g = new QGridLayout(box);
  g->addWidget(Named(new QCheckBox(Tr("During bac&kup")), "KeepBakCB"), 0, 0);
  g->addWidget(SettingsButton("BakNameBtn", Tr("Security backup during backup")), 0, 1);
  g->addWidget(Named(new QCheckBox(Tr("During s&ynchronization")), "KeepSyncCB"), 1, 0);
  g->addWidget(SettingsButton("SyncNameBtn", Tr("Security backup during synchronization")), 1, 1);
  g->setColumnStretch(0, 1);
  return box;
}

QWidget* TRunOptionsGroups::BuildMail() {
  auto* box = Named(new QGroupBox(Tr("Mail settings")), "gbMail");
  auto* g = new QGridLayout(box);
  g->addWidget(Named(new QCheckBox(Tr("Send mail after backup")), "cbMail"), 0, 0);
  g->addWidget(SettingsButton("MailBtn", Tr("Settings for automatic E-Mail delivery after backup")),
               0, 1);
  g->setColumnStretch(0, 1);
  // The empty row 1 takes the spare height, which keeps the check box and its button at the top.
  g->setRowStretch(1, 1);
  return box;
}

QWidget* TRunOptionsGroups::BuildPrograms() {
  auto* box = Named(new QGroupBox(Tr("External programs")), "gbExtProg");
  auto* g = new QGridLayout(box);
  g->addWidget(Named(new QCheckBox(Tr("Before backup")), "cbPreC"), 0, 0);
  g->addWidget(Named(new QCheckBox(Tr("After backup")), "cbPostC"), 1, 0);
  g->addWidget(SettingsButton("ExtBtn", Tr("Programs run before and after the backup")), 0, 1);
  g->setColumnStretch(0, 1);
  return box;
}

// Connects the button called name, which must match a name given in the Build methods; the assert
// catches a mismatch in debug builds. The handler is a plain function pointer, so lambdas passed
// here cannot capture and get all they need from the session.
void TRunOptionsGroups::OnClick(const char* name, void (*handler)(TEditorSession&, bool)) {
  auto* button = findChild<QAbstractButton*>(QString::fromLatin1(name));
  Q_ASSERT(button);
  // clicked, unlike toggled, is not sent when code sets the check state. m_session is read at the
  // click, so the session may be set or exchanged after construction. For buttons that are not
  // checkable, checked is false.
  connect(button, &QAbstractButton::clicked, this, [this, handler](bool checked) {
    if (!m_session || m_session->UpdateBusy()) return;
    handler(*m_session, checked);
    // Sent after every handler that ran, even if the user cancelled the dialog it opened.
    Q_EMIT Changed();
  });
}

void TRunOptionsGroups::Show() {
  if (!m_session) return;
  // Held until the method returns, so that the whole refresh counts as one update.
  const TEditorSession::TBusyScope busy(*m_session);
  const TControlStates states = m_session->Controls();
  ShowControlStates(*this, states);
  // The state must have an entry for cbSync. Its value is the mode number as text, "2" selecting
  // the third item; text that is no number gives 0, Off.
  m_sync->setCurrentIndex(states.at(QStringLiteral("cbSync")).Value.toInt());
  // For these two boxes the state's value is shown as the tooltip.
  for (const char* name : {"cbPreC", "cbPostC"})
    if (auto* box = findChild<QCheckBox*>(QString::fromLatin1(name)))
      box->setToolTip(states.at(QString::fromLatin1(name)).Value);
}
