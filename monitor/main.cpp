// kvmon: prints its version and usage until its windows and command line exist.
#include "foundation/usage.h"

#include <cstdio>

int main(int, char**) {
  std::fputs(ProgramUsageText(QStringLiteral("kvmon"), QStringLiteral("[options]")).toLocal8Bit().constData(),
             stdout);
  return 0;
}
