/*
 * Fills a transfer list with what a zip restore would extract, from one archive (ScanZipArchive)
 * or from archives spread over a folder tree (ScanZipFolders). Both open archives through
 * ReadArchive, which settles the password, and pass the directory entries to AddMember, which
 * filters them, counts the outcome and adds the list lines. The password and key mode stay in the
 * object and serve later archives, while the set of member names starts empty for each one.
 * SelectNewestVersions works on a finished list and leaves one file selected per destination
 * within a folder's group.
 */
#include "tools/zip_scan.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include "engine/backup_file_info.h"
#include "engine/zip_format.h"
#include "engine/zip_read.h"
#include "foundation/file_error.h"
#include "foundation/file_time.h"
#include "foundation/handle_stream.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/program_state.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

const QString kGroup = QStringLiteral("R");

// Gives 0 when the time cannot be read, so the list line is still made.
qint64 FileTimeOf(IFileSystem& disk, const QString& path) {
  TFileTime ft = 0;
  return ExtGetFileWriteTime(disk, path, ft) ? FileTimeToUnixTime(ft) : 0;
}

}  // namespace

TZipScan::TZipScan(IFileSystem& disk, const TRestoreTask& task, const TAgeSelection& age,
                   TFileTransferList& list, TScanCounters& counters, TTaskLog& log,
                   std::function<bool()> stopped, std::function<void()> tick)
    : m_disk(disk),
      m_task(task),
      m_age(age),
      m_list(list),
      m_counters(counters),
      m_destTimes(disk),
      m_log(log),
      m_stopped(std::move(stopped)),
      m_tick(std::move(tick)) {
  SetupNameFilter(task, m_nameFilter);
}

TZipScan::~TZipScan() = default;

// Remembers the last conversion, which saves work when neighbouring members carry the same time.
// The flag keeps the first call from returning a result that was never computed.
qint64 TZipScan::UnixTimeOf(std::uint32_t dosTime) {
  if (!m_lastTimeKnown || dosTime != m_lastDosTime) {
    m_lastUnixTime = DosTimeToUnixTime(static_cast<std::int32_t>(dosTime));
    m_lastDosTime = dosTime;
    m_lastTimeKnown = true;
  }
  return m_lastUnixTime;
}

// Hands over the archive that ScanZipArchive kept, so it need not be opened again. Afterwards
// m_archive is null until another such scan.
std::unique_ptr<TZipRead> TZipScan::TakeArchive() { return std::move(m_archive); }

// Replaces m_password only when the answer is paGo. A paStop is also remembered in
// m_passwordStopped. Callers must make sure that m_ask is set, as ReadArchive does with mayAsk.
bool TZipScan::AskPassword(const QString& prompt) {
  QString password;
  const TPwdAnswer answer = m_ask(prompt, password);
  if (answer == TPwdAnswer::paStop) m_passwordStopped = true;
  if (answer != TPwdAnswer::paGo) return false;
  m_password = password;
  return true;
}

std::unique_ptr<TZipRead> TZipScan::ReadArchive(const QString& path, QString& error) {
  if (m_password.isEmpty()) m_password = m_task.DefPwd;
  const QString name = QFileInfo(path).fileName();
  // A password fixed in the task rules out questions: if it is wrong, the archive fails with an
  // error.
  const bool mayAsk = m_ask && m_task.DefPwd.isEmpty();
  int keyMode = 0;
  bool namesSealed = false;
  try {
    // A stream error here only leaves namesSealed false; the archive is still opened below.
    namesSealed = IsZipEncrypted(m_disk, path, keyMode);
  } catch (const EExtFileStreamError&) {
  }
  if (namesSealed) m_keyMode = keyMode;
  if (namesSealed && m_password.isEmpty() && mayAsk &&
      !AskPassword(SafeFormat(
          Tr("The zip archive \"%s\" \nhas encrypted filenames and\nrequires a password to "
             "read the directory!"),
          name))) {
    error = SafeFormat(Tr("Error reading from \"%s\""), path) + QStringLiteral(" (") +
            Tr("No password given") + u')';
    return nullptr;
  }
  // Goes round again only after a new password was entered. Success returns the archive, and other
  // zip errors, or a declined question, set the error text and return null.
  for (;;) {
    try {
      auto zip = std::make_unique<TZipRead>(path, m_password.toUtf8(), m_keyMode,
                                            RestoreBufferSize(), m_disk);
      zip->ReadDirectory();
      return zip;
    } catch (const EZipError& e) {
      // Names that do not open with the password given: asked again unless it is fixed.
      if ((e.ZipError() & kFeKindMask) == kFeDecryption && mayAsk) {
        // Emptied before asking, so that after a declined question no wrong password is left for
        // the next archive.
        m_password.clear();
        if (AskPassword(SafeFormat(
                Tr("The password entered for\n%s\nis invalid! Please try again!"), name)))
          continue;
      }
      error =
          e.Message() +
          (e.SysErrorMsg().isEmpty() ? QString() : QStringLiteral(" (") + e.SysErrorMsg() + u')');
    }
    return nullptr;
  }
}

// Returns true only when a file line was added to the list. With flat set, the archive stands for
// a single folder: folder entries and members with a slash in their name are passed over, and no
// folder lines are made here.
bool TZipScan::AddMember(const TZipRead& zip, int index, const QString& destPrefix, bool flat,
                         QString& lastFolder) {
  const TZip::TEntry& e = zip.Directory()[size_t(index)];
  if (e.Header.IsDir()) {
    if (!flat) AddFolderEntry(zip, index, destPrefix, lastFolder);
    return false;
  }
  const qsizetype slash = e.Name.lastIndexOf(u'/');
  const QStringView folder = slash < 0 ? QStringView() : QStringView(e.Name).left(slash);
  if (flat && !folder.isEmpty()) return false;
  // Checked ahead of the name and age filters, so an unsafe name is counted and logged even if the
  // filters would have left it out.
  if (!IsSafeZipEntryName(e.Name)) {
    ++m_counters.Refused;
    m_log.WriteErrorToLog(1, kGroup,
                          SafeFormat(Tr("Name leaves the destination folder: \"%s\""), e.Name),
                          zip.ZipName());
    return false;
  }
  // Bit 0 of the general purpose flag marks an encrypted member; of these, only AES ones are
  // accepted.
  const bool encrypted = (e.Header.GpFlag & 1) != 0;
  if (encrypted && e.Header.CompMethod != kZipMethodAes) {
    ++m_counters.Refused;
    m_log.WriteErrorToLog(1, kGroup, SafeFormat(Tr("Encryption of \"%s\" not supported"), e.Name),
                          zip.ZipName());
    return false;
  }
  // For "a/b/x.txt" the slash is at 3, which gives folder "a/b" and file "x.txt". Without a slash
  // the position is -1, and mid(0) returns the whole name.
  const QString fileName = e.Name.mid(slash + 1);
  if (!m_nameFilter.MatchesFilter(fileName)) return false;
  const qint64 t = UnixTimeOf(e.Header.TimeStamp);
  if (!MatchesAgeFilter(m_age, t)) return false;
  // Counted before the checks for duplicates and for the destination, so Matched includes members
  // that are then refused or skipped.
  ++m_counters.Matched;
  // Two members of one name (an archive of another program, or a name that is not
  // UTF-8 stored as the same bytes as a code-page name) would land on one file: the
  // first is restored, the other refused, so that none replaces another unseen.
  const qsizetype listed = m_memberNames.size();
  // Recorded before the overwrite rule is asked, so a second member of the same name is refused
  // even when the first was skipped.
  m_memberNames.insert(e.Name);
  if (m_memberNames.size() == listed) {
    ++m_counters.Refused;
    m_log.WriteErrorToLog(1, kGroup,
                          SafeFormat(Tr("Two members restore to the same file: \"%s\""), e.Name),
                          zip.ZipName());
    return false;
  }
  const QString target = destPrefix + e.Name;
  if (!m_destTimes.Allows(m_task.Overwrite, t, target, m_task.DeltaTime, m_task.DstIgnore)) {
    ++m_counters.Skipped;
    return false;
  }
  if (!flat && folder.compare(lastFolder, Qt::CaseInsensitive) != 0) {
    // A folder line is added when the folder changes: "a/x", "a/y", "b/z" list as a, x, y, b, z. A
    // folder entry seen earlier that got no file directly after it stays ftEmpty.
    lastFolder = folder.toString();
    m_list.AddAndSelectItem(QStringLiteral("./") + lastFolder, TFileType::ftDir, QString(),
                            destPrefix + lastFolder, 0, 0);
    m_folderEntryLine = -1;
  } else if (!flat && m_folderEntryLine >= 0) {
    // The folder's own entry came just before: it holds files after all.
    m_list.SetFileType(m_folderEntryLine, TFileType::ftDir);
    m_folderEntryLine = -1;
  }
  ++m_counters.Selected;
  m_list.AddItem(fileName, TFileType::ftZipFile, e.Name, target, t, e.Header.Attr, index,
                 e.Header.USize, e.Header.CSize, e.Header.CompMethod != 0, false, encrypted, true);
  return true;
}

void TZipScan::AddFolderEntry(const TZipRead& zip, int index, const QString& destPrefix,
                              QString& lastFolder) {
  const TZip::TEntry& e = zip.Directory()[size_t(index)];
  QString folder = e.Name;
  while (folder.endsWith(u'/')) folder.chop(1);
  // An unsafe name is refused where a member inside it would be.
  if (folder.isEmpty() || !IsSafeZipEntryName(folder)) return;
  lastFolder = folder;
  // The Unix mode goes into the upper 16 bits and the zip attributes into the lower: mode 0x41ED
  // with attribute 0x10 gives 0x41ED0010. The shift is done unsigned to keep clear of the sign
  // bit.
  const std::int32_t attr =
      static_cast<std::int32_t>((std::uint32_t(e.Header.UnixMode) << 16) | e.Header.Attr);
  // Listed as empty at first; AddMember turns the line into ftDir when the next file listed lies
  // in this folder.
  m_folderEntryLine =
      m_list.AddItem(QStringLiteral("./") + folder, TFileType::ftEmpty, e.Name, destPrefix + folder,
                     UnixTimeOf(e.Header.TimeStamp), attr, index, 0, 0, false, false, false, true);
  m_list.MarkFromZip(m_folderEntryLine);
}

void TZipScan::ScanZipArchive(const QString& folder, const QString& name, const QString& dest) {
  if (Stopped()) return;
  const QString path = AddPathDelimiter(folder) + name;
  // The root and archive lines are added before the archive is opened, so they are in the list
  // even when opening fails.
  m_list.AddItem(name, TFileType::ftRoot, folder, dest, 0, 0);
  m_list.AddItem(QStringLiteral("./"), TFileType::ftZipName, path, dest, FileTimeOf(m_disk, path),
                 static_cast<qint32>(ExtFileGetAttr(m_disk, path, false)));
  QString error;
  std::unique_ptr<TZipRead> zip = ReadArchive(path, error);
  if (!zip) {
    ++m_counters.Refused;
    m_log.WriteErrorToLog(1, kGroup, error);
    return;
  }
  QString lastFolder = QStringLiteral("/");  // no member has listed its folder yet
  const QString destPrefix = AddPathDelimiter(dest);
  m_memberNames.clear();
  m_folderEntryLine = -1;
  for (int i = 0; i < int(zip->Directory().size()) && !Stopped(); ++i)
    AddMember(*zip, i, destPrefix, false, lastFolder);
  // Kept for TakeArchive: the index stored with each list line refers to this archive's directory.
  m_archive = std::move(zip);
  if (m_tick) m_tick();
}

bool IsArchiveMask(const QString& name) { return name.contains(u'*') || name.contains(u'?'); }

// Each run of digits becomes one star, so that all numbered versions match: "set-12.zip" gives
// "set-*.zip" and "a1b2.zip" gives "a*b*.zip". A name without a digit at its end gets a star
// there, as "set.zip" gives "set*.zip".
QString ArchiveVersionMask(const QString& name) {
  if (IsArchiveMask(name)) return name;
  QString mask;
  for (const QChar c : RemoveExt(name)) {
    const bool digit = c >= u'0' && c <= u'9';
    if (!digit)
      mask += c;
    else if (!mask.endsWith(u'*'))
      mask += u'*';
  }
  return mask.endsWith(u'*') ? mask + QStringLiteral(".zip") : mask + QStringLiteral("*.zip");
}

// A plain name must be a file, not a folder; a mask needs at least one match that is neither
// folder nor link.
bool TZipScan::RootArchiveExists(const QString& backupBase, const QString& name) const {
  if (!IsArchiveMask(name)) {
    const QString path = AddPathDelimiter(backupBase) + name;
    return ExtFileExists(m_disk, path, true) && !ExtDirectoryExists(m_disk, path, true);
  }
  QList<TFolderItem> items;
  ListFolder(backupBase, items);
  return std::any_of(items.cbegin(), items.cend(), [&](const TFolderItem& item) {
    return !item.IsDir() && !item.IsLink() && MatchesFileMask(name, item.Name);
  });
}

void TZipScan::ScanZipFolders(const QString& backupBase, const QString& name, const QString& dest,
                              const QString& relPath) {
  if (Stopped()) return;
  const QString folder = AddPathDelimiter(backupBase) + relPath;
  const QString destFolder = relPath.isEmpty() ? dest : AddPathDelimiter(dest) + relPath;
  // Linked subfolders are not followed, which keeps the recursion from circling; the root itself
  // may be a link.
  if (!relPath.isEmpty() && ExtIsReparsePoint(m_disk, folder)) return;
  // Until something has been selected, each subfolder also gets a ftSubRoot line ahead of its
  // folder line.
  if (relPath.isEmpty())
    m_list.AddItem(ShortenPath(folder, 50), TFileType::ftRoot, folder, destFolder, 0, 0);
  else if (m_counters.Selected == 0)
    m_list.AddItem(ShortenPath(folder, 50), TFileType::ftSubRoot, folder, destFolder, 0, 0);
  const int folderLine = m_list.AddAndSelectItem(QStringLiteral("./") + relPath, TFileType::ftDir,
                                                 folder, destFolder, FileTimeOf(m_disk, folder), 0);
  if (m_folderHook) m_folderHook(Tr("Directory") + QStringLiteral(": ") + ShortenPath(folder, 75));
  QList<TFolderItem> items;
  ListFolder(folder, items);
  QStringList subfolders;
  const QString mask = ArchiveVersionMask(QFileInfo(name).fileName());
  for (const TFolderItem& item : items) {
    if (item.IsDir()) {
      if (!item.IsLink()) subfolders << item.Name;
      continue;
    }
    if (item.IsLink() || !MatchesFileMask(mask, item.Name)) continue;
    const QString path = AddPathDelimiter(folder) + item.Name;
    const int line = m_list.AddItem(path, TFileType::ftZipName, path, destFolder, item.Time,
                                    static_cast<qint32>(item.Attr));
    QString error;
    const std::unique_ptr<TZipRead> zip = ReadArchive(path, error);
    if (!zip) {
      m_list.SetError(line, error);
      ++m_counters.Refused;
      m_log.WriteErrorToLog(1, kGroup, error);
      // Ends the scan of this folder, including its subfolders; the caller goes on with the
      // sibling folders.
      return;
    }
    QString none;
    bool any = false;
    const QString destPrefix = AddPathDelimiter(destFolder);
    // Versions of one archive normally hold the same names, so duplicates count only within a
    // single archive; choosing between versions is left to SelectNewestVersions.
    m_memberNames.clear();
    // AddMember stands to the left of || so that it runs for every member, even once any is true.
    for (int i = 0; i < int(zip->Directory().size()) && !Stopped(); ++i)
      any = AddMember(*zip, i, destPrefix, true, none) || any;
    if (!any) m_list.SetFileType(line, TFileType::ftEmpty);
  }
  const int last = m_list.Count() - 1;
  if (folderLine == last ||
      (m_list.GetFileType(last) == TFileType::ftEmpty && folderLine == last - 1))
    m_list.SetFileType(folderLine, TFileType::ftEmpty);
  if (m_tick) m_tick();
  for (const QString& sub : subfolders)
    ScanZipFolders(backupBase, name, dest, relPath.isEmpty() ? sub : relPath + u'/' + sub);
}

// Handles the list in groups, each reaching up to the next ftDir line. All files of a group are
// deselected, then the newest per destination is selected again: of times 100, 300 and 200 for one
// FDest, the second stays. On equal times the earlier line wins, because only a greater time
// replaces it.
void SelectNewestVersions(TFileTransferList& list) {
  int start = 0;
  while (start < list.Count()) {
    int end = start + 1;
    while (end < list.Count() && list.GetFileType(end) != TFileType::ftDir) ++end;
    QHash<QString, int> newest;
    for (int i = start; i < end; ++i) {
      if (!IsFileEntry(list.GetFileType(i))) continue;
      list.SetSelected(i, false);
      const QString key = list.GetFileTransferInfo(i).FDest;
      const auto it = newest.constFind(key);
      if (it == newest.constEnd() ||
          list.GetFileTransferInfo(i).FTimeStamp > list.GetFileTransferInfo(*it).FTimeStamp)
        newest.insert(key, i);
    }
    for (const int i : newest) list.SetSelected(i, true);
    start = end;
  }
}
