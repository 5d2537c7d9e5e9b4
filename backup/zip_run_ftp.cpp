// One file of TZipRun (backup/zip_run.h): the zip archives of a run whose destination
// is an FTP server. They are built in a private folder of this run (two runs never
// share an archive file), in the temporary folder the user chose, else under the
// cache folder, since the runtime folder is a small memory file system. A complete
// archive is uploaded by the FTP destination; one that could not go up is kept
// there (or where the user saves it) and named in the log and the mail.
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "backup/copies_in_flight.h"
#include "backup/ftp_destination.h"
#include "backup/zip_run.h"
#include "backup/zip_upload_plan.h"
#include "engine/split_zip.h"
#include "engine/zip_write.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "platform/private_folder.h"

namespace {

const QString kGroup = QStringLiteral("B");
const QString kLocalName = QStringLiteral("KvTemp.zip");

bool ChoseTempFolder(const TProgramState& state) {
  return !state.TempFolder.isEmpty() && state.TempFolder != state.DefaultTempFolder;
}

// A name in folder that no file holds yet: name, else name with "-2", "-3", ...
// before its extension.
QString FreeNameIn(const QString& folder, const QString& name) {
  QString path = JoinPath(folder, name);
  for (int n = 2; QFileInfo::exists(path); ++n)
    path = JoinPath(folder, InsertSuffix(name, u'-' + QString::number(n)));
  return path;
}

}  // namespace

bool TZipRun::BuildLocally(TArchive& a) {
  const TProgramState& state = m_run.State();
  if (m_localFolder.isEmpty()) {
    QString base = state.TempFolder;
    if (!ChoseTempFolder(state)) {
      const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
      base = JoinPath(cache, QStringLiteral("korvane"));
      if (cache.isEmpty() || !MakePrivateFolder(base)) base = state.TempFolder;
    }
    QTemporaryDir folder(JoinPath(base, QStringLiteral("ftp-zip-XXXXXX")));
    if (!folder.isValid()) {
      m_run.Log().WriteErrorToLog(1, kGroup,
                                  SafeFormat(Tr("Could not create directory: \"%s\""), base),
                                  folder.errorString());
      ++m_run.Counters().Errors;
      return false;
    }
    folder.setAutoRemove(false);
    m_localFolder = folder.path();
  }
  TFtpDestination& ftp = *m_run.FtpDestination();
  a.remoteName = GetLastDirName(a.finalName);
  a.remoteDir = m_run.Task().DestMode >= 6 ? ftp.CurrentFolder() : ftp.BaseFolder();
  a.tempName = JoinPath(m_localFolder, kLocalName);
  return true;
}

QString TZipRun::UploadToFtp(TArchive& a) {
  const TBackupTask& t = m_run.Task();
  TTaskLog& log = m_run.Log();
  m_run.Ui().UpdatePrompt(TSourceSelection::ssTempZip, QString(), QString(), 0);
  std::int64_t size = 0;
  int count = 0;
  const std::uint32_t code =
      m_run.FtpDestination()->UploadZipSegments(a.tempName, a.remoteDir, size, count, a.remoteName);
  if (code == 0) {
    log.WriteToLog(2,
                   QStringLiteral("   => ") +
                       SafeFormat(Tr("Zip archive \"%s\" was copied to FTP server"), a.remoteName) +
                       (t.Verify ? Tr(" and verified") : QString()) + ZipSizeText(count, size));
    DeleteSplitZip(m_run.Disk(), m_localFolder, a.tempName);
    return QString();
  }
  QString failure;
  if (code == TFtpDestination::kZipNotReconnected) {
    failure = Tr("Connection to FTP server failed");
    log.WriteErrorToLog(1, kGroup, Tr("FTP connection lost!"));
    m_run.Ui().SetPrompt(failure);
    m_run.AddToMail(QStringLiteral("  *** ") + failure);
    log.WriteToLog(QStringLiteral("  *** ") + failure);
  } else {
    failure = Tr("Error writing to FTP server: ") + a.remoteName;
    m_run.AddToMail(QStringLiteral("  *** ") + FileErrorMessage(code, a.remoteName, QString()));
    log.WriteToLog(log.CurrentLogMode(),
                   QStringLiteral("  *** ") + failure + ZipSizeText(count, size));
  }
  KeepLocalArchive(a, count);
  return failure;
}

void TZipRun::KeepLocalArchive(const TArchive& a, int count) {
  const TProgramState& state = m_run.State();
  QString folder = m_localFolder;
  // The run's archive may be saved where the user wants it.
  if (&a == m_runArchive.get() && m_run.Prompts() && m_run.Ui().CanAsk() &&
      m_run.Ui().ConfirmMsg(
          Tr("Error copying zip archive to FTP server!\r\nSave temporary zip archive?"))) {
    QString chosen = state.TempFolder;
    if (m_run.Ui().QueryFolder(Tr("Copy temporary zip archive file to"), chosen)) folder = chosen;
  }
  const QString target = FreeNameIn(folder, a.remoteName);
  std::uint32_t code = RenameSplitZip(m_run.Disk(), m_localFolder, a.tempName, target, 0);
  if (code != 0) {
    code = CopySplitZip(m_run.Disk(), a.tempName, target);
    if (code == 0) DeleteSplitZip(m_run.Disk(), m_localFolder, a.tempName);
  }
  if (code != 0) {
    m_run.Log().WriteErrorToLog(
        1, kGroup,
        SafeFormat(Tr("Error renaming %s: \"%s\" to \"%s\""), Tr("File"), a.tempName, target),
        static_cast<int>(code));
    return;
  }
  QString line =
      QStringLiteral("  *** ") + SafeFormat(Tr("Temporary zip archive saved as \"%s\""), target);
  if (count >= 2) line += QStringLiteral(" (") + QString::number(count) + QStringLiteral(" S)");
  m_run.Log().WriteToLog(line);
  m_run.AddToMail(line);
}

void TZipRun::DropLocalFolder() {
  // rmdir only takes it when no kept archive is inside.
  if (!m_localFolder.isEmpty()) QDir().rmdir(m_localFolder);
  m_localFolder.clear();
}
