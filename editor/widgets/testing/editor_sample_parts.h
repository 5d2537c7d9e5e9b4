#pragma once
// What a gallery sample of the editor window shows it on: the task, its session, the
// host, the file flows and the editor's settings. A sample lists it as a base before
// the window, so that all of it exists before the window and outlives it.
#include <QString>

#include "editor/editor_session.h"
#include "editor/editor_settings.h"
#include "editor/editor_ui.h"
#include "editor/source_entries.h"
#include "editor/task_file_flows.h"
#include "editor/testing/recording_editor_host.h"
#include "task/task_services.h"

struct TEditorSampleParts {
  TQuietTaskServices SampleServices;
  TQuietEditorUi SampleUi;
  TBackupTask SampleTask{46000};
  TEditorSession SampleSession{SampleTask, SampleUi, SampleServices};
  TRecordingEditorHost SampleHost{QStringLiteral("/home/anna/Korvane/")};
  TTaskFileFlows SampleFlows{SampleSession, SampleHost};
  TSourceEntries SampleSources{SampleSession};
  TEditorSettings SampleSettings;
};
