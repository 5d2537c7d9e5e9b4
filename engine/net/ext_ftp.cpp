/*
 * Runs a client's FTP or FTPS work on one control connection: login with certificate check, folder
 * changes, deletes, renames, time stamps and transfers. The wrapped client reports failures as
 * exceptions; the methods here turn them into results, keep the first error text in m_idError, and
 * reconnect where a broken connection may be worth another try. Three pieces of state tie the
 * methods together: m_dir, the login folder; m_currentDir, the folder a reconnection goes back to;
 * and m_validListing, which is cleared when the cached listing may no longer match the server.
 * Settings are handed to the client at login, so they belong before the connection is made.
 */
#include "engine/net/ext_ftp.h"

#include <QBuffer>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QThread>

#include "engine/file_stream.h"
#include "engine/net/ftp_paths.h"
#include "engine/net/ftp_reply_text.h"
#include "foundation/date_format.h"
#include "foundation/disk_times.h"
#include "foundation/file_info.h"
#include "foundation/file_mask.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

// Reconnections one operation may make before it gives up with its error.
constexpr int kMaxReconnects = 3;

// Results of the transfer methods: an error flag combined with a reason, while 0 means success.
constexpr TFileErrorCode kFtpReadError = kFeError | kFeFtpRead;        // 280
constexpr TFileErrorCode kFtpWriteError = kFeError | kFeFtpWrite;      // 281
constexpr TFileErrorCode kFtpConnectError = kFeError | kFeFtpConnect;  // 282
constexpr TFileErrorCode kFtpClosedError = kFeError | kFeFtpClosed;    // 283
constexpr TFileErrorCode kFtpDataError = kFeError | kFeFtpData;        // 284
constexpr TFileErrorCode kFtpTimeoutError = kFeError | kFeFtpTimeout;  // 285

// Brings fingerprints to one spelling before they are compared: "ab:cd 01" and "ABCD01" both
// become "ABCD01".
QString NormalizedFingerprint(const QString& fp) {
  QString s = fp;
  s.remove(u':').remove(u' ');
  return s.toUpper();
}

}  // namespace

TFtpEnvironment TFtpEnvironment::System() {
  return {[](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); },
          [] { return QDateTime::currentDateTimeUtc(); }};
}

// The client receives m_tls by address before any TLS setup has been done; CanUseTls later
// initializes that same object. The trace callback captures this, so it depends on the object
// staying where it is.
TExtFtp::TExtFtp(TFtpEnvironment env)
    : m_env(std::move(env)),
      m_ftp(&m_tls, [this](char d, const QString& l) { m_log.Trace(d, l); }) {
  Init({}, {}, {}, {});
}

TExtFtp::TExtFtp(const QString& path, const QString& root, const QString& cert, const QString& key,
                 const QByteArray& pwd, TFtpEnvironment env)
    : m_env(std::move(env)),
      m_ftp(&m_tls, [this](char d, const QString& l) { m_log.Trace(d, l); }) {
  // No separator is inserted, so path has to end with one: "certs/" and "root.pem" give
  // "certs/root.pem". An empty name stays empty instead of turning into the bare folder.
  auto full = [&](const QString& name) { return name.isEmpty() ? QString() : path + name; };
  Init(full(root), full(cert), full(key), pwd);
}

TExtFtp::~TExtFtp() { m_ftp.Disconnect(); }

void TExtFtp::Init(const QString& root, const QString& cert, const QString& key,
                   const QByteArray& pwd) {
  m_certPwd = pwd;
  m_rootFile = root;
  m_certFile = cert;
  m_keyFile = key;
  m_log.SetFileName(QStringLiteral("FtpLog.txt"));
  // A starting value only; AcceptCertificate replaces it with the expiry of the certificate the
  // server presents.
  m_certInfo.ValidUntil = CurrentLocalDateTime();
}

bool TExtFtp::CanUseTls() {
  // Made once, at the first need: a client that never asks for TLS loads no files.
  if (m_tls.IsValid()) return true;
  // A failure is not remembered as final: the next call tries the files again. DoConnect raises
  // the text left in m_tlsError as its own error.
  if (m_tls.Init(m_rootFile, m_certFile, m_keyFile, m_certPwd, m_tlsError)) return true;
  m_tlsError = QStringLiteral("TLS is not available: ") + m_tlsError;
  return false;
}

void TExtFtp::SetParams(const TFtpParams& p) {
  SetSecureTransfer(p.SecureMode);
  m_session.host = p.Host;
  m_session.port = static_cast<std::uint16_t>(p.Port);
  m_session.passive = p.Passive;
  m_forceUtf8 = p.ForceUtf8;
  m_useKeepAlive = p.KeepAlive != 0;
  SetUseIPv6(p.UseIPv6);
  m_useOpts = p.UseOpts;
  m_useExts = p.UseExts;
  m_session.useHost = p.UseHost;
  m_session.username = p.Username;
  m_verifyPeerMode = p.CertVerify;
  m_peerFingerprint = p.Fingerprint;
  SetWriteLogFile(p.WriteLog);
  m_caseMode = p.CaseMode;
  m_quotes = p.Quotes;
  m_replaceChars = p.InvalidChars;
  // Counted in minutes, as TimeStampLine multiplies it by 60 to get seconds. Zero switches the
  // shift off.
  m_timeOffset = p.UseTimeOffset ? p.TimeOffset : 0;
  m_session.connectTimeoutMs = p.ConnTimeout;
  m_session.readTimeoutMs = p.ResponseTimeOut;
}

// Maps the numeric mode: 0 or less is plain FTP, 1 explicit TLS, 2 required TLS, and 3 or more
// implicit TLS. Private data connections are switched together with TLS.
void TExtFtp::SetSecureTransfer(int mode) {
  m_secureMode = mode;
  if (mode > 0) {
    m_session.tls = mode == 1   ? TFtpTlsMode::Explicit
                    : mode == 2 ? TFtpTlsMode::Required
                                : TFtpTlsMode::Implicit;
    m_session.dataPrivate = true;
  } else {
    m_session.tls = TFtpTlsMode::None;
    m_session.dataPrivate = false;
  }
}

void TExtFtp::SetTempDir(const QString& dir) {
  m_tmpDir = dir.isEmpty() || dir.endsWith(u'/') ? dir : dir + u'/';
  // Moves the log into the folder only while its name has no slash: with "/tmp/" the name
  // "FtpLog.txt" becomes "/tmp/FtpLog.txt", and later calls leave it there. An empty folder keeps
  // the bare name, so a later call can still place it.
  if (!m_log.FileName().contains(u'/')) m_log.SetFileName(m_tmpDir + m_log.FileName());
}

void TExtFtp::SetOnWork(TFtpWork work) { m_ftp.SetWork(std::move(work)); }

QString TExtFtp::ServerName() const {
  const QString scheme = m_secureMode > 0 ? QStringLiteral("ftps") : QStringLiteral("ftp");
  const QString port = QString::number(m_session.port);
  return m_useIPv6 ? scheme + u"://["_qs + m_session.host + u"]:"_qs + port
                   : scheme + u"://"_qs + m_session.host + u':' + port;
}

// Errors --------------------------------------------------------------------------

void TExtFtp::RecordError(const QString& text) {
  // The first error wins until something clears m_idError, because later failures are often just
  // consequences of it. Code that wants its own text reported has to clear the field first.
  if (!m_idError.isEmpty()) return;
  QString s = text.trimmed();
  // The pair is replaced before the single characters; otherwise a normal line end would come out
  // as <CR><LF> instead of <EOL>.
  s.replace(u"\r\n"_qs, u"<EOL>"_qs).replace(u'\r', u"<CR>"_qs).replace(u'\n', u"<LF>"_qs);
  m_idError = s;
}

QString TExtFtp::LastResponseString() const {
  QString text = m_ftp.LastReply().code ? m_ftp.LastReply().CodeText() : QString();
  // The recorded error is added only when the reply does not contain it already, as it does when
  // the error was made from that same reply.
  if (!m_idError.isEmpty() && !text.contains(m_idError, Qt::CaseInsensitive))
    text += u" ("_qs + m_idError + u')';
  return text;
}

QString TExtFtp::CapabilitiesString() const { return m_ftp.Features().join(u','); }

QString TExtFtp::IndyError() {
  QString text = m_idError.isEmpty() ? Tr("Last FTP response: ") + LastResponseString()
                                     : Tr("Reported error: ") + m_idError;
  // Reading the error consumes it: a second call with no new failure in between reports the last
  // response instead.
  m_idError.clear();
  return text;
}

// Connection ----------------------------------------------------------------------

bool TExtFtp::AcceptCertificate(const TPeerCertificate& cert, bool verify) {
  // The details are stored before the verdict, so they are there for the m_confirmCert callback
  // and remain readable after a refusal.
  m_fingerprint = cert.fingerprint;
  m_certInfo.Server = ServerName();
  m_certInfo.Version = cert.version;
  bool ok = false;
  // The number has to fit 32 bits: "0A:1B" becomes 0x0A1B, which is 2587, while a value too large
  // for that yields 0. The complete serial number is kept in SerialNumberHex.
  m_certInfo.SerialNumber = QString(cert.serialNumber).remove(u':').toUInt(&ok, 16);
  if (!ok) m_certInfo.SerialNumber = 0;
  m_certInfo.Issuer = cert.issuer;
  m_certInfo.Fingerprint = cert.fingerprint;
  m_certInfo.ValidUntil = FtpLocalDateTime(cert.notAfter);
  m_certInfo.SerialNumberHex = cert.serialNumber;
  m_certInfo.VerifyError = cert.verified ? QString() : cert.verifyError;
  bool accepted;
  // Mode 2 goes by the pinned fingerprint alone, whatever cert.verified says, and refuses when no
  // pin is set. Mode 1 asks the callback, but only if the caller allowed it through verify and a
  // callback exists. Everything else follows cert.verified.
  if (m_verifyPeerMode == 2) {
    const QString pin = NormalizedFingerprint(m_peerFingerprint);
    accepted = !pin.isEmpty() && (pin == NormalizedFingerprint(cert.fingerprint) ||
                                  pin == NormalizedFingerprint(cert.md5Fingerprint));
  } else if (m_verifyPeerMode == 1 && verify && m_confirmCert) {
    accepted = m_confirmCert(m_certInfo);
  } else {
    accepted = cert.verified;
  }
  if (!accepted && !cert.verified) m_log.Error(u"Server certificate: "_qs + cert.verifyError);
  // Tells DoConnect that the failure it is about to see is a refusal, which another attempt would
  // not change.
  m_certRejected = !accepted;
  return accepted;
}

// Logs in, trying at least once even if nRepeat is 0 or negative, then settles encoding and data
// mode and reads the login folder. It leaves the client in that folder, so a caller that was
// elsewhere must change back, as ReConnect does.
bool TExtFtp::DoConnect(int nRepeat, bool verify) {
  m_idError.clear();
  m_log.Status(SafeFormat(Tr("Connection to FTP server: %s:%u"), m_session.host,
                          static_cast<unsigned>(m_session.port)));
  // Nothing learned in the previous session is carried over: the listing is dropped, and extended
  // data commands wait until the new server's features are known.
  m_validListing = false;
  m_session.keepAlive = false;
  m_session.useExtendedData = false;
  bool connected = false;
  m_certRejected = false;
  for (int attempt = 0; attempt < std::max(1, nRepeat) && !connected; ++attempt) {
    if (attempt > 0) {
      m_env.sleep(200);
      m_ftp.Disconnect();
    }
    try {
      // Throwing here sends a TLS setup failure down the same path as a failed connection,
      // including the remaining attempts.
      if (m_session.tls != TFtpTlsMode::None && !CanUseTls()) throw EFtpError(m_tlsError);
      m_ftp.Connect(m_session,
                    [&](const TPeerCertificate& c) { return AcceptCertificate(c, verify); });
      connected = true;
    } catch (const EFtpError& e) {
      if (m_certRejected) {
        m_ftp.Disconnect();
        // An earlier attempt may have recorded a network error, and RecordError would keep that
        // instead of the refusal.
        m_idError.clear();
        RecordError(Tr("Error verifying server certificate"));
        m_log.Error(Tr("Reported error: ") + m_idError);
        return false;
      }
      RecordError(e.Message());
    }
  }
  if (!connected) {
    m_ftp.Disconnect();
    m_log.Error(Tr("Reported error: ") + m_idError);
    return false;
  }
  m_encoding = m_ftp.Encoding();
  // A server that refuses the encoding commands is still usable, so the error is recorded and the
  // login goes on.
  try {
    if (m_forceUtf8)
      ForceEncoding(TFtpEncoding::feUtf8, m_useOpts);
    else if (m_useOpts && m_ftp.HasFeature(QStringLiteral("UTF8")))
      m_ftp.Command(QStringLiteral("OPTS UTF8 ON"));
  } catch (const EFtpError& e) {
    RecordError(e.Message());
  }
  // Extended data commands are used only if they are enabled and the server lists EPSV among its
  // features.
  if (m_useExts && m_ftp.HasFeature(QStringLiteral("EPSV"))) m_session.useExtendedData = true;
  m_ftp.SetExtendedData(m_session.useExtendedData);
  // m_dir stays the login folder for the whole session; ServerFolderName and ForceDir use it as
  // their anchor. Without it the login counts as failed.
  const bool ok = ReadCurrentDir(m_dir);
  if (ok) m_currentDir = m_dir;
  return ok;
}

// Takes dir by value because callers pass m_currentDir, which DoConnect overwrites with the login
// folder before dir is used. With check set, a live connection is accepted as it is, without any
// folder change.
bool TExtFtp::ReConnect(QString dir, bool check, bool updateList) {
  if (check && Connected()) return true;
  m_ftp.Disconnect();
  // Up to three logins. Passing false for verify means that a reconnection does not call the
  // certificate callback.
  if (!DoConnect(3, false)) return false;
  if (!ChangeToDir(dir)) {
    // The next attempt tries the same folder again, not the one of the login.
    m_currentDir = dir;
    m_ftp.Disconnect();
    return false;
  }
  if (updateList) EnsureListing();
  return true;
}

bool TExtFtp::Connected() const { return m_ftp.Connected(); }

void TExtFtp::Disconnect() { m_ftp.Disconnect(); }

void TExtFtp::AbortTransfer() { m_ftp.Abort(); }

// Sets the encoding on the client in any case, but tells the server only when connected and when
// useOpts allows it.
void TExtFtp::ForceEncoding(TFtpEncoding value, bool useOpts) {
  if (m_ftp.Connected()) {
    if (value == TFtpEncoding::feUtf8) {
      if (useOpts) {
        const TFtpReply reply = m_ftp.Command(QStringLiteral("OPTS UTF8 ON"));
        // Some servers do not know the usual command and answer with another code; they are
        // offered the older spelling instead, and its reply is not examined.
        if (reply.code != 200 && reply.code != 220)
          m_ftp.Command(QStringLiteral("OPTS UTF-8 NLST"));
      }
    } else if (useOpts) {
      m_ftp.Command(QStringLiteral("OPTS UTF8 OFF"));
    }
  }
  m_ftp.SetEncoding(value);
  m_encoding = value;
}

bool TExtFtp::RetryAfter(bool newListing) {
  // Callers record their error first, so that the log line names the reason for the reconnection.
  m_log.Error(Tr("Trying to reconnect") + u" - "_qs + m_idError);
  m_env.sleep(200);
  return ReConnect(m_currentDir, false, newListing);
}

// Runs attempt until it succeeds, is refused, or the reconnections run out: with kMaxReconnects at
// 3 that makes up to four runs. Connection errors are retried, timeouts only if retryTimeout is
// set, and other server errors end it at once. The attempt must therefore be repeatable, and it
// starts in m_currentDir on a fresh login.
template <class F>
bool TExtFtp::WithRetry(F attempt, bool newListing, bool retryTimeout,
                        const std::function<bool()>& doneMeanwhile) {
  for (int reconnects = 0;; ++reconnects) {
    try {
      attempt();
      return true;
    } catch (const EFtpTimeout& e) {
      RecordError(e.Message());
      if (!retryTimeout) return false;
    } catch (const EFtpConnectionError& e) {
      RecordError(e.Message());
    } catch (const EFtpError& e) {
      RecordError(e.Message());
      return false;
    }
    if (reconnects >= kMaxReconnects || !RetryAfter(newListing)) return false;
    // The command may have been carried out although its reply was lost. Repeating it would then
    // fail, so this question, asked on the new connection, can end the operation as a success.
    if (doneMeanwhile && doneMeanwhile()) return true;
  }
}

// Folders -------------------------------------------------------------------------

bool TExtFtp::ReadCurrentDir(QString& dir) {
  // A connection error earns one more try on the same client. There is no reconnection here,
  // because DoConnect itself calls this method.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) m_env.sleep(200);
    try {
      const TFtpReply reply = m_ftp.Expect(QStringLiteral("PWD"), {257});
      dir = RetrieveName(QuotedReplyPath(reply.lines.first().mid(4)));
      return true;
    } catch (const EFtpConnectionError& e) {
      RecordError(e.Message());
    } catch (const EFtpError& e) {
      RecordError(e.Message());
      return false;
    }
  }
  return false;
}

QString TExtFtp::GetCurrentDir() {
  QString dir;
  if (ReadCurrentDir(dir)) return dir;
  // Reconnects at most once, and that login returns to the m_currentDir known so far. An empty
  // string means the folder could not be found out.
  if (!RetryAfter(true)) return {};
  return ReadCurrentDir(dir) ? dir : QString();
}

QString TExtFtp::ServerFolderName(const QString& dName) const {
  QString name = ModifyName(dName);
  // Where the name starts with the login folder in another letter case, the server's own spelling
  // is put in: with m_dir "/Data", "/data/in" becomes "/Data/in".
  if (!m_dir.isEmpty() && name.startsWith(m_dir, Qt::CaseInsensitive))
    name = m_dir + name.mid(m_dir.size());
  return name;
}

// Throws unless the server accepts, and leaves m_currentDir alone; callers have to update it, or a
// reconnection would return to the old folder.
void TExtFtp::FtpChangeDir(const QString& dName) {
  m_validListing = false;
  m_ftp.Expect(u"CWD "_qs + MakeQuotedPath(ServerFolderName(dName)), {250, 200});
}

bool TExtFtp::ChangeOneDirUp() {
  m_validListing = false;
  try {
    m_ftp.Expect(QStringLiteral("CDUP"), {200, 250});
  } catch (const EFtpError& e) {
    RecordError(e.Message());
    m_changeDirResponse = m_ftp.LastReply().CodeText();
    return false;
  }
  m_changeDirResponse = m_ftp.LastReply().CodeText();
  // Servers that name the new folder in their reply spare the question for it.
  const QString dir = ReplyFolder(m_ftp.LastReply());
  m_currentDir = dir.isEmpty() ? GetCurrentDir() : dir;
  return true;
}

// Finds the folder in the free text of a reply: a quoted path if there is a quote, otherwise what
// follows from the first slash, so "Changed to /pub" gives "/pub". Empty means the reply names
// none, and callers then ask with PWD.
QString TExtFtp::ReplyFolder(const TFtpReply& reply) const {
  const QString line = reply.Text();
  QString dir;
  if (line.contains(u'"'))
    dir = QuotedReplyPath(line);
  else if (line.contains(u'/'))
    dir = line.mid(line.indexOf(u'/'));
  dir = dir.trimmed();
  return dir.isEmpty() ? QString() : RetrieveName(dir);
}

bool TExtFtp::ChangeToDir(const QString& dName) {
  if (dName.isEmpty()) return true;
  bool result = false;
  try {
    FtpChangeDir(dName);
    result = true;
  } catch (const EFtpConnectionError& e) {
    RecordError(e.Message());
    m_log.Error(Tr("Trying to reconnect") + u" - "_qs + m_idError);
    m_env.sleep(200);
    // The folder the change started from, before the new login moves the client.
    const QString from = m_currentDir;
    // Uses DoConnect and not ReConnect, since ReConnect would call back into this method.
    if (DoConnect(1, false)) {
      try {
        // The login ends in its own folder, so a relative dName would be resolved from the wrong
        // place. Going back to the starting folder first gives it its old meaning; the root needs
        // no such step.
        if (!IsFtpRootPath(dName)) FtpChangeDir(from);
        FtpChangeDir(dName);
        result = true;
      } catch (const EFtpError& e) {
        RecordError(e.Message());
        m_currentDir = from;  // never goes on in another folder
        m_ftp.Disconnect();
      }
    }
  } catch (const EFtpError& e) {
    RecordError(e.Message());
    result = false;
  }
  // This has to be a copy: ReadCurrentDir below sends PWD, after which the last reply would no
  // longer be the one meant for m_changeDirResponse.
  const TFtpReply reply = m_ftp.LastReply();  // the folder change's own reply
  if (result && (reply.code == 250 || reply.code == 200)) {
    const QString dir = ReplyFolder(reply);
    if (!dir.isEmpty())
      m_currentDir = dir;
    else if (IsFtpRootPath(dName))
      m_currentDir = dName;
    else
      ReadCurrentDir(m_currentDir);
  } else {
    m_log.Error(Tr("Reported error: ") + u" - "_qs + m_idError);
  }
  m_changeDirResponse = reply.CodeText();
  return result;
}

// Enters a folder, creating it if needed. Returns 0 if it could be entered right away or the name
// is empty, 1 if it was entered after MKD, and -1 if it could not be entered.
int TExtFtp::ChangeToNewDir(const QString& dName) {
  if (dName.isEmpty()) return 0;
  if (ChangeToDir(dName)) return 0;
  TFtpReply reply;
  try {
    reply = m_ftp.Command(u"MKD "_qs + MakeQuotedPath(ModifyName(dName)));
  } catch (const EFtpError&) {
    reply = m_ftp.LastReply();
  }
  // Drops the error of the first folder change, which is expected when the folder does not exist
  // yet.
  m_idError.clear();
  m_changeDirResponse = reply.CodeText();
  if (reply.code != 257 && reply.code != 250 && reply.code != 200) {
    RecordError(reply.CodeText());
    // The folder is tried once more even though MKD was refused, as it may exist by now, for
    // instance made by another client.
    return ChangeToDir(dName) ? 1 : -1;
  }
  QString path = reply.Text();
  // Text after the last quote is cut off: "/pub/new" created leaves "/pub/new". The path the
  // server reports is used only if it is not empty, decoded without replacement characters and
  // starts with the current folder; otherwise the requested name serves.
  const qsizetype last = path.lastIndexOf(u'"');
  path = QuotedReplyPath(last >= 0 ? path.left(last + 1) : path);
  path = RetrieveName(path);
  if (path.isEmpty() || path.contains(QChar(0xFFFD)) ||
      !path.startsWith(m_currentDir, Qt::CaseInsensitive))
    path = dName;
  return ChangeToDir(path) ? 1 : -1;
}

// Makes sure a folder path exists and enters it. The whole path is tried first, which spares the
// separate steps when nothing is missing. On success, failure of one level or an empty name,
// m_currentDir is read anew at the end.
bool TExtFtp::ForceDir(const QString& dName) {
  m_dCount = 0;
  bool ok = true;
  if (!dName.isEmpty()) {
    QString path = ModifyName(dName);
    bool changed = false;
    try {
      FtpChangeDir(dName);
      changed = true;
    } catch (const EFtpError& e) {
      RecordError(e.Message());
    }
    if (changed) {
      // The number of levels: "a/b" has one slash and gives 2, and "/a/b" has two, less the
      // leading one, and gives 2 as well.
      m_dCount = static_cast<int>(path.count(u'/') - (path.startsWith(u'/') ? 1 : 0)) + 1;
    } else {
      // Create the missing levels one by one, from the start folder or the root.
      QString rest = dName;
      bool counting = true;
      // A login folder of "/" or an unknown one is too short to serve as a start and is left to
      // the root case below.
      if (m_dir.size() >= 2 && path.startsWith(m_dir, Qt::CaseInsensitive)) {
        try {
          m_ftp.Expect(u"CWD "_qs + MakeQuotedPath(m_dir), {250, 200});
        } catch (const EFtpError& e) {
          RecordError(e.Message());
          m_currentDir = GetCurrentDir();
          return false;
        }
        m_currentDir = m_dir;
        // The extra character is the slash after the login folder: with m_dir "/home",
        // "/home/in/x" leaves "in/x".
        rest = rest.mid(m_dir.size() + 1);
        counting = false;
      } else if (rest.startsWith(u'/')) {
        try {
          m_ftp.Expect(QStringLiteral("CWD /"), {250, 200});
          m_currentDir = QStringLiteral("/");
        } catch (const EFtpError& e) {
          RecordError(e.Message());
          m_currentDir = GetCurrentDir();
          return false;
        }
        rest = rest.mid(1);
        counting = false;
      }
      // Every element is a single name relative to the one before, so the first failure has to
      // stop the loop. Doubled slashes produce no empty elements.
      for (const QString& element : rest.split(u'/', Qt::SkipEmptyParts)) {
        if (ChangeToNewDir(element) < 0) {
          ok = false;
          break;
        }
        if (counting) ++m_dCount;
      }
    }
  }
  // The reply of the last folder change names the folder on most servers, which
  // spares asking for it.
  const QString named = ok && !dName.isEmpty() ? ReplyFolder(m_ftp.LastReply()) : QString();
  m_currentDir = named.isEmpty() ? GetCurrentDir() : named;
  return ok;
}

// Climbs the number of levels left in m_dCount by the last ForceDir. The count is cleared on
// success, so a second call sends no further CDUP.
bool TExtFtp::ForceDirUp() {
  m_validListing = false;
  for (int i = 0; i < m_dCount; ++i) {
    try {
      m_ftp.Expect(QStringLiteral("CDUP"), {200, 250});
    } catch (const EFtpError& e) {
      RecordError(e.Message());
      return false;
    }
  }
  m_dCount = 0;
  m_currentDir = GetCurrentDir();
  return true;
}

bool TExtFtp::SetRemoteDir(const QString& dir) {
  const bool ok = ForceDir(dir);
  m_validListing = false;
  return ok;
}

bool TExtFtp::DeleteDir(const QString& dName) {
  m_validListing = false;
  try {
    m_ftp.Expect(u"RMD "_qs + MakeQuotedPath(ModifyName(dName)), {250, 200});
    return true;
  } catch (const EFtpError& e) {
    RecordError(e.Message());
    return false;
  }
}

// Reads the folder afresh and leaves the cached m_listing untouched, which the delete methods need
// while the contents change under them. The current time is passed along because LIST lines may
// show a date without its year.
QList<TFtpListEntry> TExtFtp::ListCurrent() {
  const bool mlsd = m_ftp.CanUseMlsd();
  const QByteArray listing = m_ftp.List(mlsd ? QStringLiteral("MLSD") : QStringLiteral("LIST"));
  const auto entries = ParseFtpListing(
      listing, mlsd, [this](const QByteArray& b) { return m_ftp.DecodeText(b); }, m_env.now());
  return QList<TFtpListEntry>(entries.begin(), entries.end());
}

// Enters a folder or, if that fails, tries to go back to where it began, so that the caller's
// relative names keep their meaning. An empty name means the current folder and succeeds.
bool TExtFtp::EnterFolder(const QString& dName) {
  const QString back = GetCurrentDir();
  try {
    if (!dName.isEmpty()) FtpChangeDir(dName);
    return true;
  } catch (const EFtpError& e) {
    RecordError(e.Message());
  }
  try {
    m_ftp.Expect(u"CWD "_qs + MakeQuotedPath(back), {250, 200});
  } catch (const EFtpError&) {
  }
  return false;
}

// Works depth first, so a folder that holds nothing but empty folders becomes empty itself and is
// removed too. The count is added to dCount, which the caller has to initialize. An empty dName
// stands for the current folder, which is cleared out but not removed.
bool TExtFtp::DeleteEmptyDirs(const QString& dName, bool delRoot, int& dCount,
                              const std::function<bool()>& wasCanceled) {
  m_validListing = false;
  if (!EnterFolder(dName)) return false;
  bool result = true;
  try {
    QStringList folders;
    for (const TFtpListEntry& e : ListCurrent())
      if (e.isDir) folders << RetrieveName(e.name);
    for (const QString& folder : folders) {
      if (!result) break;
      result = DeleteEmptyDirs(folder, true, dCount, wasCanceled);
      if (wasCanceled) result = !wasCanceled();
    }
    if (!dName.isEmpty()) {
      qsizetype count = 0;
      // Listed a second time, as removing the subfolders may have emptied the folder since the
      // first listing.
      if (result) count = ListCurrent().size();
      // dName is relative to the parent, so the client has to step out before RMD can find it.
      m_ftp.Expect(QStringLiteral("CDUP"), {200, 250});
      if (result && count == 0 && delRoot && DeleteDir(dName)) ++dCount;
    }
  } catch (const EFtpError& e) {
    RecordError(e.Message());
    result = false;
  }
  m_currentDir = GetCurrentDir();
  EnsureListing();
  return result;
}

// Deletes the files of a folder first, then its subfolders by recursion, and last the folder
// itself if delRoot is set. fCount grows by the files the server confirmed as deleted and is not
// reset here.
bool TExtFtp::DeleteTree(const QString& dName, bool delRoot, int& fCount) {
  m_validListing = false;
  if (!EnterFolder(dName)) return false;
  bool result = true;
  try {
    QStringList folders;
    for (const TFtpListEntry& e : ListCurrent()) {
      if (e.isDir) {
        folders << RetrieveName(e.name);
        continue;
      }
      try {
        // The name goes back exactly as the server listed it. Folder names pass through
        // RetrieveName instead, because FtpChangeDir converts them again with ModifyName. Replies
        // count by their class: 250 / 100 is 2, 550 / 100 is 5.
        if (m_ftp.Command(u"DELE "_qs + MakeQuotedPath(e.name)).code / 100 == 2) ++fCount;
      } catch (const EFtpConnectionError&) {
        // A refused file is skipped and the rest go on, but a lost connection must reach the outer
        // handler, or the remaining commands would be tried in vain.
        throw;
      } catch (const EFtpError&) {
      }
    }
    for (const QString& folder : folders) {
      if (!result) break;
      result = DeleteTree(folder, true, fCount);
    }
    if (!dName.isEmpty()) {
      m_ftp.Expect(QStringLiteral("CDUP"), {200, 250});
      if (delRoot && result) DeleteDir(dName);
    }
  } catch (const EFtpError& e) {
    RecordError(e.Message());
    result = false;
  }
  m_currentDir = GetCurrentDir();
  return result;
}

// Counts files through the whole subtree; folders themselves are not counted, and one that cannot
// be entered adds 0.
int TExtFtp::DirFiles(const QString& dName) {
  try {
    if (!dName.isEmpty()) FtpChangeDir(dName);
  } catch (const EFtpError& e) {
    RecordError(e.Message());
    return 0;
  }
  int count = 0;
  QStringList folders;
  if (EnsureListing()) {
    for (const TFtpListEntry& e : m_listing) {
      if (e.isDir)
        folders << RetrieveName(e.name);
      else
        ++count;
    }
  }
  // Descends only after the loop, because the recursion shares m_listing and would change it
  // during the iteration.
  for (const QString& folder : folders) count += DirFiles(folder);
  if (!dName.isEmpty()) {
    m_validListing = false;
    try {
      m_ftp.Expect(QStringLiteral("CDUP"), {200, 250});
    } catch (const EFtpError&) {
    }
  }
  return count;
}

// Files ---------------------------------------------------------------------------

bool TExtFtp::DeleteFile(const QString& fName, bool initListing) {
  if (initListing) m_validListing = false;
  const QString name = MakeQuotedPath(ModifyName(fName));
  return WithRetry([&] { m_ftp.Expect(u"DELE "_qs + name, {250, 200}); }, true, false);
}

// Returns 0 if the file is not there, 1 if it was deleted and -1 if the deletion failed.
int TExtFtp::DeleteExistingFile(const QString& fName) {
  if (!FtpFileExists(fName)) return 0;
  return DeleteFile(fName, true) ? 1 : -1;
}

// Returns 2 if the file is not in the folder, 1 if it was deleted and 0 on an error.
int TExtFtp::DeleteSubDirFile(const QString& aDir, const QString& fName) {
  try {
    FtpChangeDir(aDir);
    TFileList list;
    if (!GetFileList(&list) || list.IndexOf(LocalFormOf(fName)) < 0) {
      ChangeOneDirUp();
      return 2;
    }
    m_ftp.Expect(u"DELE "_qs + MakeQuotedPath(ModifyName(fName)), {250, 200});
    ChangeOneDirUp();
    return 1;
  } catch (const EFtpError& e) {
    RecordError(e.Message());
    return 0;
  }
}

int TExtFtp::DeleteMatchingFiles(const QString& mask) {
  QStringList names;
  for (qsizetype i = 0; i < m_fileList.Count(); ++i)
    if (MatchMask(mask, m_fileList.Name(i)) == TMaskMatch::Match) names << m_fileList.Name(i);
  // The names were copied beforehand, so the deletions do not depend on m_fileList staying
  // unchanged. The result is the number of matching names, whatever the single deletions returned.
  for (const QString& name : names) DeleteFile(name, true);
  return static_cast<int>(names.size());
}

bool TExtFtp::RenameFile(const QString& oldName, const QString& newName, bool initListing) {
  if (initListing) m_validListing = false;
  const QString from = MakeQuotedPath(ModifyName(oldName));
  const QString to = MakeQuotedPath(ModifyName(newName));
  return WithRetry(
      [&] {
        // RNTO refers to the RNFR directly before it on the same connection, so a retry has to
        // repeat both.
        m_ftp.Expect(u"RNFR "_qs + from, {350});
        m_ftp.Expect(u"RNTO "_qs + to, {250, 200});
      },
      true, false,
      [&] {
        // The rename may have reached the server before the connection broke.
        m_validListing = false;
        return FtpFileExists(newName);
      });
}

// Builds the command that sets a file's time. With useGmt and a server that supports MLSD, the
// local time is converted to UTC. Otherwise the clock reading is kept and only shifted by the
// offset: 14:30 with -60 minutes is sent as 13:30. Marking it as UTC for the calculation keeps
// daylight saving changes out.
QString TExtFtp::TimeStampLine(const QString& serverName, TDateTime aTime, bool useGmt) const {
  QDateTime value;
  const QDateTime local(DateOf(aTime), TimeOf(aTime), Qt::LocalTime);
  if (!m_ftp.Features().isEmpty() && m_ftp.CanUseMlsd() && useGmt)
    value = local.toUTC();
  else
    value = QDateTime(local.date(), local.time(), Qt::UTC).addSecs(m_timeOffset * 60);
  const QString stamp = value.toString(QStringLiteral("yyyyMMddHHmmss"));
  // MDTM with a time argument is the fallback for servers that do not announce MFMT.
  const QString verb = m_ftp.HasFeature(QStringLiteral("MFMT")) ? u"MFMT "_qs : u"MDTM "_qs;
  return verb + stamp + u' ' + MakeQuotedPath(serverName);
}

bool TExtFtp::TimeStampAccepted(const QString& line, int code) {
  // Code 253 counts as success only for the MDTM form of the command.
  return code == 213 || code == 200 || code == 250 || (code == 253 && line.startsWith(u"MDTM"));
}

bool TExtFtp::SetTimeStamp(const QString& fName, TDateTime aTime, bool useGmt) {
  try {
    const QString line = TimeStampLine(ModifyName(fName), aTime, useGmt);
    const TFtpReply reply = m_ftp.Command(line);
    // An unsuitable reply becomes an exception, so that it is recorded in the same place as a
    // failed command.
    if (!TimeStampAccepted(line, reply.code)) throw EFtpError(reply.CodeText(), reply.code);
    return true;
  } catch (const EFtpError& e) {
    RecordError(e.Message());
    return false;
  }
}

TDateTime TExtFtp::UploadTime(const QString& sourceFile, bool checkTime) const {
  TDateTime time = GetFileAge(*m_env.disk, sourceFile, true);
  if (checkTime) {
    const QDateTime now = m_env.now().toLocalTime();
    const TDateTime current = ToDateTime(now.date(), now.time());
    // TDateTime counts in days, so 1.0 leaves a day of tolerance: a file two hours ahead keeps its
    // time, one thirty hours ahead gets the current time.
    if (time > current + 1.0) time = current;
  }
  return time;
}

bool TExtFtp::SetTimeStampFromFile(const QString& sourceFile, const QString& fName,
                                   bool checkTime) {
  return SetTimeStamp(fName, UploadTime(sourceFile, checkTime), false);
}

// Transfers -----------------------------------------------------------------------

TFileErrorCode TExtFtp::Transfer(const std::function<void()>& attempt, bool upload) {
  // Brackets a transfer: connect if necessary, run attempt with up to kMaxReconnects repetitions,
  // and return 0 or an error code. The attempt may run several times and has to cope with that.
  // Timeouts are repeated here, unlike in WithRetry's present callers.
  if (!ReConnect(m_currentDir, true, true)) return kFtpConnectError;
  m_ftp.ClearAbort();
  m_ftp.SetKeepAlive(m_useKeepAlive);
  TFileErrorCode result = 0;
  for (int reconnects = 0;; ++reconnects) {
    try {
      attempt();
      result = 0;
    } catch (const EFtpTimeout& e) {
      RecordError(e.Message());
      result = kFtpTimeoutError;
    } catch (const EFtpConnectionError& e) {
      RecordError(e.Message());
      result = kFtpClosedError;
    } catch (const EFtpError& e) {
      RecordError(e.Message());
      // Reply 425 means the data connection could not be opened, which is reported apart from a
      // refused read or write and is not repeated.
      if (e.ReplyCode() == 425 || m_ftp.LastReply().code == 425)
        result = kFtpDataError;
      else if (upload)
        result = kFtpWriteError;
      else
        result = kFtpReadError;
      // A refused upload (reply 400 or more) is tried again on a new connection.
      const bool refused = upload && e.ReplyCode() >= 400 && result == kFtpWriteError;
      if (!refused) break;
    }
    // Checked after a failure too, so that a cancelled transfer is not started again.
    if (result == 0 || m_ftp.Aborted()) break;
    // A download that failed with keep-alive switched on is repeated without it.
    if (!upload && m_ftp.Settings().keepAlive) m_ftp.SetKeepAlive(false);
    if (reconnects >= kMaxReconnects) break;
    if (!RetryAfter(true)) {
      result = kFtpConnectError;
      break;
    }
  }
  m_ftp.SetKeepAlive(false);
  // The caller can count on a live connection after success; if it is gone and cannot be restored,
  // the result is an error although the data went through.
  if (result == 0 && !ReConnect(m_currentDir, true, true)) result = kFtpClosedError;
  return result;
}

TFileErrorCode TExtFtp::Flush(QIODevice& source, const QString& destFile, bool append) {
  const QString finalName = ModifyName(destFile);
  if (append) {
    const QString command = u"APPE "_qs + MakeQuotedPath(finalName);
    return Transfer([&] { m_ftp.Store(command, source); }, true);
  }
  // The data go to a temporary name first and take the final name only when complete,
  // so that a broken or cancelled upload never leaves a truncated file under it.
  const QString tempName = finalName + QStringLiteral(".kvpart");
  // StoreAs removes the temporary file itself when the upload fails, so only a failed rename needs
  // a cleanup below.
  const TFileErrorCode result = StoreAs(source, tempName);
  if (result != 0) return result;
  try {
    std::vector<TFtpReply> none;
    RenameTogether(tempName, finalName, {}, none);
    return 0;
  } catch (const EFtpConnectionError& e) {
    RecordError(e.Message());
    // Without a connection there is no way to delete the temporary file, so this path returns
    // directly.
    return kFtpClosedError;
  } catch (const EFtpError& e) {
    RecordError(e.Message());
  }
  DeleteQuietly(tempName);
  return kFtpWriteError;
}

// Sends the commands in first and the rename as one batch, and throws if the rename is refused.
// Replies to first are handed back unjudged, and they are stored before anything is thrown,
// because PlaceUpload reads them after a refusal as well.
void TExtFtp::RenameTogether(const QString& temp, const QString& target, const QStringList& first,
                             std::vector<TFtpReply>& firstReplies) {
  const auto refuse = [this](const TFtpReply& reply) {
    // Further replies may have been read after the refused one, so it is put back as the last
    // reply for the error texts.
    m_ftp.SetLastReply(reply);
    throw EFtpError(reply.CodeText(), reply.code);
  };
  const QString from = u"RNFR "_qs + MakeQuotedPath(temp);
  const QString to = u"RNTO "_qs + MakeQuotedPath(target);
  std::vector<TFtpReply> replies = m_ftp.Pipeline(QStringList(first) << from << to);
  // The last two replies belong to RNFR and RNTO. With one command in first there are three: index
  // 0 goes to firstReplies, 1 is RNFR and 2 is RNTO.
  firstReplies.assign(replies.begin(), replies.end() - 2);
  if (replies[replies.size() - 2].code != 350) refuse(replies[replies.size() - 2]);
  if (replies.back().code / 100 == 2) return;
  // Servers that do not replace an existing file by a rename.
  m_ftp.Command(u"DELE "_qs + MakeQuotedPath(target));
  // The refused RNTO used up its RNFR, so the pair is sent again; the commands in first are not
  // repeated.
  replies = m_ftp.Pipeline({from, to});
  if (replies[0].code != 350) refuse(replies[0]);
  if (replies[1].code != 250 && replies[1].code != 200) refuse(replies[1]);
}

// Gives an uploaded temporary file its time and its final name. The result speaks of the rename
// alone: a refused time still returns 0, with timeSet false and the reply recorded.
TFileErrorCode TExtFtp::PlaceUpload(const QString& tempName, const QString& finalName,
                                    std::optional<TDateTime> time, bool& timeSet) {
  m_validListing = false;
  const QString temp = ModifyName(tempName);
  const QString target = ModifyName(finalName);
  QStringList first;
  if (time) first << TimeStampLine(temp, *time, false);
  std::vector<TFtpReply> firstReplies;
  bool sent = false;  // the rename's replies were read on this connection
  const bool placed = WithRetry(
      [&] {
        RenameTogether(temp, target, first, firstReplies);
        sent = true;
      },
      true, false,
      [&] {
        // The rename may have reached the server before the connection broke.
        m_validListing = false;
        return FtpFileExists(finalName);
      });
  m_validListing = false;
  // The replies to the time command are there once the rename's were read, whether
  // the rename was taken or not.
  timeSet =
      time && !firstReplies.empty() && TimeStampAccepted(first.front(), firstReplies.front().code);
  // A connection that still stands means the server refused the rename; otherwise it was lost and
  // could not be restored.
  if (!placed) return Connected() ? kFtpWriteError : kFtpClosedError;
  if (!time) return 0;
  // A rename found done after a reconnection leaves the time unknown: it goes to the
  // file under its final name.
  if (!sent) {
    timeSet = SetTimeStamp(finalName, *time, false);
    return 0;
  }
  if (!timeSet) {
    m_ftp.SetLastReply(firstReplies.front());
    RecordError(firstReplies.front().CodeText());
  }
  return 0;
}

// Writes straight to the final name, without the temporary name that Flush uses.
TFileErrorCode TExtFtp::Store(QIODevice& source, const QString& destFile) {
  return StoreAs(source, ModifyName(destFile));
}

// Expects a name already converted by ModifyName. After a failure the file under that name is
// deleted, so no partial upload stays behind while the connection lasts.
TFileErrorCode TExtFtp::StoreAs(QIODevice& source, const QString& serverName) {
  const QString command = u"STOR "_qs + MakeQuotedPath(serverName);
  const TFileErrorCode result = Transfer([&] { m_ftp.Store(command, source); }, true);
  if (result != 0) DeleteQuietly(serverName);
  return result;
}

void TExtFtp::DeleteQuietly(const QString& serverName) {
  if (!Connected()) return;
  try {
    // Errors are left unrecorded, because the caller is already reporting the failure that led
    // here.
    m_ftp.Command(u"DELE "_qs + MakeQuotedPath(serverName));
  } catch (const EFtpError&) {
  }
}

TFileErrorCode TExtFtp::Fill(const QString& sourceFile, QIODevice& dest) {
  const QString command = u"RETR "_qs + MakeQuotedPath(ModifyName(sourceFile));
  // The download starts at the device's present position, so data before it are kept through
  // retries.
  const qint64 start = dest.pos();
  bool first = true;
  const TFileErrorCode result = Transfer(
      [&] {
        // Cutting the device back matters if the new attempt delivers fewer bytes than the broken
        // one, whose tail would otherwise remain. Devices of other kinds are only repositioned.
        if (!first) {
          // A new attempt starts the file over at the position the call began with.
          if (auto* file = qobject_cast<QFileDevice*>(&dest))
            file->resize(start);
          else if (auto* stream = dynamic_cast<THandleStream*>(&dest))
            stream->SetSize(start);
          else if (auto* buffer = qobject_cast<QBuffer*>(&dest))
            buffer->buffer().truncate(start);
          dest.seek(start);
        }
        first = false;
        m_ftp.Retrieve(command, dest);
      },
      false);
  // After success the device stands at the start of the new data, ready to be read.
  if (result == 0) dest.seek(start);
  return result;
}

// Uploads a local file through Flush, so the target name appears only once the data are complete.
// A missing or unreadable source and an empty target name are reported before the server is
// contacted.
TFileErrorCode TExtFtp::CopyFile(const QString& sourceFile, const QString& destFile) {
  if (!QFileInfo::exists(sourceFile)) return kFeError | kFeOpen;
  if (destFile.isEmpty()) return kFeError | kFeCreate;
  QFile source(sourceFile);
  if (!source.open(QIODevice::ReadOnly)) return kFeError | kFeOpen;
  return Flush(source, destFile, false);
}
