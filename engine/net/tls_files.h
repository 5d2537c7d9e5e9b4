#pragma once
// The TLS set-up of the mail and HTTP clients from the client certificate files:
// server certificates are verified (the system's CA store, plus the root file when
// one is named, and the host name); the client certificate is presented when both
// its certificate and key files are named.
#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <optional>

// folder holds the files root, cert and key (empty names: not used); keyPassword
// decrypts the key. Nothing when a named file is missing or cannot be loaded.
std::optional<QSslConfiguration> ClientTlsConfiguration(const QString& folder, const QString& root,
                                                        const QString& cert, const QString& key,
                                                        const QByteArray& keyPassword);
