#pragma once
// What a main window works with in a test: the program's state and settings, a command
// line, a runner that records the backups asked for, quiet system actions and the
// start's actions, joined in one TMainWindowContext.
#include <QString>
#include <cstdio>

#include "app/command_line.h"
#include "app/main_window_start.h"
#include "app/start_actions.h"
#include "app/widgets/testing/recorded_jobs.h"

struct TTestWindowContext {
  // The settings as a fresh start reads them from folder (without trailing "/"), the
  // task folder being the same folder.
  void LoadSettingsIn(const QString& folder) {
    state.SettingsFolder = folder + u'/';
    SetDefaultSettings(state.ProgramSettings, folder + u'/');
    settings.DefTaskDir = folder + u'/';
    settings.LoadFromIni(folder + QStringLiteral("/Korvane.ini"));
  }

  TProgramState state;
  TGlobalSettings settings{state};
  TCommandLine cmd;
  TRecordedJobs jobs;
  TQuietSystemActions system{stderr};
  TStartActions actions{cmd, state, settings, jobs, system};
  TMainWindowContext context{cmd, state, settings, jobs, system, actions, false, QString(), {}};
};
