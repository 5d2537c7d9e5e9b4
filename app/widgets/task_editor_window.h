#pragma once
// The task editor window of korvane on a desktop, for -edit and for the main window's
// "New task" and "Edit task". Main thread.
#include <QString>

#include "app/global_settings.h"

struct TFtpParams;
class IEditorCommands;
class IEditorRunHost;
class QWidget;

// Opens the editor window (over parent) on taskPath at page, or on a new task with the
// first destination dir (or the server newTaskFtp) when taskPath is empty; the editor's
// settings are read from and written to the settings file iniName; runs (may be null)
// starts the task by hand. Returns when the window was closed: the task file when it
// exists then, else empty.
QString OpenTaskEditor(const QString& taskPath, int page, const QString& dir, TProgramState& state,
                       TGlobalSettings& settings, const QString& iniName, QWidget* parent = nullptr,
                       IEditorRunHost* runs = nullptr, IEditorCommands* commands = nullptr,
                       const TFtpParams* newTaskFtp = nullptr);

// Puts the task editor at its default place (bit 1) and size (bit 2): the open window,
// else the placement kept in the settings file iniName for its next opening.
void ResetTaskEditor(int flags, const QString& iniName);
