#pragma once
// The program's one mailer, through which every run sends its report mail: with the
// suite's client certificate files that are in the program's folder (the root
// certificate that the server's certificate may also be checked against, and the
// client certificate with its key) and the key's password of the settings, the same
// files and password as the FTP clients use. UI thread.
#include <memory>

#include "engine/net/sendrix.h"
#include "foundation/registry.h"

// A mailer with those of the files "korvaneroot.pem", "korvane.crt" and "korvane.key"
// that are in the program's folder (ProgramDir); each is optional.
std::unique_ptr<TSendrix> NewProgramMailer(const TRegistryStandIn& registry = TRegistryStandIn());
