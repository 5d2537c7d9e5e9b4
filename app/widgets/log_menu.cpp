/*
 * Fills the submenu of logs and carries out its entries. The log of a task is asked from
 * m_selectedLog when an entry is used, so it follows the page and task shown at that moment; the
 * error, FTP and mail logs have fixed names in LogFolder. Task logs and logs picked by hand open
 * through ShowLog, the fixed ones through ShowProgramLog. Deleting a single log asks for
 * confirmation first.
 */
#include "app/widgets/log_menu.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

#include "app/old_logs.h"
#include "app/widgets/select_date_dialog.h"
#include "foundation/file_time.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "platform/file_system.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/show_text_dialog.h"

namespace {

constexpr char kErrorLog[] = "KvErrors.log";
constexpr char kFtpLog[] = "KvFtp.log";
constexpr char kMailLog[] = "KvSmtp.log";

}  // namespace

// m_host gets a test that looks at the anchor whenever it is asked, not now, so the anchor may
// still be hidden at construction. The test keeps the bare pointer, as m_anchor does.
TLogMenu::TLogMenu(TMainWindowContext& context, std::function<QString()> selectedLog,
                   std::function<void()> editSettings, QWidget* anchor, QObject* parent)
    : QObject(parent),
      m_context(context),
      m_selectedLog(std::move(selectedLog)),
      m_editSettings(std::move(editSettings)),
      m_anchor(anchor),
      m_host([anchor] { return anchor->isVisible(); }) {}

// The point (0, height) is just below the anchor's left edge: an anchor 300 pixels high whose top
// left is at (100, 50) on the screen gives (100, 350).
QPoint TLogMenu::At() const { return m_anchor->mapToGlobal(QPoint(0, m_anchor->height())); }

QString TLogMenu::LogFolder() const { return GetLogFolder(m_context.state); }

void TLogMenu::Fill(QMenu& menu) {
  QMenu* selected = menu.addMenu(Tr("&Selected task"));
  selected->setObjectName(QStringLiteral("pmiCurrentLog"));
  selected->addAction(Tr("&Show log ..."), this, &TLogMenu::ShowSelectedLog)
      ->setObjectName("pmiShowCurrentLog");
  selected->addAction(Tr("&Delete log ..."), this, &TLogMenu::DeleteSelectedLog)
      ->setObjectName("pmiDelCurrentLog");
  selected->addAction(Tr("&Edit log settings ..."), this, [this] { m_editSettings(); })
      ->setObjectName("pmiEditCurrentLog");
  menu.addAction(Tr("Show &other log ..."), this, &TLogMenu::ShowOtherLog)
      ->setObjectName("pmiSelectLog");
  menu.addAction(Tr("Show &error log ..."), this, [this] { ShowProgramLog(kErrorLog, 0); })
      ->setObjectName("pmiErrorLog");
  menu.addAction(Tr("Delete old &log files ..."), this, &TLogMenu::DeleteOldLogs)
      ->setObjectName("pmiDeleteLogs");
  QMenu* ftp = menu.addMenu(Tr("&FTP communication log"));
  ftp->setObjectName(QStringLiteral("pmiFtpLog"));
  // LastFtpEncoding is read when the entry is used, not when the menu is filled, so an encoding
  // noted since then decides the code page.
  ftp->addAction(
         Tr("&Show ..."), this,
         [this] { ShowProgramLog(kFtpLog, FtpLogCodePage(m_context.state.LastFtpEncoding)); })
      ->setObjectName("pmiShowFtpLog");
  ftp->addAction(Tr("&Delete ..."), this,
                 [this] { DeleteProgramLog(kFtpLog, "Delete FTP communication log file?"); })
      ->setObjectName("pmiDelFtpLog");
  QMenu* mail = menu.addMenu(Tr("&Mail delivery log"));
  mail->setObjectName(QStringLiteral("pmiSmtpLog"));
  mail->addAction(Tr("&Show ..."), this, [this] { ShowProgramLog(kMailLog, 0); })
      ->setObjectName("pmiShowMailLog");
  mail->addAction(Tr("&Delete ..."), this,
                  [this] { DeleteProgramLog(kMailLog, "Delete mail delivery log file?"); })
      ->setObjectName("pmiDelMailLog");
}

void TLogMenu::ShowLog(const QString& logName) {
  TLogViewing viewing(m_host, m_context.state.ProgramLogName, LogFolder(),
                      m_context.state.ProgramSettings.PrinterSettings);
  // The log wanted has to be set before ProtView is called; afterwards it would come too late for
  // this viewing.
  viewing.LastLogFile = logName;
  viewing.ProtView(false, true);
}

void TLogMenu::ShowSelectedLog() { ShowLog(m_selectedLog()); }

void TLogMenu::DeleteSelectedLog() {
  const QString log = m_selectedLog();
  // An empty name means that no task is selected, and a name without a file that the task has no
  // log. Both end here, so the question below names a file that was there a moment ago.
  if (log.isEmpty() || !QFileInfo::exists(log)) {
    ErrorMsgAt(At(), Tr("No log available!"), TDefaultMonitor::dmMainForm);
    return;
  }
  if (ConfirmMsgAt(At(), SafeFormat(Tr("Delete log file \"%s\"?"), QFileInfo(log).fileName()),
                   TMsgDlgBtn::mbNo, TDefaultMonitor::dmMainForm))
    QFile::remove(log);
}

void TLogMenu::ShowOtherLog() {
  TFileChoice choice;
  choice.title = Tr("Load log");
  choice.folder = LogFolder();
  choice.filter = SafeFormat(Tr("Log files|*.%s|all|*.*"), QStringLiteral("log"));
  const QStringList files = ChooseFiles(choice);
  if (!files.isEmpty()) ShowLog(files.first());
}

// The file name is appended to LogFolder() as it stands, so the folder has to end with a
// separator. Only the FTP log brings a code page of its own; the error and mail logs pass 0.
// Unlike ShowLog this view is modal.
void TLogMenu::ShowProgramLog(const char* fileName, int codePage) {
  TShowTextArgs args;
  args.Title = GetCaptionWithTask(Tr("Show log file"), QString());
  args.TextDatei = LogFolder() + QString::fromLatin1(fileName);
  args.DlgType = TShowDlgType::stModal;
  args.PrtSettings = m_context.state.ProgramSettings.PrinterSettings;
  args.CodePage = codePage;
  args.Filter = SafeFormat(Tr("Log files|*.%s|all|*.*"), QStringLiteral("log"));
  ShowTextFile(args);
}

// The question arrives in English and is translated here, so the text passed in by Fill is also
// the key of its translation. A changed wording there needs the same change in the language files.
void TLogMenu::DeleteProgramLog(const char* fileName, const char* question) {
  const QString log = LogFolder() + QString::fromLatin1(fileName);
  if (!QFileInfo::exists(log)) {
    ErrorMsgAt(At(), SafeFormat(Tr("File\r\n\"%s\"\r\nnot found!"), log),
               TDefaultMonitor::dmMainForm);
    return;
  }
  if (ConfirmMsgAt(At(), Tr(question), TMsgDlgBtn::mbNo, TDefaultMonitor::dmMainForm))
    QFile::remove(log);
}

void TLogMenu::DeleteOldLogs() {
  // The choice serves this deletion only; the stored selection stays.
  TDateSelection sel = OldLogsDialogPreset(
      m_context.state.ProgramSettings.LogSettings.LogDelSettings, CurrentLocalDateTime());
  if (!ShowSelectDateDialog(At(), Tr("Delete Log files older than"), sel)) return;
  // The leading :: selects the free function; without it the name would mean this method, which
  // takes no arguments. The time is read again after the dialog, so an age counts back from the
  // deletion and not from the moment the dialog opened.
  const int count = ::DeleteOldLogs(RealFileSystem(), LogFolder(), sel, CurrentLocalDateTime());
  InfoMsgAt(At(), LogFolder() + QStringLiteral("\r\n") + DeletedLogsText(count),
            TDefaultMonitor::dmMainForm);
}
