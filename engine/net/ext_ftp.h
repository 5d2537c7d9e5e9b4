#pragma once
// TExtFtp: the suite's FTP and FTPS client. It connects with a number of attempts,
// checks the server certificate, negotiates the name encoding, maps local names to
// the names stored on the server, repairs a broken connection by reconnecting
// (a bounded number of times per operation), navigates and creates remote folders,
// deletes trees, transfers whole streams with file error codes as results, keeps a
// listing of the current folder, and writes its own session log.
//
// Certificates: every server certificate is checked against the system's CA store
// and the host name. VerifyPeerMode 2 accepts a certificate whose fingerprint equals
// PeerFingerprint instead; mode 1 asks OnConfirmCert when DoConnect is to verify;
// otherwise (and when nobody can be asked) only a verified certificate is accepted.
// The decision falls before the login, so no credentials reach a refused server,
// and a connection that asks for TLS fails when the server cannot set it up.
//
// Operations report failure as false, -1 or a file error code and leave the reason
// in IndyError; nothing throws. One thread uses the client at a time: the owner for
// everything except Flush, Fill and CopyFile, which a copy thread may call while the
// owner waits. AbortTransfer may be called from any thread.
//
// The listing cache, name mapping and lookups are in a file of their own
// (ext_ftp_listing.cpp), because they are long and apart from the transfers, while
// they keep the state of the one connection.
#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/net/ftp_list.h"
#include "engine/net/ftp_log.h"
#include "engine/net/ftp_session.h"
#include "engine/net/ftp_settings.h"
#include "engine/net/tls_channel.h"
#include "foundation/file_error.h"
#include "foundation/file_time.h"
#include "platform/file_system.h"

// The server certificate of an FTPS connection, as shown to the user.
struct TCerticateInfo {
  std::int32_t Version = 0;
  std::uint32_t SerialNumber = 0;  // 0 when the serial number is longer than 32 bits
  QString Server;
  QString Issuer;
  QString Fingerprint;       // SHA-256
  TDateTime ValidUntil = 0;  // local
  QString SerialNumberHex;   // the whole serial number, hex pairs joined by ":"
  QString VerifyError;       // why the chain or host name check failed; empty when it passed
};

// Answers whether the user accepts the server certificate.
using TConfirmPeerCert = std::function<bool(const TCerticateInfo&)>;

// Seams of the client: the pause between attempts and the current time.
struct TFtpEnvironment {
  std::function<void(int ms)> sleep;
  std::function<QDateTime()> now;         // UTC
  IFileSystem* disk = &RealFileSystem();  // where uploaded files are looked at
  static TFtpEnvironment System();
};

class TExtFtp final {
 public:
  // A client without client-certificate files.
  explicit TExtFtp(TFtpEnvironment env = TFtpEnvironment::System());
  // path + root, cert and key name the trusted root, the client certificate and its
  // key; each is optional (TLS works without them). pwd is the key file's password.
  TExtFtp(const QString& path, const QString& root, const QString& cert, const QString& key,
          const QByteArray& pwd, TFtpEnvironment env = TFtpEnvironment::System());
  ~TExtFtp();
  TExtFtp(const TExtFtp&) = delete;
  TExtFtp& operator=(const TExtFtp&) = delete;

  // Settings -------------------------------------------------------------------
  // Takes everything but the password and the proxy (see SetPassword, SetProxy).
  void SetParams(const TFtpParams& params);
  void SetPassword(const QString& password) { m_session.password = password; }
  void SetProxy(const TFtpProxyParams& proxy) { m_session.proxy = proxy; }
  void SetUsername(const QString& user) { m_session.username = user; }
  // The size of the pieces a transfer reads and writes; small pieces let a test see
  // a file arrive in many writes.
  void SetBufferSizeForTests(int bytes) { m_session.bufferSize = bytes; }
  const QString& Host() const { return m_session.host; }
  std::uint16_t Port() const { return m_session.port; }
  const QString& Username() const { return m_session.username; }

  // 1 explicit, 2 required, other values above 0 implicit TLS, each with protected
  // data connections; 0 or less: no TLS.
  void SetSecureTransfer(int mode);
  // TLS can be set up (OpenSSL works and the client-certificate files that exist can
  // be loaded); the client certificate itself is optional.
  bool CanUseTls();
  TFtpEncoding Encoding() const { return m_encoding; }
  void SetUseIPv6(bool on) {
    m_useIPv6 = on;
    m_session.ipVersion = on ? 6 : 4;
  }
  bool UseIPv6() const { return m_useIPv6; }
  void SetTempDir(const QString& dir);
  const QString& TempDir() const { return m_tmpDir; }
  void SetLogname(const QString& fileName) { m_log.SetFileName(fileName); }
  QString Logname() const { return m_log.FileName(); }
  void SetWriteLogFile(bool on) { m_log.SetEnabled(on); }
  // "ftp://host:port" ("ftps" when TLS is asked for; IPv6 hosts in brackets).
  QString ServerName() const;

  TTextChange CaseMode() const { return m_caseMode; }
  bool UseQuotes() const { return m_quotes; }
  const QString& ReplaceChars() const { return m_replaceChars; }
  bool UseOpts() const { return m_useOpts; }
  bool ForceUtf8() const { return m_forceUtf8; }
  bool UseExts() const { return m_useExts; }
  bool UseKeepAlive() const { return m_useKeepAlive; }
  int VerifyPeerMode() const { return m_verifyPeerMode; }
  const QString& PeerFingerprint() const { return m_peerFingerprint; }
  int TimeOffset() const { return m_timeOffset; }
  void SetOnConfirmCert(TConfirmPeerCert handler) { m_confirmCert = std::move(handler); }
  // Transfer progress: reading (download) or writing (upload), bytes so far.
  void SetOnWork(TFtpWork work);

  // State ----------------------------------------------------------------------
  const QString& Fingerprint() const { return m_fingerprint; }
  const TCerticateInfo& CertInfo() const { return m_certInfo; }
  const QString& CurrentDir() const { return m_currentDir; }
  const QString& ChangeDirResponse() const { return m_changeDirResponse; }
  bool ValidDirectoryListing() const { return m_validListing; }
  void InvalidateListing() { m_validListing = false; }
  // The levels the last ForceDir went down by, which ForceDirUp climbs up again.
  int DirLevelCountForTests() const { return m_dCount; }
  int LastResponseCode() const { return m_ftp.LastReply().code; }
  // Code, blank and first line of the last reply, and the recorded error in
  // parentheses when that text does not hold it already.
  QString LastResponseString() const;
  // The server's feature lines, comma-separated.
  QString CapabilitiesString() const;
  // "Reported error: " + the first error recorded since the last call, or
  // "Last FTP response: " + LastResponseString; clears the record.
  QString IndyError();
  // The session, for tests and for the listing code of this class.
  TFtpSession& Session() { return m_ftp; }

  // Connection -----------------------------------------------------------------
  bool DoConnect(int nRepeat, bool verify);
  // Connects anew (with check: only when the connection is lost) and enters dir, which
  // is taken by value: callers pass CurrentDir(), which the new login changes. False
  // when the connection or the folder change fails; the client is then disconnected
  // and CurrentDir() stays dir, so that nothing goes on in another folder.
  bool ReConnect(QString dir, bool check, bool updateList);
  bool Connected() const;
  void Disconnect();
  void AbortTransfer();
  void ForceEncoding(TFtpEncoding value, bool useOpts);

  // Folders --------------------------------------------------------------------
  bool ReadCurrentDir(QString& dir);
  QString GetCurrentDir();
  // CWD to the mapped name; raises EFtpError on failure.
  void FtpChangeDir(const QString& dName);
  bool ChangeOneDirUp();
  bool ChangeToDir(const QString& dName);
  // 0 the folder existed, 1 created, -1 failed.
  int ChangeToNewDir(const QString& dName);
  bool ForceDir(const QString& dName);
  bool ForceDirUp();
  bool SetRemoteDir(const QString& dir);
  bool DeleteDir(const QString& dName);
  bool DeleteEmptyDirs(const QString& dName, bool delRoot, int& dCount,
                       const std::function<bool()>& wasCanceled);
  bool DeleteTree(const QString& dName, bool delRoot, int& fCount);
  int DirFiles(const QString& dName);

  // Files ----------------------------------------------------------------------
  bool DeleteFile(const QString& fName, bool initListing);
  // 0 not listed, 1 deleted, -1 failed.
  int DeleteExistingFile(const QString& fName);
  // 1 deleted, 2 not there, 0 error.
  int DeleteSubDirFile(const QString& aDir, const QString& fName);
  int DeleteMatchingFiles(const QString& mask);
  bool RenameFile(const QString& oldName, const QString& newName, bool initListing);
  bool SetTimeStamp(const QString& fName, TDateTime aTime, bool useGmt);
  bool SetTimeStampFromFile(const QString& sourceFile, const QString& fName, bool checkTime);
  // The time SetTimeStampFromFile gives a copy of sourceFile: its modification time,
  // with checkTime no later than a day from now.
  TDateTime UploadTime(const QString& sourceFile, bool checkTime) const;

  // Transfers (file error codes; 0 = success) ---------------------------------
  // Stores the whole of source under destFile (appends with append). A new file is
  // written under a temporary name first and renamed when complete.
  TFileErrorCode Flush(QIODevice& source, const QString& destFile, bool append);
  // Stores the whole of source under destFile itself, for callers whose destFile is a
  // temporary name of their own already; a failed upload deletes what was stored.
  TFileErrorCode Store(QIODevice& source, const QString& destFile);
  // Reads sourceFile into dest from dest's position; dest is rewound after success.
  // A retry starts over from that position, so dest holds the file once.
  TFileErrorCode Fill(const QString& sourceFile, QIODevice& dest);
  TFileErrorCode CopyFile(const QString& sourceFile, const QString& destFile);
  // Gives an upload stored under tempName its name finalName, which is free (a server
  // that does not rename onto an existing name gets finalName deleted first). With a
  // time, the upload gets it first, as SetTimeStamp with useGmt false, and keeps it
  // through the rename. The time and the rename go to the server together and their
  // replies are read after, so that putting a file in place costs one round trip.
  // 0 when the upload bears finalName; 283 when the connection went (after the
  // reconnections WithRetry allows), else 281, with the error recorded and tempName
  // left as it is. timeSet: the server took the time (false when none was given).
  // The recorded error is the rename's when it failed, else the time's.
  TFileErrorCode PlaceUpload(const QString& tempName, const QString& finalName,
                             std::optional<TDateTime> time, bool& timeSet);

  // Listings and names -----------------------------------------------------------
  TFileList& FileList() { return m_fileList; }
  bool GetFileList(TFileList* fileList);
  bool GetFileList() { return GetFileList(&m_fileList); }
  bool GetDirList(TDirectoryList* dirList);
  // The files of the folder dir (absolute) without entering it, for servers that list
  // a named folder in machine form (MLSD): the current folder and its listing stay as
  // they are. False when the server cannot or the connection breaks (nothing is
  // repaired or recorded as an error here), and when a file comes without a time,
  // which would have to be asked for in its own folder: the caller then lists the
  // folder from inside.
  bool GetFileListOf(const QString& dir, TFileList& fileList);
  QString ModifyName(const QString& fName) const;
  // The name fName is listed under (as GetFileList gives it back).
  QString ListedName(const QString& fName) const { return LocalFormOf(fName); }
  QString RetrieveName(const QString& fName) const;
  QString MakeQuotedPath(const QString& s) const;
  bool FtpFileExists(const QString& fName);
  bool FtpDirExists(const QString& dName);
  std::int64_t GetSize(const TFileList& fileList, const QString& fName) const;
  std::int64_t GetSize(const QString& fName) const { return GetSize(m_fileList, fName); }
  bool CheckSize(const QString& fName, std::int64_t aSize) const;
  TDateTime GetTimeStamp(const TFileList& fileList, const QString& fName, bool asGmt);
  TDateTime GetTimeStamp(const QString& fName, bool asGmt) {
    return GetTimeStamp(m_fileList, fName, asGmt);
  }
  TDateTime GetModTime(const QString& aFileName, bool asGmt);
  // 0 no time, 1 the server's copy is older, 2 the same within delta seconds, 3 newer.
  int CheckTimeStamp(const QString& fName, TDateTime tm, int delta, TDateTime& fdt, bool asGmt);
  // The same for a listing the caller keeps (fileList need not be the client's own).
  int CheckTimeStamp(const TFileList& fileList, const QString& fName, TDateTime tm, int delta,
                     TDateTime& fdt, bool asGmt);
  int CheckTimeStamp(const QString& fName, TDateTime tm, int delta, bool asGmt);
  TFileTime GetLocalFileTime(const TFileList& fileList, const QString& fName);
  TFileTime GetLocalFileTime(const QString& fName) { return GetLocalFileTime(m_fileList, fName); }

 private:
  void Init(const QString& root, const QString& cert, const QString& key, const QByteArray& pwd);
  void RecordError(const QString& text);
  bool AcceptCertificate(const TPeerCertificate& cert, bool verify);
  bool RetryAfter(bool newListing);
  // The folder a folder change's reply names ("250 \"/a/b\" is the current directory"),
  // as a local name; empty when it names none.
  QString ReplyFolder(const TFtpReply& reply) const;
  bool EnsureListing();
  QString LocalFormOf(const QString& name) const;
  // The server's name of the folder dName: mapped, with the start folder's own case.
  QString ServerFolderName(const QString& dName) const;
  void FillFileList(const std::vector<TFtpListEntry>& entries, TFileList& fileList) const;
  QList<TFtpListEntry> ListCurrent();
  // Changes into dName (stays when empty); on failure back to where it was.
  bool EnterFolder(const QString& dName);
  // Runs attempt; a broken connection (and with retryTimeout a time-out) is repaired
  // by reconnecting and the attempt repeated, a bounded number of times. After a
  // reconnection doneMeanwhile may tell that the attempt took effect already.
  template <class F>
  bool WithRetry(F attempt, bool newListing, bool retryTimeout,
                 const std::function<bool()>& doneMeanwhile = {});
  TFileErrorCode Transfer(const std::function<void()>& attempt, bool upload);
  // STOR under the name as the server keeps it; a failure deletes what arrived.
  TFileErrorCode StoreAs(QIODevice& source, const QString& serverName);
  // DELE without a result, on a live connection only.
  void DeleteQuietly(const QString& serverName);
  // The command that sets the time of serverName (MFMT, else MDTM with a time), and
  // whether code is a reply that accepts it.
  QString TimeStampLine(const QString& serverName, TDateTime aTime, bool useGmt) const;
  static bool TimeStampAccepted(const QString& line, int code);
  // Sends `first`, then RNFR temp and RNTO target (server names), all in one write, and
  // reads the replies; firstReplies gets those of `first`. A refused RNTO is tried
  // once more after DELE target. Raises EFtpError with the refusing reply, which is
  // then LastReply.
  void RenameTogether(const QString& temp, const QString& target, const QStringList& first,
                      std::vector<TFtpReply>& firstReplies);

  TFtpEnvironment m_env;
  TTlsContext m_tls;
  QString m_tlsError;
  QString m_rootFile, m_certFile, m_keyFile;
  TFtpSessionSettings m_session;
  TFtpLog m_log;
  TFtpSession m_ftp;
  TFileList m_fileList;
  std::vector<TFtpListEntry> m_listing;
  bool m_validListing = false;

  TTextChange m_caseMode = TTextChange::tcNone;
  bool m_quotes = false;
  bool m_useOpts = false;
  bool m_forceUtf8 = false;
  bool m_useIPv6 = false;
  bool m_useExts = false;
  bool m_useKeepAlive = false;
  int m_secureMode = 0;
  TFtpEncoding m_encoding = TFtpEncoding::fe8Bit;
  QString m_dir;
  QString m_currentDir;
  QString m_changeDirResponse;
  QString m_replaceChars;
  QString m_fingerprint;
  TCerticateInfo m_certInfo;
  QByteArray m_certPwd;
  TConfirmPeerCert m_confirmCert;
  QString m_peerFingerprint;
  QString m_tmpDir;
  QString m_idError;
  int m_verifyPeerMode = 0;
  int m_timeOffset = 0;
  int m_dCount = 0;
  bool m_certRejected = false;
};
