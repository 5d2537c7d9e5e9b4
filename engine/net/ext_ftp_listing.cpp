// The listing cache, name mapping and lookups of TExtFtp.
#include "engine/net/ext_ftp.h"
#include "engine/net/ftp_paths.h"
#include "foundation/date_format.h"
#include "foundation/translate.h"

namespace {
// Listing attempts on new connections before a listing is given up.
constexpr int kMaxListingReconnects = 3;
}  // namespace

QString TExtFtp::ModifyName(const QString& fName) const {
  return ModifyFtpName(fName, m_replaceChars, m_caseMode);
}

QString TExtFtp::RetrieveName(const QString& fName) const {
  return RetrieveFtpName(fName, m_replaceChars);
}

QString TExtFtp::MakeQuotedPath(const QString& s) const { return QuoteFtpPath(s, m_quotes); }

// Runs a name to the server's form and back, because the lists are keyed by RetrieveName of the
// server's name. RetrieveName does not undo the case change made by ModifyName, so the plain local
// name could miss its own entry.
QString TExtFtp::LocalFormOf(const QString& name) const { return RetrieveName(ModifyName(name)); }

// Serves the cached m_listing until m_validListing is cleared, so whatever changes the folder has
// to invalidate it first. With the limit of 3 it tries to list at most four times, with a
// reconnection before each repeat.
bool TExtFtp::EnsureListing() {
  if (m_validListing) return true;
  for (int reconnects = 0;; ++reconnects) {
    if (Connected()) {
      try {
        const auto entries = ListCurrent();
        // Assigned only once ListCurrent has returned; if it throws, the flag stays false and the
        // old entries are not taken for current ones.
        m_listing.assign(entries.begin(), entries.end());
        m_validListing = true;
        return true;
      } catch (const EFtpTimeout& e) {
        RecordError(e.Message());
      } catch (const EFtpConnectionError& e) {
        RecordError(e.Message());
      } catch (const EFtpError& e) {
        // Any other FTP error ends the search at once, while a time-out or a lost connection goes
        // on to the reconnection below.
        RecordError(e.Message());
        return false;
      }
    } else {
      RecordError(Tr("FTP connection lost!"));
    }
    // The count is tested first, so no reconnection is made that no listing would follow.
    if (reconnects >= kMaxListingReconnects || !RetryAfter(false)) return false;
  }
}

void TExtFtp::FillFileList(const std::vector<TFtpListEntry>& entries, TFileList& fileList) const {
  fileList.Clear();
  for (const TFtpListEntry& e : entries) {
    if (e.isDir) continue;
    // The key is the local name, while the info keeps the server's own name and the time in both
    // local and GMT form.
    fileList.Add(RetrieveName(e.name),
                 std::make_unique<TFtpFileInfo>(e.name, e.size, FtpLocalDateTime(e.modified),
                                                FtpGmtDateTime(e.modified)));
  }
}

bool TExtFtp::GetFileList(TFileList* fileList) {
  if (!fileList) return false;
  if (!EnsureListing()) return false;
  // Filled only after the listing succeeded, so a failure leaves the caller's list as it was.
  FillFileList(m_listing, *fileList);
  return true;
}

bool TExtFtp::GetFileListOf(const QString& dir, TFileList& fileList) {
  if (!Connected() || !m_ftp.CanUseMlsd()) return false;
  std::vector<TFtpListEntry> entries;
  try {
    const QByteArray listing = m_ftp.List(u"MLSD "_qs + MakeQuotedPath(ServerFolderName(dir)));
    entries = ParseFtpListing(
        listing, true, [this](const QByteArray& b) { return m_ftp.DecodeText(b); }, m_env.now());
  } catch (const EFtpError&) {
    return false;
  }
  // One file without a time rejects the whole folder, since GetTimeStamp would ask for it by its
  // bare name, which the server looks up in the current folder.
  for (const TFtpListEntry& e : entries)
    if (!e.isDir && FtpLocalDateTime(e.modified) < 1.0) return false;
  FillFileList(entries, fileList);
  return true;
}

bool TExtFtp::GetDirList(TDirectoryList* dirList) {
  if (!dirList) return false;
  if (!EnsureListing()) return false;
  dirList->Clear();
  for (const TFtpListEntry& e : m_listing) {
    if (!e.isDir) continue;
    dirList->Add(RetrieveName(e.name),
                 std::make_unique<TFtpFileInfo>(e.name, e.size, FtpLocalDateTime(e.modified),
                                                FtpGmtDateTime(e.modified)));
  }
  return true;
}

// Refills m_fileList from the cache on each call. False can also mean that the listing failed, so
// it does not prove that the file is absent.
bool TExtFtp::FtpFileExists(const QString& fName) {
  return GetFileList() && m_fileList.IndexOf(LocalFormOf(fName)) >= 0;
}

bool TExtFtp::FtpDirExists(const QString& dName) {
  TDirectoryList list;
  return GetDirList(&list) && list.IndexOf(LocalFormOf(dName)) >= 0;
}

// Gives 0 for an empty file and for a name that is not listed; callers cannot tell the two apart.
std::int64_t TExtFtp::GetSize(const TFileList& fileList, const QString& fName) const {
  const TFtpFileInfo* info = fileList.Find(LocalFormOf(fName));
  return info ? info->FSize : 0;
}

// True means the sizes differ. It looks in m_fileList as last filled and fetches no listing.
bool TExtFtp::CheckSize(const QString& fName, std::int64_t aSize) const {
  return GetSize(fName) != aSize;
}

TDateTime TExtFtp::GetTimeStamp(const TFileList& fileList, const QString& fName, bool asGmt) {
  const TFtpFileInfo* info = fileList.Find(LocalFormOf(fName));
  if (!info) return 0;
  const TDateTime listed = asGmt ? info->FModifiedDateGMT : info->FModifiedDate;
  // The listed time counts only when it comes from a server with MLSD and is a real date;
  // otherwise each call costs an MDTM round trip.
  if (m_ftp.Features().isEmpty() || !m_ftp.CanUseMlsd() || listed < 1.0)
    return GetModTime(MakeQuotedPath(ModifyName(fName)), asGmt);
  return listed;
}

// Expects a name already mapped and quoted for the server, and returns 0 when the command fails or
// its reply holds no readable time.
TDateTime TExtFtp::GetModTime(const QString& aFileName, bool asGmt) {
  TFtpReply reply;
  try {
    reply = m_ftp.Command(u"MDTM "_qs + aFileName);
  } catch (const EFtpError& e) {
    RecordError(e.Message());
    return 0;
  }
  if (reply.code != 213) return 0;
  const QString text = reply.Text().trimmed();
  QDateTime t = QDateTime::fromString(text.left(14), QStringLiteral("yyyyMMddHHmmss"));
  if (!t.isValid()) return 0;
  if (asGmt) return ToDateTime(t.date(), t.time());
  // Servers announcing MFMT or the zoned MDTM form are taken to answer in UTC; from others the
  // digits pass as local time. On a machine at UTC+1, 20240305143000 becomes 15:30 in the first
  // case and 14:30 in the second.
  bool utc = m_ftp.HasFeature(QStringLiteral("MFMT"));
  for (const QString& line : m_ftp.Features())
    if (line.startsWith(QStringLiteral("MDTM YYYYMMDDHHMMSS[+-TZ]"), Qt::CaseInsensitive))
      utc = true;
  if (utc) {
    // Only relabels the clock reading as UTC; the shift happens in toLocalTime.
    t.setTimeSpec(Qt::UTC);
    const QDateTime local = t.toLocalTime();
    return ToDateTime(local.date(), local.time());
  }
  return ToDateTime(t.date(), t.time());
}

int TExtFtp::CheckTimeStamp(const QString& fName, TDateTime tm, int delta, TDateTime& fdt,
                            bool asGmt) {
  return CheckTimeStamp(m_fileList, fName, tm, delta, fdt, asGmt);
}

int TExtFtp::CheckTimeStamp(const TFileList& fileList, const QString& fName, TDateTime tm,
                            int delta, TDateTime& fdt, bool asGmt) {
  fdt = GetTimeStamp(fileList, fName, asGmt);
  if (fdt <= 1.0) return 0;
  // TDateTime counts in days, so the seconds are divided by 86400. With delta 2 and tm 12:00:00,
  // server times from 11:59:58 to 12:00:02 give 2, and 11:59:57 gives 1.
  const double d = delta / 86400.0;
  // Compared in whole milliseconds, so that rounding of the day fraction cannot
  // tip an equal time over the limit.
  const auto ms = [](double v) { return static_cast<std::int64_t>(std::llround(v * 86400000.0)); };
  if (ms(fdt) < ms(tm - d)) return 1;
  if (ms(fdt) > ms(tm + d)) return 3;
  return 2;
}

int TExtFtp::CheckTimeStamp(const QString& fName, TDateTime tm, int delta, bool asGmt) {
  TDateTime fdt = 0;
  return CheckTimeStamp(fName, tm, delta, fdt, asGmt);
}

TFileTime TExtFtp::GetLocalFileTime(const TFileList& fileList, const QString& fName) {
  return DateTimeToFileTime(GetTimeStamp(fileList, fName, false));
}
