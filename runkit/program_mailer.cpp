#include "runkit/program_mailer.h"

#include <QFileInfo>

#include "foundation/path_utils.h"
#include "foundation/program_environment.h"
#include "runkit/ftp_connection.h"

std::unique_ptr<TSendrix> NewProgramMailer(const TRegistryStandIn& registry) {
  // A file that is not there is not named: the mailer would refuse TLS for a named one
  // that is missing, and the files are an option of the installation.
  const QString folder = AddPathDelimiter(ProgramDir);
  const auto present = [&folder](const char* name) {
    const QString file = QString::fromLatin1(name);
    return QFileInfo::exists(folder + file) ? file : QString();
  };
  return std::make_unique<TSendrix>(folder, present(kFtpRootCertFile), present(kFtpCertFile),
                                    present(kFtpKeyFile),
                                    QString::fromUtf8(FtpKeyPassword(registry)));
}
