/*
 * MethodRules judges the task passed at each call, while SourcesOnOneDrive is fixed when filled.
 */
#include "editor/editor_env.h"

#include "task/task_rules.h"

void FillEditorEnv(TEditorEnv& env, const TBackupTask& task) {
  env.MethodRules = [](const TBackupTask& t) {
    const TRuleVerdict verdict = CheckMethodRules(t);
    return verdict.Ok ? QString() : verdict.Message;
  };
  env.SourcesOnOneDrive = SourcesOnOneDrive(task);
}
