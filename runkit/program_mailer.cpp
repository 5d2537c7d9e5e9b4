#include "runkit/program_mailer.h"

#include "foundation/path_utils.h"
#include "foundation/program_environment.h"
#include "runkit/client_cert_files.h"
#include "runkit/ftp_connection.h"

std::unique_ptr<TSendrix> NewProgramMailer(const TRegistryStandIn& registry) {
  // The mailer refuses TLS for a named file that is missing; the files are an option of
  // the installation, so only those that are there are named.
  const QString folder = AddPathDelimiter(ProgramDir);
  const TClientCertFiles files = CertFilesIn(folder);
  return std::make_unique<TSendrix>(folder, files.root, files.cert, files.key,
                                    QString::fromUtf8(FtpKeyPassword(registry)));
}
