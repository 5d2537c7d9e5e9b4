// Test entry point: every test program gets a QCoreApplication (queued calls,
// timers and QtSql need one) and a fixed C locale for predictable texts.
#include <QCoreApplication>
#include <clocale>
#include <gtest/gtest.h>
#include <openssl/crypto.h>

int main(int argc, char** argv) {
  // OpenSSL's clean-up at exit frees the thread state of threads that are still
  // ending (the network threads of the HTTP client), which then free it again.
  // Without it the state goes with the process. This must be OpenSSL's first call.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  ::testing::InitGoogleTest(&argc, argv);
  std::setlocale(LC_ALL, "C.UTF-8");
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
