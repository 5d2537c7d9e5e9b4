/*
 * Builds the group boxes that the tool dialogs put together: source, target, age, filter, security
 * copies, log and mail, with the small helpers they share. A dialog fills a panel through Show or
 * the setters, and the panel reports edits with Changed or a signal of its own. Settings edited in
 * a further dialog are worked on as copies and taken over when that dialog is accepted, so
 * cancelling leaves the panel as it was. What a panel cannot know, such as the task's file or the
 * log's name, it asks for through function members the dialog sets.
 */
#include "tools/widgets/tool_dialog_panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/widgets/log_dialog.h"
#include "editor/widgets/mail_dialog.h"
#include "editor/widgets/rest_bak_dialog.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "tools/task_file_rules.h"
#include "tools/tool_dialog_rules.h"
#include "ui/widgets/account_dialog.h"
#include "ui/widgets/filter_dialog.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/input_text_dialog.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/new_pwd_dialog.h"
#include "ui/widgets/shell_dir_dialog.h"
#include "ui/widgets/window_log_view_host.h"

namespace {

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  // Push buttons in a QDialog are auto-default, so without this Enter pressed in a field could
  // click one of these instead of the dialog's default button.
  b->setAutoDefault(false);
  return b;
}

// A new page of pages whose controls stand in one row without margins: the row.
QHBoxLayout* AddRowPage(QStackedWidget* pages) {
  // The caller gets the row alone and reaches the page through row->parentWidget(). The page's
  // index is its place in the order of the calls, which the panels rely on when they switch pages.
  auto* page = new QWidget(pages);
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(0, 0, 0, 0);
  pages->addWidget(page);
  return row;
}

}  // namespace

QString PasswordPicture(const QString& password) {
  // One filled circle for each character, so "secret" shows as six; an empty password shows the
  // word instead of an empty field.
  return password.isEmpty() ? Tr("none") : QString(password.size(), QChar(0x25CF));
}

TAgePanel::TAgePanel(const QString& title, bool cleanup, QWidget* parent)
    : QGroupBox(title, parent), m_cleanup(cleanup) {
  setObjectName(QStringLiteral("gbAge"));
  auto* layout = new QVBoxLayout(this);
  m_kind = new QComboBox(this);
  m_kind->setObjectName(QStringLiteral("cbAgeMode"));
  using K = TAgeKindChoice;
  // Each entry carries its kind as item data, because the position means different things: entry 1
  // is Older in a clean-up and Before elsewhere. A clean-up offers four kinds, the others six.
  // Read and set the choice through the data, not the index.
  m_kind->addItem(Tr("All"), static_cast<int>(K::All));
  if (cleanup) m_kind->addItem(Tr("All older than"), static_cast<int>(K::Older));
  m_kind->addItem(Tr("All before"), static_cast<int>(K::Before));
  m_kind->addItem(Tr("All since"), static_cast<int>(K::Since));
  if (!cleanup) {
    m_kind->addItem(Tr("Only this date"), static_cast<int>(K::OnDate));
    m_kind->addItem(Tr("All older than"), static_cast<int>(K::Older));
    m_kind->addItem(Tr("All newer than"), static_cast<int>(K::Newer));
  }
  layout->addWidget(m_kind);
  m_pages = new QStackedWidget(this);
  // The pages must be added in the order UpdatePages counts on: 0 empty for All, 1 the date, 2 the
  // number with its unit.
  m_pages->addWidget(new QWidget(m_pages));
  m_date = new QDateEdit(m_pages);
  m_date->setObjectName(QStringLiteral("dtDate"));
  m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  m_date->setCalendarPopup(true);
  m_pages->addWidget(m_date);
  QHBoxLayout* row = AddRowPage(m_pages);
  QWidget* period = row->parentWidget();
  m_count = new QSpinBox(period);
  m_count->setObjectName(QStringLiteral("edCount"));
  m_count->setRange(1, 999);
  m_unit = new QComboBox(period);
  m_unit->setObjectName(QStringLiteral("cbUnit"));
  // The position in this list is the Unit that AgeChoiceOf and AgeModeOf exchange with the panel,
  // so days must stay 0 and years 3.
  m_unit->addItems({Tr("days"), Tr("weeks"), Tr("months"), Tr("years")});
  row->addWidget(m_count);
  row->addWidget(m_unit, 1);
  layout->addWidget(m_pages);
  layout->addStretch(1);
  // QComboBox::activated comes from the user's choice and not from setCurrentIndex, so setting the
  // boxes in code does not report a change.
  connect(m_kind, &QComboBox::activated, this, [this] {
    if (!m_cleanup) m_unit->setCurrentIndex(0);  // a new period starts in days
    UpdatePages();
    Q_EMIT Changed();
  });
  connect(m_unit, &QComboBox::activated, this, [this] {
    UpdatePages();
    Q_EMIT Changed();
  });
  // Unlike activated, these two signals also fire when code sets a value, which is why Show blocks
  // them.
  connect(m_date, &QDateEdit::dateChanged, this, &TAgePanel::Changed);
  connect(m_count, &QSpinBox::valueChanged, this, &TAgePanel::Changed);
  UpdatePages();
}

void TAgePanel::Show(int mode, int count, const QDate& date) {
  // Filling the panel is not an edit: without the blockers the date and the number would each send
  // Changed while the panel is half filled.
  const QSignalBlocker b1(m_kind), b2(m_unit), b3(m_date), b4(m_count);
  const TAgeChoice choice = AgeChoiceOf(mode, m_cleanup);
  m_kind->setCurrentIndex(m_kind->findData(static_cast<int>(choice.Kind)));
  m_unit->setCurrentIndex(choice.Unit);
  // The spin box holds the number within 1 to 999, so a count of 0 is shown, and read back by
  // Count, as 1.
  m_count->setValue(count);
  m_date->setDate(date.isValid() ? date : QDate::currentDate());
  UpdatePages();
}

int TAgePanel::Mode() const {
  // The way back from AgeChoiceOf: kind and unit are joined into the one number a task stores. The
  // unit is passed for the date kinds too.
  return AgeModeOf(
      {static_cast<TAgeKindChoice>(m_kind->currentData().toInt()), m_unit->currentIndex()},
      m_cleanup);
}
int TAgePanel::Count() const { return m_count->value(); }
QDate TAgePanel::Date() const { return m_date->date(); }
// A date in the field later than the new limit is drawn back to it.
void TAgePanel::SetLatestDate(const QDate& date) { m_date->setMaximumDate(date); }

void TAgePanel::UpdatePages() {
  const auto kind = static_cast<TAgeKindChoice>(m_kind->currentData().toInt());
  using K = TAgeKindChoice;
  // Older and Newer need a number and a unit, page 2; Before, Since and OnDate need a date, page
  // 1. For All the pages are hidden altogether.
  m_pages->setCurrentIndex(kind == K::All ? 0 : (kind == K::Older || kind == K::Newer) ? 2 : 1);
  m_pages->setVisible(kind != K::All);
  // The hint names the unit, "Enter number of weeks" for example, so this must also run when the
  // unit alone changes.
  const QString hint = Tr("Enter number of ") + m_unit->currentText();
  m_count->setToolTip(hint);
}

TFilterPanel::TFilterPanel(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
  setObjectName(QStringLiteral("gbFilter"));
  auto* row = new QHBoxLayout(this);
  m_description = new QLabel(this);
  m_description->setObjectName(QStringLiteral("laFilter"));
  m_description->setWordWrap(true);
  QPushButton* edit = Button(Tr("&Filter..."), "bbFilter", this);
  row->addWidget(m_description, 1);
  row->addWidget(edit);
  connect(edit, &QPushButton::clicked, this, &TFilterPanel::Edit);
  // The filter dialog carries the group's title until SetDialogTexts gives it another.
  m_dialogTitle = title;
  ShowDescription();
}

void TFilterPanel::SetDialogTexts(const QString& title, const QString& desc) {
  m_dialogTitle = title;
  m_dialogDesc = desc;
}

// Sets the panel without sending Changed; Edit sends it after calling this.
void TFilterPanel::Show(bool regular, TFilterMode mode, const QString& text) {
  m_regular = regular;
  m_mode = mode;
  m_text = text;
  ShowDescription();
}

// The words come from a filter built afresh from the three stored values. A refused text stays in
// m_text as it was given, whatever the label says.
void TFilterPanel::ShowDescription() {
  TTextFilter filter(true, true);
  filter.SetRegular(m_regular);
  filter.SetMode(m_mode);
  try {
    filter.SetFilter(m_text);
  } catch (...) {
    // A text the filter refuses leaves its match-all text in force.
  }
  m_description->setText(FilterDescription(filter));
}

void TFilterPanel::Edit() {
  // The dialog edits this temporary filter. Cancelling drops it; accepting takes kind, mode and
  // text from it together, so the three stay consistent.
  TTextFilter filter(true, true);
  filter.SetRegular(m_regular);
  filter.SetMode(m_mode);
  try {
    filter.SetFilter(m_text);
  } catch (...) {
  }
  if (!ShowFilterDialog(m_dialogTitle, m_dialogDesc, true, true, filter)) return;
  Show(filter.Regular(), filter.Mode(), filter.Filter());
  Q_EMIT Changed();
}

TSecCopyPanel::TSecCopyPanel(const QString& title, bool checkable, TAction action,
                             const QString& noneText, QWidget* parent)
    : QGroupBox(title, parent), m_action(action), m_noneText(noneText) {
  setObjectName(QStringLiteral("gbSecCopies"));
  setCheckable(checkable);
  auto* grid = new QGridLayout(this);
  m_bakText = new QLabel(this);
  m_bakText->setObjectName(QStringLiteral("laBakSec"));
  m_syncText = new QLabel(this);
  m_syncText->setObjectName(QStringLiteral("laSyncSec"));
  QPushButton* edit = Button(Tr("Settin&gs..."), "bbSecSettings", this);
  grid->addWidget(new QLabel(Tr("Backup:"), this), 0, 0, Qt::AlignTop);
  grid->addWidget(m_bakText, 0, 1);
  grid->addWidget(new QLabel(Tr("Synchronization:"), this), 1, 0, Qt::AlignTop);
  grid->addWidget(m_syncText, 1, 1);
  grid->addWidget(edit, 0, 2, 2, 1, Qt::AlignTop);
  grid->setColumnStretch(1, 1);
  // The dialog is called through this member, so its owner can put another function in place of
  // ShowRestBakDialog.
  EditDialog = [](TAction a, const QString& t, TSecSettings& bak, const QString& bu,
                  TSecSettings& sync) { return ShowRestBakDialog(a, t, bak, bu, sync); };
  connect(edit, &QPushButton::clicked, this, &TSecCopyPanel::Edit);
  // QGroupBox::toggled also fires when code changes the tick, so setting the box from a task sends
  // Changed as well.
  connect(this, &QGroupBox::toggled, this, [this] {
    ShowTexts();
    Q_EMIT Changed();
  });
}

// The tick of the group is left alone here; whoever shows a task sets it separately. buTask is
// kept just to be handed to the settings dialog.
void TSecCopyPanel::Show(const TSecSettings& bak, const TSecSettings& sync, const QString& buTask) {
  m_bak = bak;
  m_sync = sync;
  m_buTask = buTask;
  ShowTexts();
}

void TSecCopyPanel::ShowTexts() {
  // isChecked() is false for a group that has no check box, so without the first test such a panel
  // would read "Disabled" for good.
  const bool off = isCheckable() && !isChecked();
  m_bakText->setText(off ? Tr("Disabled") : SecSelectionText(m_bak, m_noneText));
  m_syncText->setText(off ? Tr("Disabled") : SecSelectionText(m_sync, m_noneText));
}

void TSecCopyPanel::Edit() {
  TSecSettings bak = m_bak, sync = m_sync;
  // The group's title serves as the dialog's title; its "&" marks a shortcut key in the group and
  // would show as a plain character there.
  if (!EditDialog(m_action, title().remove(u'&'), bak, m_buTask, sync)) return;
  m_bak = bak;
  m_sync = sync;
  ShowTexts();
  Q_EMIT Changed();
}

TLogMailPanel::TLogMailPanel(TLogKind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* log = new QGroupBox(Tr("Log"), this);
  log->setObjectName(QStringLiteral("gbLog"));
  auto* logRow = new QHBoxLayout(log);
  m_logText = new QLabel(log);
  m_logText->setObjectName(QStringLiteral("laLogMode"));
  m_logText->setWordWrap(true);
  m_settings = Button(Tr("Se&ttings..."), "bbLogSettings", log);
  QPushButton* show = Button(Tr("S&how"), "bbShowLog", log);
  logRow->addWidget(m_logText, 1);
  logRow->addWidget(m_settings);
  logRow->addWidget(show);
  auto* mail = new QGroupBox(Tr("Mail"), this);
  mail->setObjectName(QStringLiteral("gbMail"));
  auto* mailRow = new QHBoxLayout(mail);
  m_sendMail = new QCheckBox(Tr("Send &mail"), mail);
  m_sendMail->setObjectName(QStringLiteral("cbSendMail"));
  m_editMail = Button(Tr("&Edit..."), "bbMail", mail);
  mailRow->addWidget(m_sendMail, 1);
  mailRow->addWidget(m_editMail);
  row->addWidget(log, 3);
  row->addWidget(mail, 2);
  connect(m_settings, &QPushButton::clicked, this, &TLogMailPanel::EditLog);
  connect(show, &QPushButton::clicked, this, &TLogMailPanel::ShowLog);
  // Uses clicked, not toggled: Show, EditMail and MailClicked set the tick themselves, and toggled
  // would bring them back into MailClicked.
  connect(m_sendMail, &QCheckBox::clicked, this, &TLogMailPanel::MailClicked);
  connect(m_editMail, &QPushButton::clicked, this, [this] {
    // EditMail does not send Changed itself, since MailClicked calls it too and sends its own;
    // sending in both places would report one edit twice.
    if (EditMail()) Q_EMIT Changed();
  });
}

void TLogMailPanel::Show(int logMode, const QString& logName, TMailMode mailMode,
                         const TMailData& mailData) {
  m_logMode = logMode;
  m_logName = logName;
  m_mailMode = mailMode;
  m_mailData = mailData;
  m_logText->setText(LogModeText(logMode));
  // The tick has no value of its own: it stands for any mail mode other than mmNone, and each
  // change of the mode must set it again.
  m_sendMail->setChecked(mailMode != TMailMode::mmNone);
}

void TLogMailPanel::EditLog() {
  int mode = m_logMode;
  QString name = m_logName;
  // The lower left corner of the button in screen coordinates, so that the log dialog opens right
  // below it.
  const QPoint below = m_settings->mapToGlobal(QPoint(0, m_settings->height()));
  // Only a task that has a file of its own can name a log of its own.
  const bool ok = TaskFile && !TaskFile().isEmpty() ? ShowLogDialog(below, m_kind, mode, name)
                                                    : ShowLogModeDialog(below, m_kind, mode);
  if (!ok) return;
  m_logMode = mode;
  // The dialog for the mode alone does not get the name, so the name stays what it was in that
  // case.
  m_logName = name;
  m_logText->setText(LogModeText(mode));
  Q_EMIT Changed();
}

bool TLogMailPanel::EditMail() {
  // Both values are edited as copies and replaced together after the dialog was accepted.
  // MailCaption may be unset; the caption is then empty.
  TMailData data = m_mailData;
  TMailMode mode = m_mailMode;
  if (!ShowMailDialog(nullptr, MailCaption ? MailCaption() : QString(), data, mode)) return false;
  m_mailData = data;
  m_mailMode = mode;
  m_sendMail->setChecked(mode != TMailMode::mmNone);
  return true;
}

void TLogMailPanel::MailClicked(bool checked) {
  if (!checked) {
    // Only the mode is cleared. The mail data stays, so that ticking the box again opens the
    // settings with the earlier entries.
    m_mailMode = TMailMode::mmNone;
  } else if (m_mailMode == TMailMode::mmNone) {
    // Ticking the box opens the settings, which say when a mail is sent.
    EditMail();
  }
  // If the settings were cancelled the mode is still mmNone, and this takes back the tick the
  // click has just made. Changed is sent in that case too.
  m_sendMail->setChecked(m_mailMode != TMailMode::mmNone);
  Q_EMIT Changed();
}

void TLogMailPanel::ShowLog() {
  // The dialog supplies the log's name on each click, so that it fits the task shown at that time.
  // With no LogFile set the name is empty.
  const QString file = LogFile ? LogFile() : QString();
  if (!ShowLogInViewer(file, false))
    ErrorDialog(SafeFormat(Tr("File\r\n\"%s\"\r\nnot found!"), file), TDefaultMonitor::dmMainForm);
}

QCheckBox* NamedCheck(const QString& text, const char* name, QWidget* parent) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(QString::fromLatin1(name));
  return c;
}

QRadioButton* NamedRadio(const QString& text, const char* name, QWidget* parent) {
  auto* r = new QRadioButton(text, parent);
  r->setObjectName(QString::fromLatin1(name));
  return r;
}

QToolButton* NamedTool(const QString& text, const char* name, const QString& hint,
                       QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(text);
  b->setToolTip(hint);
  // The text of these buttons is often just "...", which tells a screen reader nothing, so the
  // hint doubles as the accessible name.
  b->setAccessibleName(hint);
  return b;
}

bool EditDriveIdentifier(QString& ident) {
  // The identifier passes through DriveIdWithPlaceholder before and after the editing, so a text
  // typed without the placeholder is treated like a stored one. ident changes only when the dialog
  // is accepted.
  QString text = DriveIdWithPlaceholder(ident);
  if (!ShowInputTextDialog(QPoint(-1, -1), Tr("Drive identifier"),
                           Tr("Use ? as placeholder for drive letter"), false, text))
    return false;
  ident = DriveIdWithPlaceholder(text.trimmed());
  return true;
}

void ShowDriveIdentifierHint(QWidget* button, const QString& ident) {
  button->setToolTip(SafeFormat(Tr("Drive identifier = %s"), ident));
}

bool EditFixedPassword(QString& password) {
  // The dialog starts empty and is not given the present password; cancelling leaves that one in
  // force.
  QString pwd;
  if (!ShowNewPwdDialog(Tr("Use fixed password"), pwd, true, true, 0)) return false;
  password = pwd;
  return true;
}

bool EditFolderAccount(const QString& title, const QString& folder, QString& user,
                       QString& password) {
  return ShowAccountDialog(title,
                           Tr("User account for connection to") + QStringLiteral("\r\n") + folder,
                           user, password, false, true, 0);
}

QString WithVolumeName(const QString& folder) {
  // A folder for which no volume name is found keeps its path, so the result can go straight back
  // into the field.
  const QString named = GetVolumePathName(folder);
  return named.isEmpty() ? folder : named;
}

TSourcePanel::TSourcePanel(const QString& title, const QString& ftpText, const QString& modesTitle,
                           QWidget* parent)
    : QGroupBox(title, parent) {
  setObjectName(QStringLiteral("gbSource"));
  auto* layout = new QVBoxLayout(this);
  auto* kinds = new QHBoxLayout;
  m_local = NamedRadio(Tr("&Local or network directory"), "rbLocal", this);
  m_ftp = NamedRadio(ftpText, "rbFtp", this);
  kinds->addWidget(m_local);
  kinds->addWidget(m_ftp);
  layout->addLayout(kinds);
  m_pages = new QStackedWidget(this);
  auto* local = new QWidget(m_pages);
  auto* row = new QHBoxLayout(local);
  row->setContentsMargins(0, 0, 0, 0);
  m_folder = new THistoryCombo(local);
  m_folder->setObjectName(QStringLiteral("cbSource"));
  m_folder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_browse = NamedTool(QStringLiteral("..."), "bbSource", QString(), local);
  QToolButton* volume =
      NamedTool(Tr("Vol"), "bbVolume", Tr("Replace drive letter by volume name"), local);
  QToolButton* account = NamedTool(
      Tr("Acc"), "bbAccount", Tr("Connect to network resource using different credentials"), local);
  row->addWidget(m_folder, 1);
  for (QToolButton* b : {m_browse, volume, account}) row->addWidget(b);
  m_pages->addWidget(local);
  auto* ftp = new QWidget(m_pages);
  auto* ftpRow = new QHBoxLayout(ftp);
  ftpRow->setContentsMargins(0, 0, 0, 0);
  m_url = new QLineEdit(ftp);
  m_url->setObjectName(QStringLiteral("edFtp"));
  // The address is a result of the FTP settings and comes in through ShowUrl; editing goes through
  // the button beside it.
  m_url->setReadOnly(true);
  QToolButton* ftpEdit = NamedTool(QStringLiteral("..."), "bbFtp", Tr("FTP settings"), ftp);
  ftpRow->addWidget(m_url, 1);
  ftpRow->addWidget(ftpEdit);
  m_pages->addWidget(ftp);
  layout->addWidget(m_pages);
  // Without a title there are no mode buttons and m_modes stays empty, so Mode, SetMode and
  // EnableChoices test the pointers before using them.
  if (!modesTitle.isEmpty()) {
    // The group box is also needed as a parent: radio buttons exclude each other among children of
    // one parent, and put directly into the panel the modes would untick the local and FTP choice.
    auto* modeBox = new QGroupBox(modesTitle, this);
    modeBox->setObjectName(QStringLiteral("gbMode"));
    auto* modes = new QHBoxLayout(modeBox);
    const char* names[] = {"rbSeparated", "rbZipPerDir", "rbSingleZip"};
    const QString texts[] = {Tr("Separated files"), Tr("Zip archives per directory"),
                             Tr("Single zip archive")};
    for (int i = 0; i < 3; ++i) {
      m_modes[i] = NamedRadio(texts[i], names[i], modeBox);
      modes->addWidget(m_modes[i]);
      connect(m_modes[i], &QRadioButton::clicked, this, [this, i] { Q_EMIT ModeChosen(i); });
    }
    layout->addWidget(modeBox);
  }
  connect(m_browse, &QToolButton::clicked, this, &TSourcePanel::BrowseClicked);
  connect(volume, &QToolButton::clicked, this, [this] {
    // setCurrentText raises neither of the signals ConnectUserEdits listens to, so the change is
    // reported by hand.
    m_folder->setCurrentText(WithVolumeName(m_folder->currentText()));
    Q_EMIT Changed();
  });
  connect(account, &QToolButton::clicked, this, &TSourcePanel::AccountClicked);
  connect(ftpEdit, &QToolButton::clicked, this, &TSourcePanel::FtpSettingsClicked);
  // A click reports the wish and leaves the pages as they are; the page changes when SetFtp is
  // called. That gives the dialog the chance to ask for the server's settings first or to go back
  // to local.
  connect(m_local, &QRadioButton::clicked, this, [this] { Q_EMIT KindChosen(false); });
  connect(m_ftp, &QRadioButton::clicked, this, [this] { Q_EMIT KindChosen(true); });
  ConnectUserEdits(m_folder, this, [this] { Q_EMIT Changed(); });
}

bool TSourcePanel::IsFtp() const { return m_ftp->isChecked(); }

void TSourcePanel::SetFtp(bool ftp) {
  (ftp ? m_ftp : m_local)->setChecked(true);
  // Button and page are set together, 0 for local and 1 for FTP. setChecked does not raise
  // clicked, so KindChosen is not sent from here.
  m_pages->setCurrentIndex(ftp ? 1 : 0);
}

void TSourcePanel::ShowUrl(const QString& url) { m_url->setText(url); }

int TSourcePanel::Mode() const {
  for (int i = 0; i < 3; ++i)
    if (m_modes[i] && m_modes[i]->isChecked()) return i;
  // Separated files is the answer when the panel has no modes or none is ticked.
  return 0;
}

void TSourcePanel::SetMode(int mode) {
  // Values out of range go to the nearest mode: -1 selects separated files and 5 the single
  // archive.
  if (m_modes[0]) m_modes[qBound(0, mode, 2)]->setChecked(true);
}

void TSourcePanel::EnableChoices(bool zipModes, bool ftp) {
  // Starts at 1 because separated files can be chosen in every case.
  for (int i = 1; i < 3; ++i)
    if (m_modes[i]) m_modes[i]->setEnabled(zipModes);
  // FTP stays enabled while it is the present choice, so a task that already uses it does not show
  // a greyed button that is ticked.
  m_ftp->setEnabled(ftp || IsFtp());
}

void TSourcePanel::SetBrowseHint(const QString& hint) {
  m_browse->setToolTip(hint);
  m_browse->setAccessibleName(hint);
}

TTargetPanel::TTargetPanel(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
  setObjectName(QStringLiteral("gbDest"));
  auto* layout = new QVBoxLayout(this);
  auto* choice = new QHBoxLayout;
  m_origin = NamedRadio(Tr("So&urce directory"), "rbOrigin", this);
  m_selected = NamedRadio(Tr("Selected di&rectory"), "rbSelected", this);
  choice->addWidget(m_origin);
  choice->addWidget(m_selected);
  layout->addLayout(choice);
  m_pages = new QStackedWidget(this);
  // The first page belongs to the source directory and the second to the selected one; ShowPage
  // counts on this order.
  QHBoxLayout* originRow = AddRowPage(m_pages);
  QWidget* origin = originRow->parentWidget();
  auto* note =
      new QLabel(Tr("Only available if the backup destination was separated by drives"), origin);
  note->setWordWrap(true);
  m_driveIdent = NamedTool(Tr("Drive identifier..."), "bbDriveId", QString(), origin);
  originRow->addWidget(note, 1);
  originRow->addWidget(m_driveIdent);
  QHBoxLayout* selRow = AddRowPage(m_pages);
  QWidget* selected = selRow->parentWidget();
  m_folder = new THistoryCombo(selected);
  m_folder->setObjectName(QStringLiteral("cbDest"));
  m_folder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QToolButton* browse = NamedTool(QStringLiteral("..."), "bbDest",
                                  Tr("Select directory to which to restore files"), selected);
  selRow->addWidget(m_folder, 1);
  selRow->addWidget(browse);
  layout->addWidget(m_pages);
  connect(browse, &QToolButton::clicked, this, &TTargetPanel::BrowseClicked);
  connect(m_driveIdent, &QToolButton::clicked, this, &TTargetPanel::DriveIdentifierClicked);
  // Switching toggles both buttons, one off and one on, so Changed is sent twice for one switch,
  // and also when SetOrigin causes it. A receiver must bear the repeat.
  for (QRadioButton* r : {m_origin, m_selected})
    connect(r, &QRadioButton::toggled, this, [this] {
      ShowPage();
      Q_EMIT Changed();
    });
  ConnectUserEdits(m_folder, this, [this] { Q_EMIT Changed(); });
}

bool TTargetPanel::IsOrigin() const { return m_origin->isChecked(); }

void TTargetPanel::SetOrigin(bool origin) {
  (origin ? m_origin : m_selected)->setChecked(true);
  // Needed when the button was ticked already: toggled does not fire then, and the page would not
  // be brought up to date.
  ShowPage();
}

void TTargetPanel::ShowChoices(bool shown) {
  // With the choices hidden the folder page shows even if the source directory is ticked. The
  // ticks themselves do not change, so IsOrigin still gives the earlier choice.
  m_choices = shown;
  m_origin->setVisible(shown);
  m_selected->setVisible(shown);
  ShowPage();
}

void TTargetPanel::ShowPage() {
  m_pages->setCurrentIndex(m_origin->isChecked() && m_choices ? 0 : 1);
}

void TTargetPanel::ShowDriveIdentifier(const QString& ident) {
  ShowDriveIdentifierHint(m_driveIdent, ident);
}

void ConnectUserEdits(THistoryCombo* combo, QObject* receiver,
                      const std::function<void()>& changed) {
  // textEdited comes from typing and activated from picking an entry, so text set by code passes
  // unreported and its caller must report it. The combo must be editable, or it has no line edit.
  // The connections end with receiver.
  QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, receiver, changed);
  QObject::connect(combo, &QComboBox::activated, receiver, changed);
}

bool BrowseFolder(THistoryCombo* combo, const QString& title, const QString& home) {
  // The dialog opens at the folder GetExistingDir makes of the present text and home, and writes
  // the choice back into the same variable.
  QString chosen = GetExistingDir(combo->currentText(), home);
  if (!ShowShellDirDialog(title, false, false, home, chosen)) return false;
  // The chosen folder goes into the history as well as the field. No change is reported from here;
  // the result true tells the caller to do it.
  combo->AddItem(chosen);
  combo->setCurrentText(chosen);
  return true;
}
