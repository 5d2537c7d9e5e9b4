/*
 * Makes the test certificates by running the openssl tool three times: for the CA, for a server
 * certificate signed with the CA's key, and for a self-signed stray one. The file paths are filled
 * in before the first run, so they are set even when a run fails and ok is false.
 */
#include "engine/net/testing/test_certificate.h"

#include <QStringList>

#include "platform/testing/peer_tool.h"

namespace {

// One `openssl req -x509` with a fresh P-256 key; on failure the command and what
// openssl said go to error.
bool Request(const QStringList& args, QString& error) {
  const QString openssl = QStringLiteral("/usr/bin/openssl");
  const QStringList all =
      QStringList{u"req"_qs,    u"-x509"_qs,    u"-newkey"_qs,
                  u"ec"_qs,     u"-pkeyopt"_qs, u"ec_paramgen_curve:prime256v1"_qs,
                  u"-nodes"_qs, u"-days"_qs,    u"2"_qs} +
      args;
  const TToolResult result = RunTool(openssl, all);
  if (result.ok()) return true;
  error = openssl + u' ' + all.join(u' ') + u": "_qs + QString::fromLocal8Bit(result.err);
  return false;
}

}  // namespace

TTestCertificates MakeTestCertificates(const QString& folder) {
  TTestCertificates c;
  c.caCert = folder + u"/ca.pem"_qs;
  const QString caKey = folder + u"/ca.key"_qs;
  c.serverCert = folder + u"/server.pem"_qs;
  c.serverKey = folder + u"/server.key"_qs;
  c.strayCert = folder + u"/stray.pem"_qs;
  c.strayKey = folder + u"/stray.key"_qs;
  // Both peer certificates carry the address and the name, so a client may connect by either and
  // still pass the host check.
  const QString names = u"subjectAltName=IP:127.0.0.1,DNS:localhost"_qs;
  // The order matters, since the second request reads the CA files that the first wrote. The &&
  // chain stops at the first failure, whose message stays in error.
  c.ok = Request({u"-keyout"_qs, caKey, u"-out"_qs, c.caCert, u"-subj"_qs,
                  u"/CN=Korvane Test CA"_qs, u"-addext"_qs, u"basicConstraints=critical,CA:TRUE"_qs,
                  u"-addext"_qs, u"keyUsage=critical,keyCertSign,cRLSign"_qs},
                 c.error) &&
         Request({u"-keyout"_qs, c.serverKey, u"-out"_qs, c.serverCert, u"-subj"_qs,
                  u"/CN=127.0.0.1"_qs, u"-CA"_qs, c.caCert, u"-CAkey"_qs, caKey, u"-addext"_qs,
                  names, u"-addext"_qs, u"basicConstraints=CA:FALSE"_qs},
                 c.error) &&
         Request({u"-keyout"_qs, c.strayKey, u"-out"_qs, c.strayCert, u"-subj"_qs,
                  u"/CN=127.0.0.1"_qs, u"-addext"_qs, names},
                 c.error);
  return c;
}
