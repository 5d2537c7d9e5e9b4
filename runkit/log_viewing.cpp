/*
 * Builds the viewer request for a log and decides which file it is made for, with every dialog and
 * window left to the host. Showing, whether of the log in use or of a picked file, ends in
 * ShowProt, which checks the file and passes the LogArgs request on. LastLogFile is the shared
 * state: it is set from outside, ProtView reads it without changing it, and DeleteLog moves it on
 * after a deletion.
 */
#include "runkit/log_viewing.h"

#include <QFile>
#include <QFileInfo>

#include "foundation/program_info.h"
#include "foundation/translate.h"
#include "platform/locked_append_file.h"

namespace {

QString LogFilter() { return Tr("Log files|*.%1|all|*.*").arg(QStringLiteral("log")); }

}  // namespace

TLogViewing::TLogViewing(ILogViewHost& host, QString programLogName, QString logFolder,
                         TPrinterSettings printer)
    : m_host(host),
      m_programLogName(std::move(programLogName)),
      m_logFolder(std::move(logFolder)),
      m_printer(std::move(printer)) {}

TShowTextArgs TLogViewing::LogArgs(const QString& fileName, bool allowEdit) const {
  const QString product = QString::fromLatin1(kv::kProductName);
  TShowTextArgs args;
  args.Title = product + QStringLiteral(" - ") + Tr("Show log file");
  args.TextDatei = fileName;
  args.PrevCap1 = Tr("Previous section");
  args.NextCap1 = Tr("Next section");
  args.SrchText1 = product + QStringLiteral(" -");
  args.PrevCap2 = Tr("Previous error");
  args.NextCap2 = Tr("Next error");
  args.SrchText2 = QStringLiteral("  *** ");
  args.Filter = LogFilter();
  args.Line = 0;  // the end: the latest run
  args.DlgType = m_host.OwnerVisible() ? TShowDlgType::stShow : TShowDlgType::stModal;
  args.Buttons = TShowDlgButtons{
      TShowDlgBtn::sbOpen,  TShowDlgBtn::sbPrint, TShowDlgBtn::sbSearch,  TShowDlgBtn::sbSection,
      TShowDlgBtn::sbError, TShowDlgBtn::sbFont,  TShowDlgBtn::sbCodepage};
  if (allowEdit) args.Buttons.insert(TShowDlgBtn::sbErase);
  args.PrtSettings = m_printer;
  return args;
}

bool TLogViewing::ShowProt(const QString& logName, bool allowEdit) {
  const QString name = logName.isEmpty() ? m_programLogName : logName;
  if (!QFileInfo(name).isFile()) return false;
  // The file is checked first, so a missing log leaves an open viewer as it is.
  m_host.CloseViewer();
  return m_host.ShowText(LogArgs(name, allowEdit));
}

void TLogViewing::ProtView(bool checkMode, bool allowEdit, bool logOpen) {
  // A local copy: a log picked below is shown but does not become the log in use.
  QString name = LastLogFile;
  if (!QFileInfo(name).isFile()) {
    switch (m_host.AskMissingLog(name)) {
      case TMissingLogChoice::mlClosed:
        return;
      case TMissingLogChoice::mlSelect:
        name = m_host.SelectLogFile(Tr("Load log"), m_logFolder);
        if (name.isEmpty()) return;
        break;
      case TMissingLogChoice::mlDefault:
        name = m_programLogName;
        break;
    }
  }
  // The left side is tested first: with checkMode set and no log open, ShowProt is not called and
  // an open viewer stays.
  if ((checkMode && !logOpen) || !ShowProt(name, allowEdit)) m_host.Info(Tr("No log available!"));
}

void TLogViewing::ShowOther() {
  const QString name = m_host.SelectLogFile(Tr("Load log"), m_logFolder);
  // A cancelled dialog gives an empty name, which ShowProt would take as the default log.
  if (!name.isEmpty()) ShowProt(name, true);
}

void TLogViewing::DeleteLog(const QPoint& windowPos) {
  const QString name = QFileInfo(LastLogFile).isFile() ? LastLogFile : m_programLogName;
  const QPoint pos = windowPos + QPoint(250, 50);
  if (!QFileInfo(name).isFile()) {
    m_host.Error(pos, Tr("No log available!"));
    return;
  }
  if (!m_host.Confirm(pos, Tr("Delete log file \"%1\"?").arg(QFileInfo(name).fileName()))) return;
  // A run that appends to the log holds its lock: its lines are not lost.
  if (!CanOpenUnshared(name) || !QFile::remove(name)) {
    m_host.Error(pos, Tr("Cannot delete \"%1\"").arg(name));
    return;
  }
  // After the default log itself was deleted this check fails, which leaves no log in use.
  LastLogFile = QFileInfo(m_programLogName).isFile() ? m_programLogName : QString();
}
