#pragma once
// A draft task for the editor's tests, with a session over a recording user interface,
// and a compact check of control states: "+e -v +c =1" (enabled, not visible, checked,
// value "1"); only the letters given are checked.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "editor/editor_session.h"
#include "editor/testing/recording_editor_ui.h"
#include "task/backup_task.h"
#include "task/task_file.h"
#include "task/testing/fake_task_services.h"

// Adds count source entries ("/src/a", "/src/b", ...) to the task.
void AddSources(TBackupTask& task, int count);

// Checks the state of one control against a spec such as "+e -v +c =1".
::testing::AssertionResult StateIs(const TControlStates& states, const QString& control,
                                   const QString& spec);

// The controls whose states differ, one line each ("name: a-state / b-state"); empty
// when the states are equal.
std::string StatesDiff(const TControlStates& a, const TControlStates& b);

class TEditorFixture : public ::testing::Test {
 protected:
  TEditorFixture();

  // The draft saved to a task file and loaded into a fresh task, normalised with the
  // same environment: what a user sees after reopening the task.
  TControlStates StatesAfterReload();

  TFakeTaskServices services;
  TBackupTask task{45000};
  TRecordingEditorUi ui;
  TEditorSession session{task, ui, services};
  QTemporaryDir dir;
};
