// Uploads every file of a local folder to an FTP server, or downloads every file of a
// remote folder, on one connection with the backup's FTP client; bench/ftp_run times
// it beside curl.
//   kv_ftp_bench up|down <port> <local folder> <remote folder>
// The server is 127.0.0.1 with the user "user" and the password "secret".
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "engine/net/ext_ftp.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: kv_ftp_bench up|down <port> <local folder> <remote folder>\n");
    return 2;
  }
  const bool up = QByteArray(argv[1]) == "up";
  const QString local = QString::fromLocal8Bit(argv[3]);
  const QString remote = QString::fromLocal8Bit(argv[4]);
  TExtFtp ftp;
  TFtpParams params;
  params.Host = QStringLiteral("127.0.0.1");
  params.Port = QByteArray(argv[2]).toInt();
  params.Username = QStringLiteral("user");
  ftp.SetParams(params);
  ftp.SetPassword(QStringLiteral("secret"));
  if (!ftp.DoConnect(1, false)) {
    std::fprintf(stderr, "%s\n", qPrintable(ftp.IndyError()));
    return 1;
  }
  int failures = 0;
  if (up) {
    if (!ftp.ForceDir(remote)) return 1;
    const QStringList names = QDir(local).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
      QFile file(local + u'/' + name);
      if (!file.open(QIODevice::ReadOnly) || ftp.Flush(file, name, false) != 0) ++failures;
    }
  } else {
    if (!ftp.ChangeToDir(remote) || !ftp.GetFileList()) return 1;
    QDir().mkpath(local);
    for (qsizetype i = 0; i < ftp.FileList().Count(); ++i) {
      const QString name = ftp.FileList().Name(i);
      QFile file(local + u'/' + name);
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || ftp.Fill(name, file) != 0)
        ++failures;
    }
  }
  if (failures)
    std::fprintf(stderr, "%d transfers failed: %s\n", failures, qPrintable(ftp.IndyError()));
  ftp.Disconnect();
  return failures ? 1 : 0;
}
