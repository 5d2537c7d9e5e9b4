/*
 * Lists and deletes backups in an FTP directory over one session. Open must succeed first, as it
 * sets the root from which relative names are cut. Source hands List to the scan, whose resulting
 * list then goes to DeleteFiles or DeleteRootDirs. These leave the walk over the entries to
 * m_steps and supply the server calls. Names that List refuses wait in m_refused until
 * WriteRefused reports them.
 */
#include "tools/ftp_cleanup.h"

#include "engine/net/ftp_paths.h"
#include "foundation/count_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "platform/file_attributes.h"
#include "task/ftp_params.h"

namespace {

const QString kGroup = QStringLiteral("C");

// The size test keeps the root "/" from becoming an empty path; "/a/" gives "/a".
QString WithoutDelimiter(const QString& folder) {
  return folder.size() > 1 && folder.endsWith(u'/') ? folder.chopped(1) : folder;
}

}  // namespace

TFtpCleanup::TFtpCleanup(const TCleanupTask& task, IRunUi& ui, TTaskLog& log,
                         TCleanupCounters& counters)
    : m_task(task),
      m_ui(ui),
      m_log(log),
      m_counters(counters),
      m_session(task.FtpPar),
      m_steps(ui, log, counters) {}

bool TFtpCleanup::Open() {
  if (!m_session.Open()) return false;
  // The closing delimiter lets Rel cut by length and keeps "/backup2" from matching the root
  // "/backup".
  m_root = AddFtpPathDelimiter(m_session.Client().CurrentDir());
  return true;
}

TCleanupSource TFtpCleanup::Source() {
  // The callback holds this object's pointer, so the source must not be used after the object is
  // gone.
  return {[this](const QString& folder, QList<TFolderItem>& items) { return List(folder, items); },
          true};
}

bool TFtpCleanup::List(const QString& folder, QList<TFolderItem>& items) {
  items.clear();
  TExtFtp& ftp = m_session.Client();
  if (!ftp.ChangeToDir(WithoutDelimiter(folder))) return false;
  TFileList files;
  TDirectoryList folders;
  // Both listings are fetched before the first entry is appended, so a false return leaves items
  // empty rather than half filled.
  if (!ftp.GetFileList(&files) || !ftp.GetDirList(&folders)) return false;
  const auto take = [&](const TFtpItemList& list, std::uint32_t attr) {
    for (qsizetype i = 0; i < list.Count(); ++i) {
      const QString& name = list.Name(i);
      // A refused name is left out of items, so the scan never gets it, and the rest of the folder
      // is still listed.
      if (!IsPlainListedName(name)) {
        m_refused << SafeFormat(Tr("Name leaves the destination folder: \"%s\""),
                                Rel(folder) + name);
        continue;
      }
      items.append({name, attr, ListedUnixTime(*list.Info(i)), list.Info(i)->FSize});
    }
  };
  take(files, kFileAttributeNormal);
  take(folders, kFileAttributeDirectory);
  return true;
}

void TFtpCleanup::WriteRefused() {
  for (const QString& line : m_refused) {
    ++m_counters.Errors;
    m_log.WriteErrorToLog(1, kGroup, line, FtpUrl(m_task.FtpPar));
  }
  // Emptied so that a second call neither logs nor counts the same names again.
  m_refused.clear();
}

QString TFtpCleanup::Rel(const QString& path) const {
  // With the root "/b/", "/b/x/a" gives "x/a"; a path outside the root comes back whole.
  return path.startsWith(m_root) ? path.mid(m_root.size()) : path;
}

void TFtpCleanup::DeleteFiles(const TFileTransferList& list) {
  TExtFtp& ftp = m_session.Client();
  m_log.WriteToLog(3,
                   QStringLiteral("   => ") + SafeFormat(Tr("FTP root directory: \"%s\""), m_root));
  m_steps.ForEachFile(list, [&](const TFileTransferInfo& e) {
    const QString rel = Rel(e.FSource);
    // The verbose mode without further bits names the file alone.
    const QString shown = m_task.LogMode == 3 ? rel.section(u'/', -1) : rel;
    m_ui.UpdatePrompt(TSourceSelection::ssFile, QString(), rel + u' ' + Tr("is being deleted"), 0);
    // A failure is logged and counted, and does not itself end the walk.
    if (!ftp.DeleteFile(e.FSource, true)) {
      ++m_counters.Errors;
      m_log.WriteErrorToLog(1, kGroup, SafeFormat(Tr("Error deleting file: \"%s\""), shown),
                            ftp.IndyError());
    } else {
      ++m_counters.Files;
      m_log.WriteToLog(
          2, QStringLiteral("      ") + SafeFormat(Tr("File was deleted: \"%s\""), shown));
    }
  });
  // Directories come after the files, because the deletions above may have emptied some.
  if (m_ui.Stopped() || !m_task.EmptyDirs) return;
  m_log.WriteToLog(2, QStringLiteral("   => ") + Tr("Delete empty directories"));
  int dirs = 0;
  ftp.DeleteEmptyDirs(WithoutDelimiter(m_root), m_task.EmptyRoot, dirs,
                      [this] { return m_ui.Stopped(); });
  m_log.WriteToLog(3, QStringLiteral("      ") +
                          FormatCount(Tr("No directory deleted"), Tr("1 directory deleted"),
                                      Tr("%u directories deleted"), true, dirs));
}

void TFtpCleanup::DeleteRootDirs(const TFileTransferList& list) {
  TExtFtp& ftp = m_session.Client();
  m_steps.ForEachRootDir(
      list, [this](const QString& path) { return Rel(path); },
      [this, &ftp](const QString& folder) {
        TTreeDeletion done;
        done.Ok = ftp.DeleteTree(folder, m_task.EmptyRoot, done.Files);
        done.DoneText = Tr("Directory was deleted: \"%s\"");
        // The detail is read right after the failure, before another command uses the same client.
        if (!done.Ok) done.ErrorDetail = ftp.IndyError();
        return done;
      });
}
