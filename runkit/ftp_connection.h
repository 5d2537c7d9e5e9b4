#pragma once
// Connections of the restore, verify and clean-up tools to the FTP server of a task:
// a client with the suite's certificate files, set up from the task's FTP settings,
// connected, and in the task's folder on the server (made when missing). A missing
// password is asked for each time and never stored.
#include <QByteArray>
#include <QString>
#include <memory>

#include "engine/net/ext_ftp.h"
#include "engine/net/ftp_settings.h"
#include "foundation/drive_prompts.h"
#include "foundation/program_state.h"
#include "foundation/registry.h"

// The password of the key file unless an installation configures its own: the value
// "FtpKeyPassword" of the key "Software\Korvane6" in the registry stand-in, the user's
// file before the machine's. Every FTP client with the certificate files uses it.
inline constexpr char kDefaultFtpKeyPassword[] = "KorvaneFtpKeys";
QByteArray FtpKeyPassword(const TRegistryStandIn& registry = TRegistryStandIn());

// A client with those of the client certificate files (runkit/client_cert_files.h) that
// are in the program's folder (ProgramDir); a missing one is left out.
std::unique_ptr<TExtFtp> NewFtpClient(const TRegistryStandIn& registry = TRegistryStandIn());

// Creates a client for params, connects it with params.ConnAttempts attempts and
// changes to params.Directory, creating the levels that are missing. Its temporary
// folder is the program's, its log "KvFtp.log" in the log folder of state. An empty
// password (of the server, or of a proxy that params names) is asked for through
// prompts. True with the client in ftp; false with ftp empty when host or user name
// are missing (nothing asked, nothing connected), a prompt was cancelled, or the
// connection or the change of folder failed (the client's log tells why).
bool OpenFtpConnection(const TFtpParams& params, std::unique_ptr<TExtFtp>& ftp,
                       IDrivePrompts& prompts = DrivePrompts(),
                       const TProgramState& state = ProgramState());
