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
  TQuietTaskServices m_services;
  TQuietEditorUi m_ui;
  TBackupTask m_task{46000};
  TEditorSession m_session{m_task, m_ui, m_services};
  TRecordingEditorHost m_host{QStringLiteral("/home/anna/Korvane/")};
  TTaskFileFlows m_flows{m_session, m_host};
  TSourceEntries m_sources{m_session};
  TEditorSettings m_settings;
};
