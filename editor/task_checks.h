#pragma once
// The questions before a task is saved or started from the editor: a usable
// destination path, a destination that is not the root of a source drive, sources that
// fit the layout, a destination that is set and does not overlap a source, and the
// confirmation of options that delete data. The verdicts come from task/task_rules.h;
// this class shows their messages at the "File processing" group and asks for what is
// missing (FTP server, destination folder). UI thread only.
#include <QString>

#include "editor/editor_session.h"

class TTaskChecks final {
 public:
  explicit TTaskChecks(TEditorSession& session) : m_session(session) {}

  // Every check in turn, ending with the confirmations that close with question; false
  // at the first that fails (its message shown). May normalise or fill the destination.
  bool CheckTaskSettings(const QString& question);
  // Sources present, the FTP server and user named (else asks for them), a local
  // destination normalised or chosen, and no overlap of source and destination.
  bool CheckDestination();
  // Asks each question of the options that delete data, at the given anchor; false at
  // the first No.
  bool ConfirmCriticalOptions(const TUiAnchor& at, const QString& question);
  // The layout rules for a folder about to be added (path empty: the whole list);
  // false after the rule's message.
  bool CheckMethodRules(const QString& path, const QString& volume, int skipIndex);

  // Where the checks show their messages: the top-left corner of "File processing".
  static TUiAnchor ProcessAnchor() { return {QStringLiteral("gbProcess"), TAnchorCorner::TopLeft}; }

 private:
  bool AskForFtpServer();
  bool AskForDestination();
  void ShowError(const QString& text);

  TEditorSession& m_session;
};
