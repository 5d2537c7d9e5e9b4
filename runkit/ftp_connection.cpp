/*
 * Builds an FTP client from the settings and opens its connection. The order is fixed: configure
 * the client, collect the missing passwords, connect, change to the remote folder. The caller's
 * pointer is set only when all of this has succeeded.
 */
#include "runkit/ftp_connection.h"

#include "foundation/path_utils.h"
#include "foundation/program_environment.h"
#include "foundation/safe_format.h"
#include "foundation/settings_folder.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "runkit/client_cert_files.h"

QByteArray FtpKeyPassword(const TRegistryStandIn& registry) {
  // The user's value wins over the machine's. An empty value counts as absent, so the search goes
  // on and ends at the built-in default.
  for (TRegistryRoot root : {TRegistryRoot::CurrentUser, TRegistryRoot::LocalMachine}) {
    QString value;
    if (registry.readString(root, QString::fromLatin1(kRegistryKey),
                            QStringLiteral("FtpKeyPassword"), value) &&
        !value.isEmpty())
      return value.toUtf8();
  }
  return QByteArray(kDefaultFtpKeyPassword);
}

std::unique_ptr<TExtFtp> NewFtpClient(const TRegistryStandIn& registry) {
  // CertFilesIn needs the trailing delimiter, because it appends the names directly.
  const QString folder = AddPathDelimiter(ProgramDir);
  const TClientCertFiles files = CertFilesIn(folder);
  return std::make_unique<TExtFtp>(folder, files.root, files.cert, files.key,
                                   FtpKeyPassword(registry));
}

namespace {

// Asks for a password that the settings do not hold; false when the user cancels.
bool AskPassword(IDrivePrompts& prompts, const QString& pattern, const QString& host,
                 std::int32_t port, const QString& user, QString& password) {
  QString typed;
  if (!prompts.QueryPassword(Tr("FTP connection"),
                             SafeFormat(pattern, host, static_cast<unsigned>(port), user), typed))
    return false;
  password = typed;
  return true;
}

}  // namespace

bool OpenFtpConnection(const TFtpParams& params, std::unique_ptr<TExtFtp>& ftp,
                       IDrivePrompts& prompts, const TProgramState& state) {
  // Dropped first, so that every failure below leaves the caller with no client rather than an old
  // one.
  ftp.reset();
  if (params.Host.isEmpty() || params.Username.isEmpty()) return false;
  auto client = NewFtpClient();
  client->SetTempDir(state.TempFolder);
  client->SetLogname(GetLogFolder(state) + QStringLiteral("KvFtp.log"));
  client->SetParams(params);

  QString password = params.Password;
  if (password.isEmpty() &&
      !AskPassword(prompts,
                   Tr("Connection to FTP server: %s:%u\r\nfor user: %s\r\nrequires a password!"),
                   client->Host(), client->Port(), client->Username(), password))
    return false;
  // A copy, because params is const and a typed password must be filled in before SetProxy.
  TFtpProxyParams proxy = params.Proxy;
  if (proxy.Mode != TFtpProxyType::fpcmNone) {
    if (proxy.Password.isEmpty() &&
        !AskPassword(
            prompts,
            Tr("Connection to FTP proxy server: %s:%u\r\nfor user: %s\r\nrequires a password!"),
            proxy.Server, proxy.Port, proxy.Username, proxy.Password))
      return false;
    client->SetProxy(proxy);
  }
  client->SetPassword(password);
  // If the connection succeeds but the folder change fails, the local client is destroyed on
  // return.
  if (!client->DoConnect(params.ConnAttempts, false) || !client->SetRemoteDir(params.Directory))
    return false;
  ftp = std::move(client);
  return true;
}
