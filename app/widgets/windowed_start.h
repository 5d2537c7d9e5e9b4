#pragma once
// How korvane starts on a desktop: with a display named in the environment it makes a
// QApplication whose last platform is offscreen (so that a display it cannot open never
// aborts it) and, unless it landed offscreen, runs with the windowed interfaces: the
// progress window for backup runs, message dialogs and the log viewer. Otherwise a
// QCoreApplication and the quiet interfaces. Main thread.
#include <QCoreApplication>
#include <cstdio>
#include <memory>

// The application of this start; windowed is set when windows can be shown. argc and
// argv must outlive the application.
std::unique_ptr<QCoreApplication> MakeKorvaneApplication(int& argc, char** argv, bool& windowed);

// RunKorvane (app/program_start.h) with the windowed interfaces when windowed, which
// also installs the kit's windows of shell file operations and console programs for
// the rest of the program.
int RunKorvaneStart(const QStringList& args, std::FILE* out, bool windowed);
