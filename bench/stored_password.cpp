// Prints the stored form of a password, for the task files that the benchmark scripts
// write: a task's fixed password is kept protected, so a script cannot write it itself.
//   kv_stored_password <password>
#include <QCoreApplication>
#include <QString>
#include <cstdio>

#include "task/protected_text.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kv_stored_password <password>\n");
    return 2;
  }
  std::printf("%s\n", qPrintable(ProtectPassword(QString::fromLocal8Bit(argv[1]))));
  return 0;
}
