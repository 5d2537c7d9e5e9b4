#pragma once
// Certificates for TLS peers of tests, made at test time.
#include <QString>

// A self-signed certificate for "localhost" and 127.0.0.1 with its key, made with
// openssl in folder: folder/cert.pem and folder/key.pem. False when openssl failed.
bool MakeTestCertificate(const QString& folder);
