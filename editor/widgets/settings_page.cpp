/*
 * Builds the editor's settings controls in five group boxes and ties them to the task being
 * edited. A click or an entry goes to a handler that changes the session's draft, and Changed then
 * tells the listeners; typing in the archive name is the exception and only marks the draft. Show
 * carries values the other way, from the session into the widgets, with the session marked busy
 * meanwhile. Many controls are found by object name, so they have to be in their box before their
 * handlers are connected.
 */
#include "editor/widgets/settings_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <functional>

#include "editor/editor_session.h"
#include "editor/method_handlers.h"
#include "editor/sync_handlers.h"
#include "editor/widgets/column_flow_layout.h"
#include "editor/widgets/control_binding.h"
#include "foundation/size_text.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"

namespace {

// Auto-default is off so that Enter pressed elsewhere in a dialog does not press one of these. The
// button has no parent yet; the layout it is added to gives it one.
QPushButton* SmallButton(const QString& text, const char* name, const QString& hint) {
  auto* button = Named(new QPushButton(text), name);
  button->setAutoDefault(false);
  button->setToolTip(hint);
  return button;
}

// The layouts of the two method pages, in DestMode order.
const char* const kLayouts[][2] = {
    {"rbDrives", "Separate directories for drives"},
    {"rbOrigin", "Full original directory structure"},
    {"rbOneDir", "One directory without full path"},
    {"rbRoot", "Separated by root directory"},
    {"rbOneZip", "All files into one zip archive"},
    {"rbZipRoot", "Separated by root directory"},
    {"rbZipDir", "Separated by drive and subdirectory"},
    {"rbZipOrg", "Separated by subdirectory"},
};

// The volume sizes offered; the first is "unlimited".
const std::int64_t kZipSizes[] = {0, 10LL << 20, 100LL << 20, 250LL << 20, 650LL << 20, 2LL << 30};

// Makes the text for the list as well as for the stored size, so that ZipSizeEntered can tell an
// unchanged field by comparing strings. 0 means no limit.
QString ZipSizeText(std::int64_t size) {
  return size == 0 ? Tr("unlimited") : SizeToStr(false, true, QChar(), size);
}

}  // namespace

TSettingsPage::TSettingsPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tsSettings"));
  // The method and its compression on the left, the mode and the file options on the
  // right; one column below the other where the pane is too narrow for both.
  auto* columns = new TColumnFlowLayout(this);
  columns->setContentsMargins(4, 4, 4, 4);
  columns->addGroups({BuildMethod(), BuildProcessing()}, 3);
  columns->addGroups({BuildMode(), BuildMisc(), BuildFileProcessing()}, 2);
}

// Two radio buttons choose between the pages of a stack, with four layouts on each. A click does
// not turn the page itself: Show does, from the layout the draft then has.
QWidget* TSettingsPage::BuildMethod() {
  auto* box = Named(new QGroupBox(Tr("Backup method")), "gbMethod");
  auto* v = new QVBoxLayout(box);
  auto* pages = new QHBoxLayout;
  auto* pageGroup = new QButtonGroup(box);
  for (const auto& [name, text] :
       {std::pair{"rbSingle", "Se&parate files"}, std::pair{"rbZip", "&Zip archive(s)"}}) {
    auto* button = Named(new QRadioButton(Tr(text)), name);
    pageGroup->addButton(button);
    pages->addWidget(button);
  }
  pages->addStretch(1);
  v->addLayout(pages);
  m_method = Named(new QStackedWidget, "pcMethod");
  // One group spans both pages: radio buttons exclude each other only within one parent, so
  // without it each page would keep a checked layout of its own.
  auto* layoutGroup = new QButtonGroup(box);
  for (int page = 0; page < 2; ++page) {
    auto* w = new QWidget;
    auto* rows = new QVBoxLayout(w);
    rows->setContentsMargins(16, 0, 0, 0);
    // The button's id is its DestMode: page 1 takes modes 4 to 7, so "rbOneZip" gets 4.
    for (int mode = page * 4; mode < page * 4 + 4; ++mode) {
      auto* button = Named(new QRadioButton(Tr(kLayouts[mode][1])), kLayouts[mode][0]);
      layoutGroup->addButton(button, mode);
      rows->addWidget(button);
    }
    if (page == 1) {
      auto* zip = Named(new QWidget, "paZipOptions");
      auto* g = new QGridLayout(zip);
      g->setContentsMargins(0, 4, 0, 0);
      m_zipName = Named(new QLineEdit, "ZipNameEdit");
      auto* nameLabel = new QLabel(Tr("Name of zip archive:"));
      nameLabel->setBuddy(m_zipName);
      // The name on a row of its own below its label: beside the label and the
      // placeholder button the edit kept too little room for a name with placeholders.
      g->addWidget(nameLabel, 0, 0, 1, 3);
      g->addWidget(m_zipName, 1, 0, 1, 2);
      g->addWidget(SmallButton(QStringLiteral("%"), "PhZipBtn", Tr("Insert placeholder")), 1, 2);
      m_zipSize = Named(new QComboBox, "cbZipSize");
      m_zipSize->setEditable(true);
      for (const std::int64_t size : kZipSizes) m_zipSize->addItem(ZipSizeText(size));
      auto* sizeLabel = new QLabel(Tr("Max. s&ize:"));
      sizeLabel->setBuddy(m_zipSize);
      g->addWidget(sizeLabel, 2, 0);
      g->addWidget(m_zipSize, 2, 1, 1, 2);
      rows->addWidget(zip);
    }
    rows->addStretch(1);
    m_method->addWidget(w);
  }
  v->addWidget(m_method);
  // Shown for the two layouts that keep each drive's files in a folder of its own. A
  // flat button: a click, Space or Enter on it edits the identifier.
  m_driveId = Named(new QPushButton, "paDriveId");
  m_driveId->setFlat(true);
  m_driveId->setAutoDefault(true);
  v->addWidget(m_driveId, 0, Qt::AlignLeft);
  connect(m_driveId, &QPushButton::clicked, this, [this] {
    if (m_session && !m_session->UpdateBusy()) Q_EMIT DriveIdClicked();
  });
  // buttonClicked, like idClicked below, follows a click and not setChecked, so the buttons can be
  // set from the session without running these handlers.
  connect(pageGroup, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) {
    if (!m_session) return;
    ChooseMethodPage(*m_session, b->objectName() == QLatin1String("rbZip"));
    Q_EMIT Changed();
  });
  connect(layoutGroup, &QButtonGroup::idClicked, this, [this](int mode) {
    if (!m_session) return;
    SetDestMode(*m_session, mode);
    Q_EMIT Changed();
  });
  // textEdited follows typing but not setText, so refilling the name in Show does not mark the
  // task as changed.
  connect(m_zipName, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!m_session) return;
    m_session->Draft().ZipNameText = text;
    m_session->SetChanged();
  });
  // No member keeps this button, so it is looked up. That works only now that the zip page is in
  // the stack and the stack in the box; before, the button was no descendant of box.
  connect(box->findChild<QPushButton*>(QStringLiteral("PhZipBtn")), &QPushButton::clicked, this,
          [this] {
            if (!m_session) return;
            InsertZipPlaceholder(*m_session, m_zipName->cursorPosition());
            Q_EMIT Changed();
          });
  // Picking an entry reports at once, and leaving the field reports the text again through
  // editingFinished; ZipSizeEntered drops the repeat when it matches the stored size.
  connect(m_zipSize, &QComboBox::activated, this,
          [this](int index) { ZipSizeEntered(m_zipSize->itemText(index)); });
  connect(m_zipSize->lineEdit(), &QLineEdit::editingFinished, this,
          [this] { ZipSizeEntered(m_zipSize->currentText()); });
  return box;
}

// Gives both layouts that use the drive identifier the same tooltip. A caption "A&B" is set as
// "A&&B" and so drawn as "A&B".
void TSettingsPage::ShowDriveId(const QString& caption, const QString& hint) {
  // An "&" of the identifier is shown, not taken as an accelerator.
  m_driveId->setText(QString(caption).replace(u'&', QStringLiteral("&&")));
  const QString tip = QString(hint).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (const char* layout : {"rbDrives", "rbZipDir"})
    findChild<QRadioButton*>(QLatin1String(layout))->setToolTip(tip);
}

// Takes a picked or typed size. Calls during Show are ignored, since hiding or disabling the field
// can end its editing without the user having entered anything.
void TSettingsPage::ZipSizeEntered(const QString& text) {
  if (!m_session || m_session->UpdateBusy()) return;
  // Leaving the field untouched must not mark the task as changed: with a stored 0 the text
  // "unlimited" ends here.
  if (text == ZipSizeText(m_session->Draft().MaxZipSize)) return;
  // A refused size puts the field back to "unlimited", also while it has the focus.
  if (!SetZipSize(*m_session, text)) m_zipSize->setEditText(ZipSizeText(0));
  Q_EMIT Changed();
}

QWidget* TSettingsPage::BuildProcessing() {
  auto* box = Named(new QGroupBox(Tr("Compression and encryption")), "gbProcessing");
  auto* g = new QGridLayout(box);
  g->addWidget(Named(new QCheckBox(Tr("Compress files")), "cbCompress"), 0, 0);
  g->addWidget(Named(new QCheckBox(Tr("as zip")), "cbZipCompress"), 0, 1);
  auto* noComp = new QHBoxLayout;
  auto* label = Named(new QLabel(Tr("No compression for these types:")), "lblNoComp");
  m_noComp = Named(new QLineEdit, "NoCompList");
  // The types are changed through the "..." button only; Show fills the field from the control
  // states.
  m_noComp->setReadOnly(true);
  label->setBuddy(m_noComp);
  noComp->addWidget(label);
  noComp->addWidget(m_noComp, 1);
  noComp->addWidget(
      SmallButton(QStringLiteral("..."), "TypBtn", Tr("File types not to be compressed")));
  g->addLayout(noComp, 1, 0, 1, 3);
  g->addWidget(Named(new QCheckBox(Tr("Encr&ypt files")), "cbEncrypt"), 2, 0);
  auto* enc = Named(new QWidget, "paEncOptions");
  auto* encRows = new QVBoxLayout(enc);
  encRows->setContentsMargins(20, 0, 0, 0);
  auto* e = new QHBoxLayout;
  encRows->addLayout(e);
  auto* keys = new QButtonGroup(enc);
  const struct {
    const char* name;
    const char* text;
    TEncKeyLength length;
  } lengths[] = {{"rbEncAuto", "Automatic", TEncKeyLength::ekAuto},
                 {"rbEnc128", "128 bit", TEncKeyLength::ek128},
                 {"rbEnc256", "256 bit", TEncKeyLength::ek256}};
  for (const auto& l : lengths) {
    auto* button = Named(new QRadioButton(Tr(l.text)), l.name);
    // The enum value serves as the id, so the handler below can cast the id back to a
    // TEncKeyLength.
    keys->addButton(button, static_cast<int>(l.length));
    e->addWidget(button);
  }
  e->addStretch(1);
  // The names' box below the key lengths keeps the group narrow.
  encRows->addWidget(Named(new QCheckBox(Tr("Encrypt filenames")), "cbEncNames"));
  g->addWidget(enc, 3, 0, 1, 3);
  g->addWidget(Named(new QCheckBox(Tr("Use fi&xed password")), "cbFixPwd"), 4, 0);
  g->addWidget(SmallButton(Tr("Pass&word ..."), "btnCryptPassword", Tr("Change password")), 4, 1);
  g->setColumnStretch(2, 1);
  connect(keys, &QButtonGroup::idClicked, this, [this](int length) {
    if (!m_session) return;
    SetKeyLength(*m_session, static_cast<TEncKeyLength>(length));
    Q_EMIT Changed();
  });
  // Built before its handlers: the handlers look the controls up by name.
  OnClick(*box, "cbCompress", [this](bool on) { SetCompress(*m_session, on); });
  OnClick(*box, "cbZipCompress", [this](bool on) { SetCompressAsZip(*m_session, on); });
  OnClick(*box, "TypBtn", [this](bool) {
    EditNoCompTypes(*m_session,
                    SplitCommaText(m_session->State().ProgramSettings.CopySettings.NoCompress));
  });
  OnClick(*box, "cbEncrypt", [this](bool on) { SetEncrypt(*m_session, on); });
  // No separate function stands behind this box, so the field is written here and SetChanged has
  // to be called here as well.
  OnClick(*box, "cbEncNames", [this](bool on) {
    m_session->Draft().EncryptFilenames = on;
    m_session->SetChanged();
  });
  OnClick(*box, "cbFixPwd", [this](bool on) { ClickFixPassword(*m_session, on); });
  OnClick(*box, "btnCryptPassword", [this](bool) { ChangeFixedPassword(*m_session); });
  return box;
}

QWidget* TSettingsPage::BuildMode() {
  auto* box = Named(new QGroupBox(Tr("Backup mode")), "gbMode");
  auto* g = new QGridLayout(box);
  // The position in the list is the value: ChooseBackupMode gets the index and Show sets one, so
  // an entry added or moved here has to be matched on the session's side.
  m_mode = Named(new QComboBox, "BuModeCB");
  for (const char* text : {"Update", "Full (new)", "Differential", "Incremental"})
    m_mode->addItem(Tr(text));
  g->addWidget(m_mode, 0, 0, 1, 2);
  auto* archive = new QLabel(Tr("Archive bit:"));
  g->addWidget(archive, 1, 0);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(Named(new QCheckBox(Tr("&Use")), "UseArchivCB"));
  boxes->addWidget(Named(new QCheckBox(Tr("Reset")), "ResArchivCB"));
  boxes->addStretch(1);
  g->addLayout(boxes, 1, 1);
  g->addWidget(Named(new QCheckBox(Tr("Only files with archive bit set")), "cbArchFile"), 2, 0, 1,
               2);
  g->addWidget(SmallButton(Tr("Comparison settin&gs"), "btnCompare", Tr("Comparison settings")), 3,
               0, 1, 2, Qt::AlignLeft);
  connect(m_mode, &QComboBox::activated, this, [this](int index) {
    if (!m_session) return;
    ChooseBackupMode(*m_session, index);
    Q_EMIT Changed();
  });
  const std::pair<const char*, TArchiveBox> archiveBoxes[] = {
      {"UseArchivCB", TArchiveBox::abUse},
      {"ResArchivCB", TArchiveBox::abReset},
      {"cbArchFile", TArchiveBox::abOnlyArchive}};
  for (const auto& [name, which] : archiveBoxes)
    OnClick(*box, name, [this, which = which](bool on) { SetArchiveBox(*m_session, which, on); });
  OnClick(*box, "btnCompare", [this](bool) { EditCompareSettings(*m_session); });
  return box;
}

QWidget* TSettingsPage::BuildMisc() {
  auto* box = Named(new QGroupBox(Tr("Miscellaneous")), "gbMisc");
  auto* v = new QVBoxLayout(box);
  // Boxes with a field are plain switches of the task and share one handler; the null field marks
  // the one that gets its own handler after the loop.
  const struct {
    const char* name;
    const char* text;
    bool TBackupTask::*field;
  } boxes[] = {{"cbCreationTime", "Copy creation time", &TBackupTask::CreationTime},
               {"cbCopySummary", "Copy document summary", nullptr},
               {"cbCopyAltStreams", "Copy alternate data streams", &TBackupTask::CopyAltStreams},
               {"cbCopyPermissions", "Copy file permissions", &TBackupTask::CopyPermissions},
               {"cbEmptyDirs", "Copy empty directories", &TBackupTask::EmptyDirs}};
  for (const auto& b : boxes) {
    v->addWidget(Named(new QCheckBox(Tr(b.text)), b.name));
    if (!b.field) continue;
    // The member pointer is captured by value, as b and the table are gone by the time of the
    // click.
    OnClick(*box, b.name, [this, field = b.field](bool on) {
      m_session->Draft().*field = on;
      m_session->Normalize();
      m_session->SetChanged();
    });
  }
  OnClick(*box, "cbCopySummary", [this](bool on) { SetCopySummary(*m_session, on); });
  return box;
}

QWidget* TSettingsPage::BuildFileProcessing() {
  auto* box = Named(new QGroupBox(Tr("File processing")), "gbProcess");
  auto* v = new QVBoxLayout(box);
  v->addWidget(Named(new QCheckBox(Tr("Verify copied files")), "cbVerify"));
  v->addWidget(Named(new QCheckBox(Tr("Delete source files after backup")), "cbSourceDelete"));
  v->addWidget(Named(new QCheckBox(Tr("Use Volume S&hadow Copy service")), "cbUseVss"));
  // Verify is written straight to the draft, while the two boxes below go through functions of
  // their own.
  OnClick(*box, "cbVerify", [this](bool on) {
    m_session->Draft().Verify = on;
    m_session->SetChanged();
  });
  OnClick(*box, "cbSourceDelete", [this](bool on) { SetSourceDelete(*m_session, on); });
  OnClick(*box, "cbUseVss", [this](bool on) { SetUseVss(*m_session, on); });
  return box;
}

// Runs handler when the button called name below root is clicked, then sends Changed, whether or
// not the handler altered anything. The session and the busy state are checked here, which lets
// the handlers use m_session without testing it.
void TSettingsPage::OnClick(QWidget& root, const char* name,
                            const std::function<void(bool)>& handler) {
  // The button has to be below root already. Q_ASSERT is empty in release builds, so a misspelt
  // name is caught in debug builds only.
  auto* button = root.findChild<QAbstractButton*>(QString::fromLatin1(name));
  Q_ASSERT(button);
  // handler is copied into the lambda, since the reference need not outlive this call. checked is
  // the state after the click.
  connect(button, &QAbstractButton::clicked, this, [this, handler](bool checked) {
    if (!m_session || m_session->UpdateBusy()) return;
    handler(checked);
    Q_EMIT Changed();
  });
}

void TSettingsPage::Show() {
  if (!m_session) return;
  // Taken before the first control is written and held until the return, so that signals set off
  // by the filling are dropped in OnClick and ZipSizeEntered.
  const TEditorSession::TBusyScope busy(*m_session);
  const TControlStates states = m_session->Controls();
  ShowControlStates(*this, states);
  const TBackupTask& t = m_session->Draft();
  m_method->setCurrentIndex(t.IsZipLayout() ? 1 : 0);
  // setText moves the cursor to the end, which would disturb someone typing in the middle of the
  // name; equal text is therefore left alone.
  if (m_zipName->text() != states.at(QStringLiteral("ZipNameEdit")).Value)
    m_zipName->setText(states.at(QStringLiteral("ZipNameEdit")).Value);
  // A size still being typed is not overwritten; it is taken when editing ends.
  if (!m_zipSize->lineEdit()->hasFocus()) m_zipSize->setEditText(ZipSizeText(t.MaxZipSize));
  m_noComp->setText(states.at(QStringLiteral("NoCompList")).Value);
  // setText leaves the cursor at the end, and a long list would show its tail instead of its
  // start.
  m_noComp->setCursorPosition(0);
  // The value is the list index as text: "2" selects "Differential".
  m_mode->setCurrentIndex(states.at(QStringLiteral("BuModeCB")).Value.toInt());
}
