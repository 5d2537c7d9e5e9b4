#pragma once
// The suite's client certificate files, which an installation may put into the program's
// folder: the root certificate that a server's certificate may also be checked against,
// and the client certificate with its key. The FTP clients and the mailer use the same
// files, and each file is optional for both: one that is not there is not named, so that
// a connection goes on without it instead of failing over a file the installation left
// out. Any thread.
#include <QString>
#include <functional>

inline constexpr char kRootCertFile[] = "korvaneroot.pem";
inline constexpr char kClientCertFile[] = "korvane.crt";
inline constexpr char kClientKeyFile[] = "korvane.key";

// The names of the files to use, without folder; an empty name is a file left out.
struct TClientCertFiles {
  QString root;
  QString cert;
  QString key;
};

// The names of those of the three files for which exists(name) holds; the others are
// left out.
TClientCertFiles PresentCertFiles(const std::function<bool(const QString& name)>& exists);

// PresentCertFiles of the files in folder (ending with "/").
TClientCertFiles CertFilesIn(const QString& folder);
