// Test entry point: every test program gets a QCoreApplication (queued calls,
// timers and QtSql need one) and a fixed C locale for predictable texts.
#include <QCoreApplication>
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::setlocale(LC_ALL, "C.UTF-8");
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
