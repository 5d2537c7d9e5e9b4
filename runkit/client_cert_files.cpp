/*
 * CertFilesIn gives PresentCertFiles a disk lookup as its test; each name that passes is kept,
 * each other becomes an empty string, independently of the rest.
 */
#include "runkit/client_cert_files.h"

#include <QFileInfo>

TClientCertFiles PresentCertFiles(const std::function<bool(const QString& name)>& exists) {
  const auto present = [&exists](const char* name) {
    const QString file = QString::fromLatin1(name);
    return exists(file) ? file : QString();
  };
  return {present(kRootCertFile), present(kClientCertFile), present(kClientKeyFile)};
}

TClientCertFiles CertFilesIn(const QString& folder) {
  return PresentCertFiles(
      [&folder](const QString& name) { return QFileInfo::exists(folder + name); });
}
