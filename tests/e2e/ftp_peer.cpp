/*
 * Runs FTP servers as child processes and reports their state to the tests. TFtpPeer turns its
 * options into arguments for a Python script and later reads the commands received back from a log
 * file. TVsftpdPeer writes a configuration, starts the binary and polls the port until the
 * greeting arrives. Neither constructor throws on a failed start; callers look at ok() and
 * error().
 */
#include "tests/e2e/ftp_peer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

quint16 FreePort() {
  // Port 0 lets the system choose an unused port. The listener closes on return, which frees the
  // number for vsftpd to bind.
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) return 0;
  return server.serverPort();
}

void Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  // The wait after the kill lets the process end before its QProcess is destroyed.
  process.kill();
  process.waitForFinished(10000);
}

}  // namespace

TFtpPeer::TFtpPeer(const TFtpPeerOptions& options, const QString& workFolder) {
  // The object's address in the name gives peers that live at the same time in one work folder
  // separate logs.
  m_cmdLog = workFolder + u"/commands-"_qs + QString::number(reinterpret_cast<quintptr>(this)) +
             u".log"_qs;
  QStringList args = {QStringLiteral(KV_SOURCE_DIR "/tests/e2e/ftp_server.py"),
                      u"--root"_qs,
                      options.root,
                      u"--tls"_qs,
                      options.tls,
                      u"--cmdlog"_qs,
                      m_cmdLog};
  // The certificate alone decides whether both arguments are passed.
  if (!options.cert.isEmpty()) args << u"--cert"_qs << options.cert << u"--key"_qs << options.key;
  if (!options.drop.isEmpty()) args << u"--drop"_qs << options.drop;
  if (options.exitAfterDrop) args << u"--exit-after-drop"_qs;
  if (!options.refuse.isEmpty()) args << u"--refuse"_qs << options.refuse;
  if (!options.refuseRename.isEmpty()) args << u"--refuse-rename"_qs << options.refuseRename;
  if (options.refuseTimes) args << u"--refuse-times"_qs;
  m_server = std::make_unique<TPythonServer>(args, workFolder);
}

TFtpPeer::~TFtpPeer() = default;

QStringList TFtpPeer::CommandVerbs() const {
  QStringList verbs;
  // "USER user" gives "USER"; a command without an argument is kept whole.
  for (const QString& line : Commands()) verbs << line.section(u' ', 0, 0);
  return verbs;
}

QStringList TFtpPeer::Commands() const {
  // The log is read afresh on every call, so a later call also sees commands logged since. A log
  // that cannot be opened counts as no commands.
  QFile file(m_cmdLog);
  QStringList lines;
  if (!file.open(QIODevice::ReadOnly)) return lines;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.isEmpty()) lines << QString::fromUtf8(line);
  return lines;
}

TVsftpdPeer::TVsftpdPeer(const QString& root, const TTestCertificates& certs,
                         const QString& workFolder) {
  const QString binary = QStringLiteral("/usr/sbin/vsftpd");
  if (!QFileInfo::exists(binary)) {
    m_error = QStringLiteral("vsftpd is not installed");
    return;
  }
  // Checked before anything is written; the folder below /var/run also needs these rights.
  if (::geteuid() != 0) {
    m_error = QStringLiteral("vsftpd needs root to start");
    return;
  }
  // The configuration names this folder as secure_chroot_dir, so it has to exist before the start.
  QDir().mkpath(QStringLiteral("/var/run/vsftpd/empty"));
  m_port = FreePort();
  const QString conf = workFolder + u"/vsftpd.conf"_qs;
  QFile file(conf);
  if (!file.open(QIODevice::WriteOnly)) {
    m_error = QStringLiteral("cannot write vsftpd.conf");
    return;
  }
  // Each inserted value is ended by the newline that opens the next literal; keep that when adding
  // settings. background=NO keeps vsftpd in the foreground, so that m_process is the server itself
  // and killing it stops the listener.
  const QString text =
      u"listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port="_qs +
      QString::number(m_port) +
      u"\nbackground=NO\nanonymous_enable=YES\nlocal_enable=NO\nwrite_enable=YES\n"
      "anon_upload_enable=YES\nanon_mkdir_write_enable=YES\nanon_other_write_enable=YES\n"
      "anon_umask=022\nfile_open_mode=0666\nno_anon_password=YES\nanon_root="_qs +
      root +
      u"\nssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\n"
      "force_anon_data_ssl=YES\nrequire_ssl_reuse=YES\nssl_tlsv1=YES\nrsa_cert_file="_qs +
      certs.serverCert + u"\nrsa_private_key_file="_qs + certs.serverKey +
      u"\nseccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\npasv_enable=YES\n"
      "secure_chroot_dir=/var/run/vsftpd/empty\nvsftpd_log_file="_qs +
      workFolder + u"/vsftpd.log\nxferlog_enable=YES\n"_qs;
  file.write(text.toUtf8());
  // Closing flushes the text, which vsftpd reads as it starts.
  file.close();
  m_process.start(binary, {conf});
  // This only shows that the binary was launched, not that it listens yet.
  if (!m_process.waitForStarted(10000)) {
    m_error = m_process.errorString();
    return;
  }
  // Ready when the port answers with its greeting.
  for (int i = 0; i < 100 && m_process.state() == QProcess::Running; ++i) {
    // Each try uses a new socket. A refused connection costs little more than the 50 ms pause, so
    // 100 refusals take about 5 seconds.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, m_port);
    // 220 is FTP's "service ready" reply, and it comes in plain text because TLS is negotiated
    // afterwards.
    if (probe.waitForConnected(200) && probe.waitForReadyRead(2000) &&
        probe.readAll().startsWith("220")) {
      m_ok = true;
      return;
    }
    QThread::msleep(50);
  }
  m_error = u"vsftpd did not start: "_qs + QString::fromLocal8Bit(m_process.readAllStandardError());
}

// Also runs after a constructor that returned early; Stop does nothing for a process that was
// never started.
TVsftpdPeer::~TVsftpdPeer() { Stop(m_process); }
