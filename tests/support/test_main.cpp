// Test entry point: every test program gets a home of its own (and each test another
// one), a QCoreApplication (queued calls and timers need one), a fixed C locale
// for predictable texts, and the program-wide state of its start back after each test.
#include <gtest/gtest.h>
#include <openssl/crypto.h>

#include <QCoreApplication>
#include <clocale>
#include <cstdio>

#include "tests/support/fresh_start_listener.h"
#include "tests/support/test_home.h"

int main(int argc, char** argv) {
  // Before anything can look at the user's real home and settings.
  const TTestHome home;
  if (!home.isValid()) {
    std::fputs("test main: cannot create a home for the tests\n", stderr);
    return 1;
  }
  // OpenSSL's clean-up at exit frees the thread state of threads that are still
  // ending (the network threads of the HTTP client), which then free it again.
  // Without it the state goes with the process. This must be OpenSSL's first call.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  ::testing::InitGoogleTest(&argc, argv);
  std::setlocale(LC_ALL, "C.UTF-8");
  QCoreApplication app(argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshStartListener);
  return RUN_ALL_TESTS();
}
