#pragma once
// The log viewing of the task window (runkit/log_viewing.h): its questions, messages
// and file dialog on the editor's user interface, the text viewer given by the window.
// UI thread only.
#include <functional>

#include "editor/editor_ui.h"
#include "runkit/log_viewing.h"

// The viewer of the window that shows the logs.
struct TLogViewer {
  std::function<bool(const TShowTextArgs&)> show;  // false when the file does not exist
  std::function<void()> close;                     // closes it when open and visible
  std::function<bool()> ownerVisible;              // the window is shown: a modeless viewer
};

class TEditorLogViewHost final : public ILogViewHost {
 public:
  // ui must outlive the object; at: where the questions open.
  TEditorLogViewHost(IEditorUi& ui, TLogViewer viewer, TUiAnchor at);

  bool ShowText(const TShowTextArgs& args) override { return m_viewer.show(args); }
  void CloseViewer() override { m_viewer.close(); }
  bool OwnerVisible() const override { return m_viewer.ownerVisible(); }
  // "Show log": "Log file not found: ..." with "Select" and "Default".
  TMissingLogChoice AskMissingLog(const QString& fileName) override;
  QString SelectLogFile(const QString& title, const QString& folder) override;
  // The questions and messages open where the window's commands asked (not at pos).
  bool Confirm(const QPoint& pos, const QString& text) override;
  void Error(const QPoint& pos, const QString& text) override;
  void Info(const QString& text) override;

 private:
  IEditorUi& m_ui;
  TLogViewer m_viewer;
  TUiAnchor m_at;
};
