// korvane's backup run sends its report mail through the program's mailer: over
// STARTTLS to a server whose certificate only the root certificate in the program's
// folder vouches for, the mail arrives once that file is there.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonObject>

#include "engine/net/testing/smtp_sink.h"
#include "engine/net/testing/test_certificate.h"
#include "tests/e2e/korvane_run.h"

namespace {

class KorvaneReportMail : public KorvaneRun {
 protected:
  // korvane started from folder prog of the scratch folder, which is its program folder.
  int KorvaneInProgramFolder(const QString& task) {
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(Path("prog/korvane"), {"-force", "-prompt:quiet", task});
    EXPECT_TRUE(p.waitForFinished(300000));
    m_output = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
};

TEST_F(KorvaneReportMail, TheRunsMailTrustsTheRootCertificateOfTheProgramFolder) {
  ASSERT_TRUE(QDir().mkpath(Path("certs")));
  const TTestCertificates certs = MakeTestCertificates(Path("certs"));
  ASSERT_TRUE(certs.ok) << certs.error.toStdString();
  TSmtpSink sink({"--cert", certs.serverCert, "--key", certs.serverKey});
  ASSERT_GT(sink.Port(), 0) << sink.Errors().toStdString();
  // The program's own file under another folder: a link where the file system allows
  // one, else a copy.
  ASSERT_TRUE(QDir().mkpath(Path("prog")));
  if (QProcess::execute("ln", {QStringLiteral(KORVANE_EXE), Path("prog/korvane")}) != 0) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANE_EXE), Path("prog/korvane")));
  }
  WriteFile(Path("src/a.txt"), "a");
  const QString task = Task({"Destination=" + Path("dest"), "DestMode=2", "SendMail=1", "[Mail]",
                             "SMTP=127.0.0.1", QStringLiteral("Port=%1").arg(sink.Port()),
                             "UseTLS=2", "Sender=kv@example.org", "Recipients=admin@example.org"},
                            {Path("src")});

  EXPECT_EQ(KorvaneInProgramFolder(task), 0) << m_output.toStdString();
  EXPECT_TRUE(sink.Messages().isEmpty());
  EXPECT_NE(Log().find("*** Error during mail delivery"), std::string::npos) << Log();

  ASSERT_TRUE(QFile::copy(certs.caCert, Path("prog/korvaneroot.pem")));
  EXPECT_EQ(KorvaneInProgramFolder(task), 0) << m_output.toStdString();
  ASSERT_EQ(sink.Messages().size(), 1) << Log();
  EXPECT_TRUE(sink.Messages()[0]["tls"].toBool());
}

}  // namespace
