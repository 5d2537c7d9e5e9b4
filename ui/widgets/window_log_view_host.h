#pragma once
// The log viewing of runkit/log_viewing.h on a desktop: the one text viewer
// (show_text_dialog.h), the kit's message boxes and a file dialog. UI thread only.
#include <functional>

#include "runkit/log_viewing.h"

class TWindowLogViewHost final : public ILogViewHost {
 public:
  // ownerVisible tells whether the window that shows logs is visible (modeless viewer);
  // nullptr: none is (modal viewer).
  explicit TWindowLogViewHost(std::function<bool()> ownerVisible = {});

  bool ShowText(const TShowTextArgs& args) override;
  void CloseViewer() override;
  bool OwnerVisible() const override;
  TMissingLogChoice AskMissingLog(const QString& fileName) override;
  QString SelectLogFile(const QString& title, const QString& folder) override;
  bool Confirm(const QPoint& pos, const QString& text) override;
  void Error(const QPoint& pos, const QString& text) override;
  void Info(const QString& text) override;

 private:
  std::function<bool()> m_ownerVisible;
};

// Shows fileName, a task log, in the viewer without editing: modeless (returns at once)
// or modal (returns when closed). False when the file does not exist.
bool ShowLogInViewer(const QString& fileName, bool modal);
