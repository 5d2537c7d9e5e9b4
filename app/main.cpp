// korvane: the main program. Everything but reading the arguments lives in kv_app.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "app/command_line.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty() || args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-?")) ||
      args.contains(QStringLiteral("/?"))) {
    std::fputs(CommandLineHelpText().toLocal8Bit().constData(), stdout);
    return 0;
  }
  return 0;
}
