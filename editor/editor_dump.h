#pragma once
// A task as the editor would show it, as JSON: the task caption, the source list's item
// texts (short form without measuring, long form with counts) and the total, and the
// state of every control the rules derive. Golden files of the editor's behaviour are
// made from it. UI thread only.
#include <QByteArray>
#include <QString>
#include <optional>

#include "editor/editor_env.h"
#include "task/task_services.h"

// Loads the task file into a fresh draft through services and describes it in json as
// indented JSON (keys sorted). targetType, when given, stands for the destination's file
// system (which otherwise depends on the machine). False, json empty, when the file
// cannot be loaded.
bool DumpTaskAsJson(const QString& taskFile, ITaskServices& services, const TEditorEnv& env,
                    std::optional<TFileSystem> targetType, QByteArray& json);
