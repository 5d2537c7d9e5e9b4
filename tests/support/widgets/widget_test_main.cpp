// Entry point of test programs that show windows: a home of its own, then a display of
// its own (tests/support/widgets/display_fixture.h), a QApplication in the Fusion look
// with DejaVu Sans as its font, so that sizes and pictures are the same on every
// machine, and the fresh start of the program-wide state after each test.
#include <gtest/gtest.h>
#include <openssl/crypto.h>

#include <QApplication>
#include <clocale>
#include <cstdio>

#include "tests/support/fresh_start_listener.h"
#include "tests/support/test_home.h"
#include "tests/support/widgets/display_fixture.h"
#include "tests/support/widgets/widget_app.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // CTest lists the tests under a short time limit: the list needs no display, and
  // starting one on a busy machine would outlast that limit.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  const TTestHome home;
  if (!home.isValid()) {
    std::fputs("widget test main: cannot create a home for the tests\n", stderr);
    return 1;
  }
  const TDisplayFixture display;
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  std::setlocale(LC_ALL, "C.UTF-8");
  QApplication app(argc, argv);
  PinWidgetLook(app);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshStartListener);
  return RUN_ALL_TESTS();
}
